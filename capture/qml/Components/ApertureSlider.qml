import QtQuick 2.15
import QtQuick.Controls 2.15

// Aperture of the lens, 0 (dark) to 6 (bright). switchAperture follows every change of the value,
// whether the user drags or the page sets it.
Item {
    id: root
    width: 330
    height: 90
    opacity: enabled ? 1 : 0.4

    property alias value: slider.value
    signal switchAperture(int apertureIndex)

    function setApertureIndex(index) {
        slider.value = index
    }

    Text {
        id: title
        text: qsTr("光圈")
        color: "#b4b4b4"
        font.pixelSize: 19
    }
    Slider {
        id: slider
        objectName: "apertureSlider"
        anchors { top: title.bottom; topMargin: 6; horizontalCenter: parent.horizontalCenter }
        width: 305 + 22
        from: 0
        to: 6
        stepSize: 1
        snapMode: Slider.SnapAlways
        onValueChanged: root.switchAperture(Math.round(value))
        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 4
            radius: 2
            color: "#b4b4b4"
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: "#33acf5"
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 22
            height: 22
            radius: 11
            color: slider.pressed ? "#009be3" : "#33acf5"
        }
    }
    Row {
        id: numbers
        anchors { top: slider.bottom; left: slider.left; leftMargin: slider.leftPadding + 11 - 4 }
        spacing: 0
        Repeater {
            model: 7
            Text {
                width: 47
                text: index + 1
                color: "#bebebe"
                font.pointSize: 12
            }
        }
    }
    Text {
        anchors { top: numbers.bottom; left: slider.left }
        text: qsTr("暗")
        color: "#bebebe"
        font.pointSize: 12
    }
    Text {
        anchors { top: numbers.bottom; right: slider.right }
        text: qsTr("亮")
        color: "#bebebe"
        font.pointSize: 12
    }
}
