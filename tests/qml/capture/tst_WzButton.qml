import QtQuick 2.15
import QtTest 1.15
import WzControls 1.0

Item {
    id: root
    width: 400
    height: 200

    WzButton {
        id: button
        x: 10; y: 10
        width: 120; height: 40
        text: "A"
    }
    SignalSpy { id: clickedSpy; target: button; signalName: "clicked" }
    SignalSpy { id: pressedSpy; target: button; signalName: "pressed" }
    SignalSpy { id: releasedSpy; target: button; signalName: "released" }

    TestCase {
        name: "WzButton"
        when: windowShown

        function init() {
            button.enabled = true
            button.checkable = false
            button.checked = false
            clickedSpy.clear(); pressedSpy.clear(); releasedSpy.clear()
        }

        function test_disabledEmitsNothing() {
            button.enabled = false
            mouseClick(button)
            button.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            button.click()
            compare(clickedSpy.count, 0)
            compare(pressedSpy.count, 0)
            compare(releasedSpy.count, 0)
            compare(button.state, "disabled")
        }

        function test_checkableTogglesAndKeepsCheckedLookThroughDisable() {
            button.checkable = true
            mouseClick(button)
            verify(button.checked)
            compare(clickedSpy.count, 1)
            tryCompare(button, "state", "checked")
            button.enabled = false
            compare(button.state, "disabled")
            button.enabled = true
            // A lit light must not read OFF after its button was disabled for a while.
            compare(button.state, "checked")
            tryCompare(button.imageChecked, "opacity", 1)
            tryCompare(button.label, "color", button.checkedFontColor)
            mouseClick(button)
            verify(!button.checked)
            compare(button.state, "unchecked")
        }

        function test_keyboardAndFocusOnPress() {
            mousePress(button)
            verify(button.activeFocus)
            mouseRelease(button)
            compare(clickedSpy.count, 1)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(clickedSpy.count, 3)
        }
    }
}
