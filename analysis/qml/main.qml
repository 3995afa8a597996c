import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import WzUtils 1.0

// Placeholder main window until the analysis pages exist.
ApplicationWindow {
    id: root
    visible: true
    width: 1280
    height: 800
    title: WzUtils.appName() + " " + WzUtils.appVersion()

    Label {
        anchors.centerIn: parent
        text: qsTr("分析程序") + (Qt.application.arguments.length > 1 ? " — " + Qt.application.arguments[1] : "")
        font.pixelSize: 28
    }
}
