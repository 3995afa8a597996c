import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15

// Shown instead of the main window when the program already runs for this user.
ApplicationWindow {
    id: root
    width: 800
    height: 600
    // Hidden until it has placed itself in the middle of the available desktop area.
    visible: false
    color: "black"

    Rectangle {
        objectName: "messageBox"
        anchors.centerIn: parent
        width: 480
        height: 280
        color: "transparent"
        border.width: 3
        border.color: "#aaaaaa"
        radius: 5

        Column {
            anchors.centerIn: parent
            width: parent.width - 40
            spacing: 30

            Text {
                objectName: "messageText"
                width: parent.width
                text: qsTr("本软件已经运行了一个，不能重复打开")
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pointSize: 15
                color: "#dddddd"
            }

            Button {
                objectName: "exitButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 120
                height: 40
                text: qsTr("退出")
                onClicked: root.close()
            }
        }
    }

    onClosing: launcherHelper.exiting()

    // A quit that does not go through the window (the session ends, SIGTERM) still tells the launcher.
    Connections {
        target: Qt.application
        function onAboutToQuit() { launcherHelper.exiting() }
    }

    Component.onCompleted: {
        x = (Screen.desktopAvailableWidth - width) / 2
        y = (Screen.desktopAvailableHeight - height) / 2
        visible = true
        launcherHelper.started()
    }
}
