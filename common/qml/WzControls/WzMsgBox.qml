import QtQuick 2.15
import QtQuick.Window 2.15
import WzControlsProfile 1.0

// Modal message box with up to three buttons. Each question is answered once, and only while it
// is shown: clicks and keys during the fade-out or after close() answer nothing. The keyboard
// focus is taken by show() and handed back when the box closes.
Item {
    id: root
    anchors.fill: parent
    opacity: 0
    // Visible from show() on, so it takes the focus at once, and through the fade-out.
    visible: d.asking || opacity > 0

    property int buttonCount: 3
    property int buttonClickedAt: -1
    // True while a question waits for its answer.
    readonly property bool asking: d.asking
    property alias contentWidth: content.width

    signal buttonClicked(int buttonID)

    Behavior on opacity { NumberAnimation { duration: 300 } }

    QtObject {
        id: d
        property bool asking: false
        property Item previousFocus: null
        property bool button1Shown: false
    }

    function show(message, buttonText1, buttonText2, buttonText3) {
        var texts = [buttonText1, buttonText2, buttonText3]
        var buttons = [button1, button2, button3]
        buttonCount = 0
        for (var i = 0; i < 3; ++i) {
            var shown = texts[i] !== undefined
            buttons[i].visible = shown
            if (shown) {
                buttons[i].text = texts[i]
                ++buttonCount
            }
        }
        d.button1Shown = texts[0] !== undefined
        messageText.text = message
        buttonClickedAt = -1
        if (!d.asking) {
            var w = root.Window.window
            d.previousFocus = w && w.activeFocusItem !== root ? w.activeFocusItem : null
        }
        d.asking = true
        opacity = 0.9
        root.forceActiveFocus()
    }

    function finish() {
        d.asking = false
        opacity = 0
        var previous = d.previousFocus
        d.previousFocus = null
        if (previous)
            previous.forceActiveFocus()
        else
            root.focus = false
    }

    // Hides the box without answering its question.
    function close() {
        if (d.asking)
            finish()
    }

    function answer(buttonId) {
        if (!d.asking)
            return
        buttonClickedAt = buttonId
        finish()
        buttonClicked(buttonId)
    }

    Keys.onPressed: {
        if (!d.asking)
            return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (d.button1Shown)
                answer(1)
            else if (buttonCount === 0)
                answer(0)
            event.accepted = true
        } else if (event.key === Qt.Key_Escape) {
            answer(0)
            event.accepted = true
        }
    }

    // Modal: nothing below takes the mouse while the box is up.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onWheel: wheel.accepted = true
    }

    Item {
        id: content
        objectName: "msgBoxContent"
        width: 640
        height: 320
        anchors.centerIn: parent

        Rectangle {
            anchors.fill: parent
            color: "black"
            radius: 8
            opacity: 0.9
            border.color: "white"
            border.width: 3
        }
        MouseArea {
            anchors.fill: parent
            onClicked: if (root.buttonCount === 0) root.answer(0)
        }
        Text {
            id: messageText
            objectName: "msgBoxText"
            anchors.fill: parent
            anchors.margins: 40
            anchors.bottomMargin: root.buttonCount > 0 ? 40 + buttonRow.height + 50 : 40
            color: "white"
            font.bold: true
            font.pixelSize: 22
            font.family: WzControlsProfile.fontFamily !== "" ? WzControlsProfile.fontFamily : Qt.application.font.family
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            lineHeight: 1.5
        }
        Row {
            id: buttonRow
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: root.buttonCount > 0 ? 50 : 0
            spacing: 20
            WzButton { id: button1; objectName: "msgBoxButton1"; width: 150; height: 50; radius: 3; label.font.pixelSize: 20; onClicked: root.answer(1) }
            WzButton { id: button2; objectName: "msgBoxButton2"; width: 150; height: 50; radius: 3; label.font.pixelSize: 20; onClicked: root.answer(2) }
            WzButton { id: button3; objectName: "msgBoxButton3"; width: 150; height: 50; radius: 3; label.font.pixelSize: 20; onClicked: root.answer(3) }
        }
        // Fading out, the box takes neither clicks nor the focus.
        MouseArea {
            anchors.fill: parent
            z: 10
            enabled: !d.asking
        }
    }
}
