import QtQuick 2.15
import QtQuick.Controls 2.15

TabButton {
    id: root
    height: 50
    font.pixelSize: 15
    property color backgroundColor: "#313131"
    property color fontColor: "#b4b4b4"
    property color fontColorChecked: "#b4b4b4"

    background: Item {
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: root.checked ? 50 : 0
            color: root.backgroundColor
            Behavior on height { NumberAnimation { duration: 300 } }
        }
    }
    contentItem: Text {
        text: root.text
        font: root.font
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: root.checked ? root.fontColorChecked : root.fontColor
    }
}
