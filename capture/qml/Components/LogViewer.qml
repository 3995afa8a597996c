import QtQuick 2.15
import QtQuick.Controls 2.15
import Nivo 1.0
import "../Controller/DebugCommand.js" as DebugCommand

// The program's log, shown on the debug command "log". Keeps the last `maxLines` lines.
Rectangle {
    id: root
    color: Qt.rgba(0, 0, 0, 0.8)
    property bool timePrefix: true
    property string filterText: ""
    property int maxLines: 3000
    property var lines: []
    readonly property int lineCount: lines.length

    function append(text) {
        if (filterText.length > 0 && text.indexOf(filterText) !== 0)
            return
        var next = lines
        next.push(timePrefix ? "[" + logSource.nowStr() + "]" + text : text)
        // Trim in batches so that a busy log does not rebuild the text on every line.
        if (next.length > maxLines + maxLines / 10)
            next = DebugCommand.trimLines(next, maxLines)
        lines = next
        area.text = lines.join("\n")
        area.cursorPosition = area.length
    }

    function dock(top) {
        anchors.top = undefined
        anchors.bottom = undefined
        if (top)
            y = 0
        else
            y = parent.height - height
    }

    function handle(cmd) {
        var parsed = DebugCommand.parseLog(cmd)
        if (!parsed)
            return
        if (parsed.action === "toggle")
            visible = !visible
        else if (parsed.action === "top")
            dock(true)
        else if (parsed.action === "bottom")
            dock(false)
        else if (parsed.action === "datetime")
            timePrefix = !timePrefix
        else if (parsed.action === "filter")
            filterText = parsed.text
    }

    NivoLogToQml {
        id: logSource
        onMessage: if (root.visible) root.append(msg)
    }

    Connections {
        target: window
        function onDebugCommand(cmd) { root.handle(cmd) }
    }

    ScrollView {
        anchors.fill: parent
        TextArea {
            id: area
            readOnly: true
            color: "#dddddd"
            font.pixelSize: 12
            wrapMode: TextEdit.Wrap
        }
    }
}
