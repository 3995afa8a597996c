import QtQuick 2.15
import WzControls 1.0

// Asks the user to place the sample under white light before the marker frame is taken.
Rectangle {
    id: root
    width: 420
    height: 170
    radius: 5
    color: "#262626"
    border.color: "#777777"
    visible: false
    z: 100

    property bool busy: false

    signal confirm()
    signal cancel()

    Text {
        anchors { top: parent.top; left: parent.left; right: parent.right; margins: 16 }
        text: root.busy ? qsTr("正在获取白光图") : qsTr("请放好样品, 白光图将作为Marker图片保存")
        color: "#eeeeee"
        font.pixelSize: 18
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    Row {
        anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; bottomMargin: 16 }
        spacing: 20
        WzButton {
            objectName: "buttonConfirmWhite"
            width: 140; height: 44
            text: qsTr("确定拍摄")
            enabled: !root.busy
            onClicked: root.confirm()
        }
        WzButton {
            objectName: "buttonCancelWhite"
            width: 140; height: 44
            text: qsTr("取消拍摄")
            onClicked: root.cancel()
        }
    }
}
