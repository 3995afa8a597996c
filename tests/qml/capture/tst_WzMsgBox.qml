import QtQuick 2.15
import QtTest 1.15
import WzControls 1.0

Item {
    id: root
    width: 800
    height: 500

    TextInput { id: editor; width: 100; height: 30; text: "x" }
    WzMsgBox { id: box }
    SignalSpy { id: spy; target: box; signalName: "buttonClicked" }

    TestCase {
        name: "WzMsgBox"
        when: windowShown

        function init() {
            box.close()
            tryCompare(box, "visible", false)
            spy.clear()
            editor.forceActiveFocus()
        }

        function button(n) { return findChild(box, "msgBoxButton" + n) }

        function test_answersOncePerQuestion() {
            box.show("Q", "Yes", "No")
            compare(box.buttonCount, 2)
            tryCompare(box, "opacity", 0.9)
            mouseClick(button(1))
            // During the fade the box is still visible: these must not answer again.
            verify(box.visible)
            keyClick(Qt.Key_Return)
            mouseClick(button(2))
            keyClick(Qt.Key_Escape)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], 1)
            compare(box.buttonClickedAt, 1)
            tryCompare(box, "visible", false)
            // Focus is back where it was; later keys reach the editor, not the box.
            verify(editor.activeFocus)
            keyClick(Qt.Key_Return)
            compare(spy.count, 1)
        }

        function test_keys_data() {
            return [
                { tag: "return with button 1", texts: ["OK"], key: Qt.Key_Return, answers: [1] },
                { tag: "enter with button 1", texts: ["OK", "No"], key: Qt.Key_Enter, answers: [1] },
                { tag: "escape", texts: ["OK", "No"], key: Qt.Key_Escape, answers: [0] },
                { tag: "return without button 1", texts: [undefined, "No"], key: Qt.Key_Return, answers: [] },
                { tag: "return without buttons", texts: [], key: Qt.Key_Return, answers: [0] }
            ]
        }
        function test_keys(data) {
            box.show("Q", data.texts[0], data.texts[1], data.texts[2])
            keyClick(data.key)
            compare(spy.count, data.answers.length)
            if (data.answers.length > 0)
                compare(spy.signalArguments[0][0], data.answers[0])
        }

        function test_clickWithoutButtonsDismisses() {
            box.show("Only text")
            compare(box.buttonCount, 0)
            mouseClick(findChild(box, "msgBoxContent"))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], 0)
        }

        function test_closeAnswersNothing() {
            box.show("Q", "Yes")
            box.close()
            keyClick(Qt.Key_Return)
            mouseClick(button(1))
            compare(spy.count, 0)
            tryCompare(box, "visible", false)
            verify(editor.activeFocus)
        }
    }
}
