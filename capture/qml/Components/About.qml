import QtQuick 2.15
import WzControls 1.0
import WzUtils 1.0
import WzCabinetInfo 1.0

// About box: logo, maker, program and version, which cabinet side this run uses.
Rectangle {
    id: root
    width: 560
    height: 340
    radius: 8
    color: "#262626"
    border.color: "#555555"
    opacity: 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 300 } }

    property string programTitle: ""

    signal closed()

    function show() {
        opacity = 1
        closeButton.forceActiveFocus()
    }
    function close() {
        opacity = 0
        closed()
    }

    Keys.onEscapePressed: close()
    Keys.onReturnPressed: close()

    Column {
        anchors.centerIn: parent
        spacing: 14
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72; height: 72
            sourceSize: Qt.size(width, height)
            source: "qrc:/images/logo.svg"
            visible: !WzUtils.isNoLogo()
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("尼沃成像")
            color: "#dddddd"; font.pixelSize: 20
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.programTitle
            color: "#dddddd"; font.pixelSize: 18
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: WzUtils.appName() + " " + WzUtils.appVersion()
            color: "#dddddd"; font.pixelSize: 18
        }
        Text {
            objectName: "aboutCabinet"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("相机: %1    控制器: %2")
                  .arg(WzCabinetInfo.virtualCamera() ? qsTr("虚拟机箱") : qsTr("真实设备"))
                  .arg(WzCabinetInfo.virtualController() ? qsTr("虚拟机箱") : qsTr("真实设备"))
            color: "#00ccff"; font.pixelSize: 16
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "<a href=\"https://nivo-imaging.example\">nivo-imaging.example</a>"
            linkColor: "#00ccff"
            font.pixelSize: 16
            onLinkActivated: Qt.openUrlExternally(link)
        }
    }
    WzButton {
        id: closeButton
        objectName: "aboutClose"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        width: 32; height: 32
        radius: 3
        text: "X"
        toolTipText: qsTr("关闭")
        onClicked: root.close()
    }
}
