import QtQuick 2.15
import QtQuick.Controls 2.15

// Image-only button with hover and pressed pictures. Takes focus when pressed, answers Space and
// Return, shows `toolTipText` on hover (icon-only buttons need it).
Rectangle {
    id: root
    color: "transparent"
    state: "exited"
    activeFocusOnTab: true

    property int animationDuration: 200
    property string toolTipText: ""
    property alias image: image
    property alias imageHot: imageHot
    property alias imageDown: imageDown
    property alias imageSourceNormal: image.source
    property alias imageSourceHot: imageHot.source
    property alias imageSourceDown: imageDown.source

    signal clicked()
    signal pressed()
    signal released()

    ToolTip.visible: toolTipText !== "" && mouseArea.containsMouse
    ToolTip.text: toolTipText
    ToolTip.delay: 600

    Keys.onSpacePressed: if (enabled) clicked()
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()
    onActiveFocusChanged: if (activeFocus && enabled && state === "exited") state = "entered"

    Image { id: image; anchors.fill: parent; fillMode: Image.PreserveAspectFit; sourceSize: Qt.size(width, height) }
    Image { id: imageHot; anchors.fill: parent; opacity: 0; fillMode: Image.PreserveAspectFit; sourceSize: Qt.size(width, height) }
    Image { id: imageDown; anchors.fill: parent; opacity: 0; fillMode: Image.PreserveAspectFit; sourceSize: Qt.size(width, height) }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        radius: 4
        border.width: root.activeFocus ? 1 : 0
        border.color: "#00ccff"
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onEntered: root.state = "entered"
        onExited: root.state = "exited"
        onPressed: {
            root.forceActiveFocus(Qt.MouseFocusReason)
            root.pressed()
            root.state = "pressed"
        }
        onReleased: {
            root.released()
            if (root.state === "pressed")
                root.state = "released"
        }
        onClicked: root.clicked()
    }

    states: [
        State { name: "exited"
            PropertyChanges { target: image; opacity: 1 }
            PropertyChanges { target: imageHot; opacity: 0 }
            PropertyChanges { target: imageDown; opacity: 0 } },
        State { name: "entered"
            PropertyChanges { target: imageHot; opacity: imageHot.source != "" ? 1 : 0 }
            PropertyChanges { target: image; opacity: imageHot.source != "" ? 0 : 1 } },
        State { name: "pressed"
            PropertyChanges { target: imageHot; opacity: 0 }
            PropertyChanges { target: imageDown; opacity: imageDown.source != "" ? 1 : 0 }
            PropertyChanges { target: image; opacity: imageDown.source != "" ? 0 : 1 } },
        State { name: "released"
            PropertyChanges { target: imageHot; opacity: imageHot.source != "" ? 1 : 0 }
            PropertyChanges { target: image; opacity: imageHot.source != "" ? 0 : 1 }
            PropertyChanges { target: imageDown; opacity: 0 } }
    ]
    transitions: Transition {
        NumberAnimation { targets: [image, imageHot, imageDown]; property: "opacity"; duration: root.animationDuration; easing.type: Easing.InOutQuad }
    }
}
