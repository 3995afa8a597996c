import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControlsProfile 1.0

// Text and/or image button. Takes the keyboard focus when pressed (so an edit in progress elsewhere
// is committed before clicked() goes out) and answers Space and Return. A disabled button emits
// nothing.
Rectangle {
    id: root
    color: "transparent"
    state: "exited"
    radius: circle ? Math.max(width, height) : 0
    activeFocusOnTab: true
    ToolTip.visible: toolTipText !== "" && mouseArea.containsMouse
    ToolTip.text: toolTipText
    ToolTip.delay: 600

    property bool checkable: false
    property bool checked: false
    property color normalColor: "#1e1e1e"
    property color hotColor: "#0f6add"
    property color downColor: "#0f25c9"
    property color normalFontColor: "#b4b4b4"
    property color hotFontColor: normalFontColor
    property color downFontColor: normalFontColor
    property color checkedFontColor: "white"
    property bool circle: false
    property int imageAlign: Qt.AlignCenter
    property bool radioButton: false
    property bool imageVisible: true
    property string toolTipText: ""

    property alias box: box
    property alias label: label
    property alias text: label.text
    property alias label2: label2
    property alias image: image
    property alias imageHot: imageHot
    property alias imageDown: imageDown
    property alias imageChecked: imageChecked
    property alias imageSourceNormal: image.source
    property alias imageSourceHot: imageHot.source
    property alias imageSourceDown: imageDown.source
    property alias imageSourceChecked: imageChecked.source

    signal clicked()
    signal pressed(var mouse)
    signal released()
    signal entered()
    signal exited()

    readonly property bool analysisVariant: WzControlsProfile.analysis

    // The state a resting button shows: its checked look for a checkable one.
    function restState() {
        if (!enabled)
            return "disabled"
        if (checkable)
            return checked ? "checked" : (analysisVariant ? "exited" : "unchecked")
        return "exited"
    }

    function click() {
        if (!enabled)
            return
        if (checkable)
            checked = (analysisVariant && radioButton) ? true : !checked
        clicked()
    }

    function alignedX(item) {
        var h = imageAlign & 0x0f
        if (imageAlign === Qt.AlignCenter || h === Qt.AlignHCenter || h === 0)
            return (width - item.paintedWidth) / 2
        return h === Qt.AlignRight ? width - item.paintedWidth : 0
    }
    function alignedY(item) {
        var v = imageAlign & 0xf0
        if (imageAlign === Qt.AlignCenter || v === Qt.AlignVCenter || v === 0)
            return (height - item.paintedHeight) / 2
        return v === Qt.AlignBottom ? height - item.paintedHeight : 0
    }

    onCheckedChanged: if (checkable && enabled) state = restState()
    onCheckableChanged: if (enabled) state = restState()
    onEnabledChanged: state = restState()
    onActiveFocusChanged: if (activeFocus && enabled && !checkable && !analysisVariant) state = "entered"
    Component.onCompleted: state = restState()

    Keys.onSpacePressed: click()
    Keys.onReturnPressed: click()
    Keys.onEnterPressed: click()

    Rectangle {
        id: box
        anchors.fill: parent
        radius: root.radius
        color: root.checkable ? "transparent" : "#0fa5dd"
        border.width: root.activeFocus && !mouseArea.containsMouse ? 1 : 0
        border.color: "#00ccff"
    }

    Image { id: image; x: root.alignedX(image); y: root.alignedY(image); visible: root.imageVisible }
    Image { id: imageHot; x: root.alignedX(imageHot); y: root.alignedY(imageHot); opacity: 0; visible: root.imageVisible }
    Image { id: imageDown; x: root.alignedX(imageDown); y: root.alignedY(imageDown); opacity: 0; visible: root.imageVisible }
    Image { id: imageChecked; x: root.alignedX(imageChecked); y: root.alignedY(imageChecked); opacity: 0 }

    Text {
        id: label
        anchors.centerIn: parent
        color: root.normalFontColor
        font.family: WzControlsProfile.fontFamily !== "" ? WzControlsProfile.fontFamily : Qt.application.font.family
    }
    Text {
        id: label2
        anchors.centerIn: parent
        color: root.normalFontColor
        font.family: label.font.family
    }

    MouseArea {
        id: mouseArea
        objectName: "mouseArea"
        anchors.fill: parent
        hoverEnabled: true
        onEntered: {
            root.entered()
            if (root.analysisVariant || !root.checkable)
                root.state = "entered"
        }
        onExited: {
            root.exited()
            if (root.analysisVariant || !root.checkable)
                root.state = root.restState()
        }
        onPressed: {
            root.forceActiveFocus(Qt.MouseFocusReason)
            root.pressed(mouse)
            if (root.analysisVariant || !root.checkable)
                root.state = "pressed"
        }
        onReleased: {
            root.released()
            if ((root.analysisVariant || !root.checkable) && root.state === "pressed")
                root.state = "released"
        }
        onClicked: root.click()
    }


    states: [
        State {
            name: "exited"
            PropertyChanges { target: box; color: root.normalColor; opacity: 1 }
            PropertyChanges { target: label; color: root.normalFontColor; opacity: 1 }
            PropertyChanges { target: image; opacity: 1 }
            PropertyChanges { target: imageHot; opacity: 0 }
            PropertyChanges { target: imageDown; opacity: 0 }
        },
        State {
            name: "entered"
            PropertyChanges { target: box; color: root.hotColor }
            PropertyChanges { target: label; color: root.hotFontColor }
            PropertyChanges { target: imageHot; opacity: imageHot.source != "" ? 1 : 0 }
            PropertyChanges { target: image; opacity: imageHot.source != "" ? 0 : 1 }
        },
        State {
            name: "pressed"
            PropertyChanges { target: box; color: root.downColor }
            PropertyChanges { target: label; color: root.downFontColor }
            PropertyChanges { target: imageHot; opacity: 0 }
            PropertyChanges { target: imageDown; opacity: imageDown.source != "" ? 1 : 0 }
            PropertyChanges { target: image; opacity: imageDown.source != "" ? 0 : 1 }
        },
        State {
            name: "released"
            PropertyChanges { target: box; color: root.hotColor }
            PropertyChanges { target: label; opacity: 1 }
            PropertyChanges { target: imageHot; opacity: imageHot.source != "" ? 1 : 0 }
            PropertyChanges { target: image; opacity: imageHot.source != "" ? 0 : 1 }
            PropertyChanges { target: imageDown; opacity: 0 }
        },
        State {
            name: "checked"
            PropertyChanges { target: label; color: root.checkedFontColor }
            PropertyChanges { target: label2; color: root.checkedFontColor }
            PropertyChanges { target: image; opacity: 0 }
            PropertyChanges { target: imageChecked; opacity: 1 }
        },
        State {
            name: "unchecked"
            PropertyChanges { target: label; color: root.normalFontColor }
            PropertyChanges { target: label2; color: root.normalFontColor }
            PropertyChanges { target: imageChecked; opacity: 0 }
            PropertyChanges { target: image; opacity: 1 }
        },
        State {
            name: "disabled"
            PropertyChanges { target: box; color: root.normalColor; opacity: 0.4 }
            PropertyChanges { target: label; color: root.normalFontColor; opacity: 0.4 }
            PropertyChanges { target: imageHot; opacity: 0 }
            PropertyChanges { target: imageDown; opacity: 0 }
            PropertyChanges { target: image; opacity: 0.4 }
        }
    ]

    transitions: [
        Transition {
            from: "unchecked"; to: "checked"; enabled: !root.analysisVariant
            ColorAnimation { targets: [label, label2]; property: "color"; duration: 500 }
            NumberAnimation { target: image; property: "opacity"; duration: 300 }
            NumberAnimation { target: imageChecked; property: "opacity"; duration: 1000 }
        },
        Transition {
            from: "checked"; to: "unchecked"; enabled: !root.analysisVariant
            ColorAnimation { targets: [label, label2]; property: "color"; duration: 500 }
            NumberAnimation { target: image; property: "opacity"; duration: 1000 }
            NumberAnimation { target: imageChecked; property: "opacity"; duration: 300 }
        },
        Transition {
            from: "*"; to: "*"
            ColorAnimation { target: box; property: "color"; duration: 200 }
            NumberAnimation { targets: [image, imageHot, imageDown, imageChecked]; property: "opacity"; duration: 200; easing.type: Easing.InOutQuad }
            ColorAnimation { targets: [label, label2]; property: "color"; duration: 200 }
        }
    ]
}
