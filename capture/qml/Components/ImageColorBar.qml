import QtQuick 2.15

// A 20 x 256 palette strip, high values at the top, with the high, middle and low values beside it.
Item {
    id: root
    property var table: []          // 256 {R, G, B}
    property bool tableInvert: false // as the view applies the table
    property real low: 0
    property real high: 65535
    width: 80
    height: 256

    Column {
        id: barColumn
        x: 56
        Repeater {
            model: root.visible ? 256 : 0
            Rectangle {
                width: 20
                height: 1
                readonly property var c: root.table[root.tableInvert ? 255 - index : index]
                color: c ? Qt.rgba(c.R / 255, c.G / 255, c.B / 255, 1) : "transparent"
            }
        }
    }
    Text { objectName: "barHigh"; anchors.right: barColumn.left; anchors.rightMargin: 4; y: -6; color: "#b4b4b4"; font.pixelSize: 12; text: Math.round(root.high) }
    Text { objectName: "barMiddle"; anchors.right: barColumn.left; anchors.rightMargin: 4; y: 122; color: "#b4b4b4"; font.pixelSize: 12; text: Math.round((root.high - root.low) / 2 + root.low) }
    Text { objectName: "barLow"; anchors.right: barColumn.left; anchors.rightMargin: 4; y: 248; color: "#b4b4b4"; font.pixelSize: 12; text: Math.round(root.low) }
}
