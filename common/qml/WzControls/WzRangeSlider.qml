import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControlsProfile 1.0

RangeSlider {
    id: root
    padding: 0
    // Handle the wheel moves: 0 the first, 1 the second.
    property int activePoint: 1

    first.onPressedChanged: if (first.pressed) activePoint = 0
    second.onPressedChanged: if (second.pressed) activePoint = 1

    background: Rectangle {
        x: root.leftPadding
        y: root.topPadding + root.availableHeight / 2 - height / 2
        implicitWidth: 200
        implicitHeight: 3
        width: root.availableWidth
        height: 3
        color: "#b4b4b4"
        Rectangle {
            x: root.first.visualPosition * (parent.width - 20) + 10
            width: (root.second.visualPosition - root.first.visualPosition) * (parent.width - 20)
            height: parent.height
            color: "#009be3"
        }
    }
    first.handle: Rectangle {
        x: root.leftPadding + root.first.visualPosition * (root.availableWidth - 20)
        y: root.topPadding + root.availableHeight / 2 - height / 2
        width: 20; height: 20; radius: 10
        color: root.first.pressed ? "#0085cb" : "#009be3"
        Rectangle { visible: !WzControlsProfile.analysis && root.activePoint === 0; anchors.centerIn: parent; width: 10; height: 10; radius: 5; color: "#008ce3" }
    }
    second.handle: Rectangle {
        x: root.leftPadding + root.second.visualPosition * (root.availableWidth - 20)
        y: root.topPadding + root.availableHeight / 2 - height / 2
        width: 20; height: 20; radius: 10
        color: root.second.pressed ? "#0085cb" : "#009be3"
        Rectangle { visible: !WzControlsProfile.analysis && root.activePoint === 1; anchors.centerIn: parent; width: 10; height: 10; radius: 5; color: "#008ce3" }
    }

    MouseArea {
        anchors.fill: parent
        enabled: !WzControlsProfile.analysis
        acceptedButtons: Qt.NoButton
        onWheel: {
            if (wheel.angleDelta.y === 0)
                return
            if (root.activePoint === 0)
                root.first.value = Math.max(root.from, Math.min(root.second.value, root.first.value + wheel.angleDelta.y))
            else
                root.second.value = Math.min(root.to, Math.max(root.first.value, root.second.value + wheel.angleDelta.y))
        }
    }
}
