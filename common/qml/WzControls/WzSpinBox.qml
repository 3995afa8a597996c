import QtQuick 2.15

// First set: the "+" and "-" buttons appear above and below the box while it has the focus.
WzSpinBoxBase {
    id: box
    secondSet: false
    property alias buttonHeight: box.buttonSize
}
