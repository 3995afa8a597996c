import QtQuick 2.15
import QtTest 1.15
import WzControls 1.1

Item {
    id: root
    width: 400
    height: 200

    property int readByClick: -1

    WzSpinBox { id: spin; x: 10; y: 10; from: 0; to: 999 }
    WzButton { id: button; x: 200; y: 10; width: 100; height: 40; onClicked: root.readByClick = spin.value }
    SignalSpy { id: modifiedSpy; target: spin; signalName: "valueModified" }

    TestCase {
        name: "WzSpinBox"
        when: windowShown

        function init() {
            button.forceActiveFocus()
            spin.value = 5
            root.readByClick = -1
            modifiedSpy.clear()
        }

        function typeInto(text) {
            mouseClick(spin.input)
            spin.input.selectAll()
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }

        function test_typedValueReadByImmediateClick() {
            typeInto("12")
            mouseClick(button)
            compare(root.readByClick, 12)
            compare(modifiedSpy.count, 1)
        }

        function test_returnCommitsAndBadTextKeepsValue() {
            typeInto("42")
            keyClick(Qt.Key_Return)
            compare(spin.value, 42)
            spin.input.text = "abc"
            spin.commit()
            compare(spin.value, 42)
            button.forceActiveFocus()
            compare(spin.input.text, "042")
        }

        function test_text() {
            spin.value = 7
            compare(spin.input.text, "007")
            spin.input.forceActiveFocus()
            compare(spin.input.text, "7")
            spin.value = 0
            compare(spin.input.text, "")
        }

        function test_wheel_data() {
            return [
                { tag: "one notch up", dx: 0, dy: 120, value: 6 },
                { tag: "one notch down", dx: 0, dy: -120, value: 4 },
                { tag: "horizontal scroll", dx: 120, dy: 0, value: 5 },
                { tag: "small touchpad delta", dx: 0, dy: 40, value: 5 },
                { tag: "two notches at once", dx: 0, dy: 240, value: 7 }
            ]
        }
        function test_wheel(data) {
            spin.wheelRest = 0
            mouseWheel(spin.input, spin.input.width / 2, spin.input.height / 2, data.dx, data.dy)
            compare(spin.value, data.value)
        }
    }
}
