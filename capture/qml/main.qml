import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import WzUtils 1.0

// Placeholder main window until the capture pages exist. It already reports to the launcher as
// the real window does. No title of its own: the title bar shows the application's display name.
ApplicationWindow {
    id: root
    visible: true
    width: 1280
    height: 800

    Label {
        anchors.centerIn: parent
        text: qsTr("采集程序") + " — " + WzUtils.getTimeStr(61500, true)
        font.pixelSize: 28
    }

    onClosing: launcherHelper.exiting()

    Connections {
        target: Qt.application
        function onAboutToQuit() { launcherHelper.exiting() }
    }

    Component.onCompleted: launcherHelper.started()
}
