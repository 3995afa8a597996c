import QtQuick 2.15

// Second set: buttons inside the box, vertical or horizontal, optionally always shown.
WzSpinBoxBase {
    secondSet: true
}
