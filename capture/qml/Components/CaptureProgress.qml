import QtQuick 2.15
import WzControls 1.0

// Progress of a running capture with its cancel button.
Rectangle {
    id: root
    width: 420
    height: 150
    radius: 5
    color: "#262626"
    border.color: "#777777"
    visible: false
    z: 100

    property string stateText: ""
    property int percent: 0

    signal cancel()

    function start() {
        percent = 0
        stateText = qsTr("正在初始化")
        visible = true
    }

    Text {
        objectName: "captureStateText"
        anchors { top: parent.top; horizontalCenter: parent.horizontalCenter; topMargin: 16 }
        text: root.stateText
        color: "#eeeeee"
        font.pixelSize: 20
    }
    Rectangle {
        anchors { verticalCenter: parent.verticalCenter; left: parent.left; right: parent.right; margins: 20 }
        height: 10
        color: "#444444"
        Rectangle { width: parent.width * root.percent / 100; height: parent.height; color: "#00b7ee" }
    }
    WzButton {
        objectName: "buttonCancelCapture"
        anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; bottomMargin: 12 }
        width: 120; height: 36
        text: qsTr("取消拍摄")
        onClicked: root.cancel()
    }
}
