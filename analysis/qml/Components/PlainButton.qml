import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import QtQuick.Controls.Material.impl 2.15

// The style's raised button without its drop shadow. The shadow is an off-screen layer with
// three shader effects for every enabled button, built even while the button is hidden, and the
// software renderer (no OpenGL) draws none of it.
Button {
    id: control
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: control.Material.buttonHeight
        radius: 2
        color: !control.enabled ? control.Material.buttonDisabledColor
                                : control.highlighted ? control.Material.highlightedButtonColor : control.Material.buttonColor
        Ripple {
            clipRadius: 2
            width: parent.width
            height: parent.height
            pressed: control.pressed
            anchor: control
            active: control.down || control.visualFocus || control.hovered
            color: control.Material.rippleColor
        }
    }
}
