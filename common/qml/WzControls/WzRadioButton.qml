import QtQuick 2.15
import QtQuick.Controls 2.15

RadioButton {
    id: root
    hoverEnabled: true
    height: 30
    checked: true
    text: qsTr("RadioButton")
    opacity: enabled ? 1 : 0.5
    Behavior on opacity { NumberAnimation { duration: 200 } }

    property int indicatorSize: 20
    property color borderColorUnchecked: "#a0a0a0"
    property color borderColorUncheckedHover: "#a0a0a0"
    property color borderColorChecked: "#009be3"

    function updateState() {
        var prefix = checked ? "checked" : "unchecked"
        if (!enabled)
            state = prefix + "Disabled"
        else if (down)
            state = prefix + "Down"
        else if (hovered)
            state = prefix + "Hover"
        else
            state = prefix
    }
    onCheckedChanged: updateState()
    onDownChanged: updateState()
    onHoveredChanged: updateState()
    onEnabledChanged: updateState()
    Component.onCompleted: updateState()

    indicator: Rectangle {
        id: ring
        width: root.indicatorSize
        height: root.indicatorSize
        radius: width / 2
        x: root.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        color: "transparent"
        border.width: 2
        border.color: root.borderColorUnchecked
        Behavior on border.color { ColorAnimation { duration: 200 } }
        Rectangle {
            id: dot
            property real fraction: 0
            width: root.indicatorSize * fraction
            height: width
            radius: width / 2
            anchors.centerIn: parent
            color: root.borderColorUnchecked
            Behavior on fraction { NumberAnimation { duration: 200 } }
            Behavior on color { ColorAnimation { duration: 200 } }
        }
    }
    contentItem: Text {
        text: root.text
        font: root.font
        color: "white"
        verticalAlignment: Text.AlignVCenter
        leftPadding: root.indicatorSize + root.spacing
    }

    states: [
        State { name: "unchecked"; PropertyChanges { target: ring; border.color: root.borderColorUnchecked } PropertyChanges { target: dot; fraction: 0; color: root.borderColorUnchecked } },
        State { name: "uncheckedHover"; PropertyChanges { target: ring; border.color: root.borderColorUncheckedHover } PropertyChanges { target: dot; fraction: 0.45; color: root.borderColorUnchecked } },
        State { name: "uncheckedDown"; PropertyChanges { target: ring; border.color: root.borderColorUncheckedHover } PropertyChanges { target: dot; fraction: 0.55; color: root.borderColorChecked } },
        State { name: "uncheckedDisabled"; PropertyChanges { target: ring; border.color: root.borderColorUnchecked } PropertyChanges { target: dot; fraction: 0; color: root.borderColorUnchecked } },
        State { name: "checked"; PropertyChanges { target: ring; border.color: root.borderColorChecked } PropertyChanges { target: dot; fraction: 0.45; color: root.borderColorChecked } },
        State { name: "checkedHover"; PropertyChanges { target: ring; border.color: root.borderColorChecked } PropertyChanges { target: dot; fraction: 0.6; color: root.borderColorChecked } },
        State { name: "checkedDown"; PropertyChanges { target: ring; border.color: root.borderColorChecked } PropertyChanges { target: dot; fraction: 0.4; color: root.borderColorUnchecked } },
        State { name: "checkedDisabled"; PropertyChanges { target: ring; border.color: root.borderColorChecked } PropertyChanges { target: dot; fraction: 0.45; color: root.borderColorChecked } }
    ]
}
