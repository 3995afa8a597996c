import QtQuick 2.15
import QtTest 1.15
import "../../../analysis/qml/Components"
import "../../../analysis/qml/Controller/AnnotationRules.js" as AnnotationRules

// The in-place editor of text remarks against a stand-in view, and the colour rule of the
// annotation boxes.
Item {
    id: harness
    width: 600
    height: 400

    QtObject {
        id: fakeView
        property var finished: []
        function textEditingFinished(t) { finished.push(t) }
    }

    AnnotationTextEditor { id: editor; imageView: fakeView }

    TestCase {
        name: "AnalysisTextEditor"
        when: windowShown

        function open(id, text) {
            editor.show({ isShow: true, id: id, text: text, x: 50, y: 40, width: 200, height: 60,
                          fontPointSize: 14, fontFamily: "", fontColor: "#ff0000" })
        }

        function init() {
            fakeView.finished = []
            editor.visible = false
        }

        function test_placedOverTheTextWithItsButtons() {
            open("7", "old")
            verify(editor.visible)
            compare([editor.x, editor.y, editor.width, editor.height], [48, 38, 204, 64 + editor.buttonHeight])
            compare(editor.text, "old")
            editor.move({ x: 70, y: 60, width: 100, height: 30, fontPointSize: 20 })
            compare([editor.x, editor.y, editor.width], [68, 58, 104])
        }

        function test_okKeepsTheNewTextCancelTheOld() {
            open("7", "old")
            editor.text = "new"
            mouseClick(findChild(editor, "annotationTextOk"))
            compare(fakeView.finished, ["new"])
            verify(!editor.visible)
            open("7", "old")
            editor.text = "changed"
            mouseClick(findChild(editor, "annotationTextCancel"))
            compare(fakeView.finished, ["new", "old"])
        }

        // Only the edited remark's own close request hides the editor.
        function test_closeRequestOfAnotherRemarkIsIgnored() {
            open("7", "old")
            editor.show({ isShow: false, id: "8" })
            verify(editor.visible)
            editor.show({ isShow: false, id: "7" })
            verify(!editor.visible)
            compare(fakeView.finished, [])
        }

        function test_indexOfColor_data() {
            var list = [{ hexCode: "#f0f8ff" }, { hexCode: "#0000ff" }, { hexCode: "#00ffff" }, { hexCode: "#00ffff" }]
            return [
                { tag: "same colour other spelling", list: list, color: "#0000FF", want: 1 },
                { tag: "by name", list: list, color: "blue", want: 1 },
                { tag: "first of equal entries", list: list, color: "cyan", want: 2 },
                { tag: "not in the list", list: list, color: "#123456", want: -1 }
            ]
        }
        function test_indexOfColor(data) {
            compare(AnnotationRules.indexOfColor(data.list, data.color), data.want)
        }
    }
}
