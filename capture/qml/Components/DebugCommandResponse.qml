import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Controller/DebugCommand.js" as DebugCommand

// Answers of the debug commands. Keeps the last `maxLines` lines.
Rectangle {
    id: root
    width: 500
    height: 100
    color: Qt.rgba(0, 0, 0, 0.8)
    visible: false
    property int maxLines: 3000
    property var lines: []

    function append(text) {
        var next = lines
        next.push(text)
        if (next.length > maxLines + maxLines / 10)
            next = DebugCommand.trimLines(next, maxLines)
        lines = next
        area.text = lines.join("\n")
        area.cursorPosition = area.length
        visible = true
    }

    ScrollView {
        anchors.fill: parent
        anchors.rightMargin: 24
        TextArea { id: area; objectName: "responseArea"; readOnly: true; color: "#dddddd"; font.pixelSize: 12 }
    }
    Text {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 4
        text: "[X]"
        color: "#dddddd"
        MouseArea { anchors.fill: parent; onClicked: root.visible = false }
    }
}
