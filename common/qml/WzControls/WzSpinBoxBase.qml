import QtQuick 2.15
import QtQuick.Controls 2.15

// Editable number box shared by both sets. A typed text becomes the value 300 ms after the last
// key stroke, at Return, and at once when the box loses the focus (so a button clicked right after
// typing reads the typed value). A text that is not a number keeps the old value. The wheel steps
// once per 120 units of vertical delta and ignores purely horizontal scrolls. Every change made by
// the user emits valueModified().
SpinBox {
    id: root
    editable: true
    width: 80
    height: 45
    font.pixelSize: 30
    from: 0
    to: 99
    // The text takes the whole box; the buttons make room through the text's own paddings.
    padding: 0
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0

    property bool secondSet: false
    property bool isShowButton: false
    property bool isAlwaysShowButton: false
    property bool isHorizontalButton: false
    property int buttonSize: 32
    property color buttonColor: "#535353"
    property color buttonColorHot: "#666666"
    property color buttonColorDown: "#777777"
    property color buttonFontColor: "#535353"
    property color fontColor: "#dddddd"
    property color backgroundColor: "transparent"
    property color selectionColor: "white"
    property color selectedTextColor: "black"
    property bool isPaddingZero: true
    property int textTopMargin: 0
    property font buttonFont: Qt.font({ family: "Arial", pixelSize: 25 })
    property int commitDelay: 300

    readonly property alias input: input
    readonly property bool buttonsShown: (isShowButton && input.activeFocus) || isAlwaysShowButton
    property int wheelRest: 0

    function textPaddingZero() {
        var text = String(value)
        if (!isPaddingZero)
            return text
        var digits = String(Math.max(Math.abs(from), Math.abs(to))).length
        while (text.length < digits)
            text = "0" + text
        return text
    }

    function shownText() {
        if (input.activeFocus)
            return value === 0 ? "" : String(value)
        return textPaddingZero()
    }

    function refreshText() {
        input.text = shownText()
    }

    // Takes the typed text as the value; false when it is not a number.
    function commit() {
        commitTimer.stop()
        var number = parseInt(input.text, 10)
        if (isNaN(number))
            return false
        var bounded = Math.max(Math.min(from, to), Math.min(Math.max(from, to), number))
        if (bounded !== value) {
            value = bounded
            valueModified()
        }
        return true
    }

    function step(up) {
        commitTimer.stop()
        var before = value
        if (up)
            increase()
        else
            decrease()
        if (value !== before)
            valueModified()
        refreshText()
    }

    onValueChanged: if (!input.activeFocus || !commitTimer.running) refreshText()
    onFromChanged: refreshText()
    onToChanged: refreshText()
    Component.onCompleted: refreshText()

    // The control's own commit path (focus-out, Return) follows the same rule as commit().
    valueFromText: function(text, locale) {
        var number = parseInt(text, 10)
        return isNaN(number) ? value : number
    }
    textFromValue: function(number, locale) { return String(number) }

    validator: IntValidator { bottom: Math.min(root.from, root.to); top: Math.max(root.from, root.to) }

    contentItem: TextInput {
        id: input
        objectName: "spinInput"
        z: 2
        font: root.font
        color: root.fontColor
        selectionColor: root.selectionColor
        selectedTextColor: root.selectedTextColor
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !root.editable
        validator: root.validator
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: true
        topPadding: root.buttonsShown && !root.isHorizontalButton ? root.buttonSize : root.textTopMargin
        bottomPadding: root.buttonsShown && !root.isHorizontalButton ? root.buttonSize : 0
        leftPadding: root.buttonsShown && root.isHorizontalButton ? root.buttonSize : 0
        rightPadding: leftPadding

        onTextEdited: commitTimer.restart()
        onActiveFocusChanged: {
            if (!activeFocus)
                root.commit()
            root.refreshText()
        }
        Keys.onReturnPressed: { root.commit(); root.refreshText() }
        Keys.onEnterPressed: { root.commit(); root.refreshText() }
        Keys.onUpPressed: root.step(true)
        Keys.onDownPressed: root.step(false)

        MouseArea {
            anchors.fill: parent
            onPressed: {
                input.forceActiveFocus(Qt.MouseFocusReason)
                mouse.accepted = false
            }
            onWheel: {
                var dy = wheel.angleDelta.y
                if (dy === 0)
                    return
                root.wheelRest += dy
                while (root.wheelRest >= 120) { root.wheelRest -= 120; root.step(true) }
                while (root.wheelRest <= -120) { root.wheelRest += 120; root.step(false) }
            }
        }
    }

    Timer {
        id: commitTimer
        interval: root.commitDelay
        onTriggered: root.commit()
    }

    up.indicator: Rectangle {
        visible: root.isShowButton || root.isAlwaysShowButton
        opacity: root.buttonsShown ? 0.7 : 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
        width: root.buttonSize
        height: root.buttonSize
        radius: width / 2
        x: root.buttonsShown && root.isHorizontalButton ? root.width - width : (root.width - width) / 2
        y: root.buttonsShown ? (root.isHorizontalButton ? (root.height - height) / 2 : (root.secondSet ? 0 : -height)) : (root.height - height) / 2
        color: root.up.pressed ? root.buttonColorDown : (root.up.hovered && root.secondSet ? root.buttonColorHot : root.buttonColor)
        Text { anchors.centerIn: parent; text: "+"; font: root.buttonFont; color: root.buttonFontColor }
    }
    down.indicator: Rectangle {
        visible: root.isShowButton || root.isAlwaysShowButton
        opacity: root.buttonsShown ? 0.7 : 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
        width: root.buttonSize
        height: root.buttonSize
        radius: width / 2
        x: root.buttonsShown && root.isHorizontalButton ? 0 : (root.width - width) / 2
        y: root.buttonsShown ? (root.isHorizontalButton ? (root.height - height) / 2 : (root.secondSet ? root.height - height : root.height)) : (root.height - height) / 2
        color: root.down.pressed ? root.buttonColorDown : (root.down.hovered && root.secondSet ? root.buttonColorHot : root.buttonColor)
        Text { anchors.centerIn: parent; text: "-"; font: root.buttonFont; color: root.buttonFontColor }
    }
    background: Rectangle {
        color: root.backgroundColor
        opacity: input.activeFocus ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }
}
