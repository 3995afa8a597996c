import QtQuick 2.15
import QtQuick.Controls 2.15

// A modal panel centred on the window over a dark shade: the molecular-weight and content
// options. Esc closes it like its cancel button.
Popup {
    id: panel
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    padding: 30
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 } }
    background: Rectangle {
        color: "black"
        radius: 3
        border.width: 3
        border.color: "#111111"
    }
    Overlay.modal: Rectangle { color: "#cc000000" }
}
