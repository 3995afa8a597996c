import QtQuick 2.15
import WzControls 1.1

// A small copy of the capture page's progress, shown on the image page while a capture runs:
// the state text with a busy circle until the exposure counts, then the bar with its percentage.
// `source` is the capture page's progress (stateText, percent); `running` whether a capture runs
// (the progress item itself is hidden with its page).
Rectangle {
    id: root
    width: 120
    height: 120
    radius: 6
    color: "#e6e6e6"
    border.color: "#9a9a9a"

    property Item source: null
    property bool running: false
    readonly property bool isProgress: running && source !== null && source.percent > 0
    readonly property int progress: running && source !== null ? source.percent : 0
    readonly property string text: running && source !== null ? source.stateText : ""

    signal cancel()
    signal back()

    visible: running

    Text {
        objectName: "miniStateText"
        anchors { top: parent.top; topMargin: 6; left: parent.left; right: parent.right; margins: 4 }
        horizontalAlignment: Text.AlignHCenter
        text: root.text
        color: "#303030"
        font.pointSize: 11
        elide: Text.ElideRight
    }

    // Before the exposure counts: a busy circle around a round cancel button.
    WzBusyIndicator {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 8
        width: 60; height: 60
        color: "#7f7f7f"
        running: root.running && !root.isProgress
        visible: !root.isProgress
    }
    Rectangle {
        objectName: "miniCancelBusy"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 8
        width: 24; height: 24; radius: 12
        color: "#7f7f7f"
        visible: !root.isProgress
        Text { anchors.centerIn: parent; text: "×"; color: "white"; font.pixelSize: 18 }
        MouseArea { anchors.fill: parent; onClicked: root.cancel() }
    }

    // While exposing: the bar with the percentage, back and cancel below.
    Rectangle {
        id: bar
        objectName: "miniBar"
        visible: root.isProgress
        anchors { verticalCenter: parent.verticalCenter; left: parent.left; right: parent.right; margins: 8 }
        height: 25
        color: "#262626"
        Rectangle {
            height: parent.height
            width: parent.width * Math.max(0, Math.min(100, root.progress)) / 100
            color: "black"
            Behavior on width { NumberAnimation { duration: 200 } }
        }
        Text {
            anchors.centerIn: parent
            text: root.progress + "%"
            font.family: "Arial"
            font.pixelSize: 17
            color: "#7f7f7f"
        }
    }
    Rectangle {
        objectName: "miniBack"
        visible: root.isProgress
        anchors { left: parent.left; bottom: parent.bottom; margins: 8 }
        width: 20; height: 20; radius: 3
        color: "#7f7f7f"
        Text { anchors.centerIn: parent; text: "‹"; color: "white"; font.pixelSize: 18 }
        MouseArea { anchors.fill: parent; onClicked: root.back() }
    }
    Rectangle {
        objectName: "miniCancel"
        visible: root.isProgress
        anchors { right: parent.right; bottom: parent.bottom; margins: 8 }
        width: 20; height: 20; radius: 3
        color: "#7f7f7f"
        Text { anchors.centerIn: parent; text: "×"; color: "white"; font.pixelSize: 16 }
        MouseArea { anchors.fill: parent; onClicked: root.cancel() }
    }
}
