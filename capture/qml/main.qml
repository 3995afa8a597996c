import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import WzUtils 1.0

// Placeholder main window until the capture pages exist.
ApplicationWindow {
    id: root
    visible: true
    width: 1280
    height: 800
    title: WzUtils.appName() + " " + WzUtils.appVersion()

    Label {
        anchors.centerIn: parent
        text: qsTr("采集程序") + " — " + WzUtils.getTimeStr(61500, true)
        font.pixelSize: 28
    }
}
