import QtQuick 2.15
import QtQuick.Controls 2.15

BusyIndicator {
    id: root
    width: 80
    height: 80
    padding: 0
    property color color: "#000000"

    contentItem: Item {
        id: ring
        opacity: root.running ? 1 : 0
        Behavior on opacity { OpacityAnimator { duration: 250 } }
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 7000
            loops: Animation.Infinite
            running: root.visible && root.running
        }
        Repeater {
            model: 10
            Rectangle {
                width: 10; height: 10; radius: 5
                color: root.color
                readonly property real r: Math.min(ring.width, ring.height) / 2 - 5
                readonly property real angle: index / 10 * 2 * Math.PI
                x: ring.width / 2 + r * Math.sin(angle) - 5
                y: ring.height / 2 - r * Math.cos(angle) - 5
            }
        }
    }
}
