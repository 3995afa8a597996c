import QtQuick 2.15
import WzControls 1.1

// Progress of a batch export: how many images are done, with a button that stops after the
// image being written.
Rectangle {
    id: root
    width: 360
    height: 130
    radius: 5
    color: "#262626"
    border.color: "#777777"
    visible: false
    z: 50

    property int done: 0
    property int total: 0

    signal cancel()

    function start(count) {
        done = 0
        total = count
        visible = true
    }

    Text {
        objectName: "exportProgressText"
        anchors { top: parent.top; topMargin: 14; horizontalCenter: parent.horizontalCenter }
        text: qsTr("正在导出 %1/%2").arg(root.done).arg(root.total)
        color: "#eeeeee"
        font.pixelSize: 17
    }
    Rectangle {
        anchors { verticalCenter: parent.verticalCenter; left: parent.left; right: parent.right; margins: 20 }
        height: 10
        color: "#444444"
        Rectangle { width: root.total > 0 ? parent.width * root.done / root.total : 0; height: parent.height; color: "#00b7ee" }
    }
    WzButton {
        objectName: "buttonCancelExport"
        anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; bottomMargin: 10 }
        width: 100; height: 32
        text: qsTr("取消")
        onClicked: root.cancel()
    }
}
