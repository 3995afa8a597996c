import QtQuick 2.15

// Makes `target` jump when the mouse enters; passes every mouse event on to what lies below.
MouseArea {
    id: root
    anchors.fill: parent
    hoverEnabled: true
    propagateComposedEvents: true

    property Item target: null
    property int targetY: 0
    property int jumpHeight: 10
    property bool repeat: false
    property bool stop: true

    function jump() {
        if (!target)
            return
        up.start()
        downTimer.start()
    }

    onEntered: {
        if (downTimer.running || repeatTimer.running)
            return
        stop = false
        jump()
        if (repeat)
            repeatTimer.start()
    }
    onExited: stop = true
    onPressed: mouse.accepted = false
    onReleased: mouse.accepted = false
    onClicked: mouse.accepted = false
    onDoubleClicked: mouse.accepted = false
    onPressAndHold: mouse.accepted = false
    onPositionChanged: mouse.accepted = false

    NumberAnimation { id: up; target: root.target; property: "y"; from: root.targetY; to: root.targetY - root.jumpHeight; duration: 400; easing.type: Easing.OutQuad }
    NumberAnimation { id: down; target: root.target; property: "y"; to: root.targetY; duration: 1500; easing.type: Easing.OutBounce; easing.amplitude: 3; easing.overshoot: 5 }
    Timer { id: downTimer; interval: 400; onTriggered: down.start() }
    Timer {
        id: repeatTimer
        interval: 2500
        repeat: root.repeat
        onTriggered: {
            if (root.stop) {
                stop()
                return
            }
            root.jump()
        }
    }
}
