import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "../Controller/AnnotationRules.js" as AnnotationRules

// A colour chosen from the colour list: the box shows the swatch, the list a swatch and the name
// per entry. The list opens on the side with more room.
ComboBox {
    id: box
    textRole: "name"
    implicitHeight: 36

    readonly property color currentColor: currentIndex >= 0 && model ? model.get(currentIndex).hexCode : "transparent"

    contentItem: Item {
        Rectangle {
            anchors.fill: parent
            anchors.margins: 6
            anchors.rightMargin: 2
            color: box.currentColor
            border.color: "#808080"
        }
    }
    indicator: Canvas {
        x: box.width - width - 4
        y: (box.height - height) / 2
        width: 8
        height: 5
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = box.pressed ? "#555555" : "#333333"
            ctx.beginPath()
            ctx.moveTo(0, 0)
            ctx.lineTo(width, 0)
            ctx.lineTo(width / 2, height)
            ctx.closePath()
            ctx.fill()
        }
    }
    delegate: ItemDelegate {
        width: 180
        height: 26
        highlighted: box.highlightedIndex === index
        contentItem: Row {
            spacing: 6
            Rectangle { width: 16; height: 16; anchors.verticalCenter: parent.verticalCenter; color: hexCode; border.color: "#808080" }
            Label { text: name; anchors.verticalCenter: parent.verticalCenter }
        }
    }
    popup.width: 200
    popup.height: 300
    popup.y: {
        var root = box.Window.contentItem
        if (!root)
            return box.height
        var top = box.mapToItem(root, 0, 0).y
        var below = root.height - top - box.height
        return AnnotationRules.opensAbove(top, below) ? -300 - 5 : box.height
    }
}
