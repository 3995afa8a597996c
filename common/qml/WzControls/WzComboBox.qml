import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import WzControlsProfile 1.0

ComboBox {
    id: root
    font.family: WzControlsProfile.fontFamily !== "" ? WzControlsProfile.fontFamily : Qt.application.font.family

    delegate: ItemDelegate {
        width: root.width
        highlighted: root.highlightedIndex === index
        contentItem: Text {
            text: modelData
            font: root.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: root.currentIndex === index ? root.Material.accent : root.Material.foreground
        }
    }
    popup.y: root.height
}
