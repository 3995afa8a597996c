import QtQuick 2.15
import QtQuick.Controls 2.15

Switch {
    id: root
    checked: false
    property alias textControl: onOff
    property alias slideBar: knob

    indicator: Rectangle {
        id: bar
        implicitWidth: 70
        width: root.width
        height: 29
        radius: 15
        y: (root.height - height) / 2
        color: "white"
        Text {
            id: onOff
            text: root.checked ? qsTr("ON") : qsTr("OFF")
            font.family: "Arial"
            font.pixelSize: 14
            anchors.verticalCenter: parent.verticalCenter
            x: root.checked ? 12 : 29
            color: root.checked ? "#00b7ee" : "#bebebe"
            Behavior on x { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
            Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        }
        Rectangle {
            id: knob
            width: 23; height: 23; radius: 12
            y: 3
            x: root.checked ? bar.width - 23 - 4 : 4
            color: root.checked ? "#00b7ee" : "#bebebe"
            Behavior on x { NumberAnimation { duration: 300 } }
            Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        }
    }
    contentItem: Item {}
}
