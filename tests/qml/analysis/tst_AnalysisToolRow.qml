import QtQuick 2.15
import QtTest 1.15
import WzEnum 1.0
import WzControls 1.0
import "../../../analysis/qml"

// The image page's tool row against a stand-in view: one tool shown as chosen, the view's tool
// followed when it changes by itself, the scroll arrows only when the buttons do not fit.
Item {
    id: harness
    width: 2000
    height: 200

    QtObject {
        id: fakeView
        property int action: WzEnum.AnalysisActionNone
        property int zoom: 100
        property bool canUndo: false
        property bool canRedo: false
        property var colors: []
        property var fonts: []
        property int deletedAll: 0
        property int manualAddAreaLaneCount: 0
        property int manualAddAreaLanePercent: 0
        function updateAnnotationColor(c) { colors.push(String(c)) }
        function updateAnnotationFont(family, size, color) { fonts.push([family, size, String(color)]) }
        function deleteAllAnnotations() { ++deletedAll }
    }
    QtObject {
        id: fakePage
        property int zoomSet: -1
        function setZoom(z) { zoomSet = z }
        function setZoomText(t) {}
        function fitView() {}
        function showOpenDialog() {}
        function showToolBar(i) { row.barIndex = i }
        property var dbService: null
        function messageBox() { return msgBox }
        property var textEditor: null
        property bool invertDisplay: true
        property bool bandsLookDark: true
        property var polarityCalls: []
        function setInvertDisplay(on) { polarityCalls.push("invert " + on); invertDisplay = on }
        function setBandsLookDark(dark) { polarityCalls.push("dark " + dark); bandsLookDark = dark }
    }

    ToolRow { id: row; width: parent.width; imageView: fakeView; page: fakePage }
    WzMsgBox { id: msgBox }

    TestCase {
        name: "AnalysisToolRow"
        when: windowShown

        function button(name) {
            var found = findChild(row, name)
            verify(found, name)
            return found
        }
        readonly property var annotationTools: ["toolRect", "toolEllipse", "toolArrow", "toolText", "toolDeleteAnnotation"]
        // The chosen buttons of both bars.
        function chosen() {
            var names = []
            for (var i = 0; i < row.tools.length; ++i)
                if (button(row.tools[i].name).highlighted)
                    names.push(row.tools[i].name)
            for (var j = 0; j < annotationTools.length; ++j)
                if (button(annotationTools[j]).highlighted)
                    names.push(annotationTools[j])
            return names
        }

        function init() {
            row.width = harness.width
            fakeView.action = WzEnum.AnalysisActionNone
            row.barIndex = 0
        }

        function test_exactlyOneToolShown() {
            compare(chosen(), ["toolSelect"])
            mouseClick(button("toolMagicStick"))
            compare(fakeView.action, WzEnum.AutoLane)
            compare(chosen(), ["toolMagicStick"])
            mouseClick(button("toolRotate"))
            compare(chosen(), ["toolRotate"])
            // The chosen tool again puts the tool down.
            mouseClick(button("toolRotate"))
            compare(fakeView.action, WzEnum.AnalysisActionNone)
            compare(chosen(), ["toolSelect"])
            // The view ends a tool by itself (a finished drawing): the row follows.
            mouseClick(button("toolCrop"))
            fakeView.action = WzEnum.AnalysisActionNone
            compare(chosen(), ["toolSelect"])
        }

        // The band colour pair and the invert button hand each click to the page and then show
        // the page's state, also when the page changes it by itself (stored options, a picture
        // handed over inverted).
        function test_bandColourAndInvertFollowThePage() {
            fakePage.invertDisplay = true
            fakePage.bandsLookDark = true
            fakePage.polarityCalls = []
            verify(button("bandBlack").checked && !button("bandWhite").checked && button("invertButton").checked)
            mouseClick(button("bandWhite"))
            mouseClick(button("bandWhite"))
            mouseClick(button("invertButton"))
            compare(fakePage.polarityCalls, ["dark false", "dark false", "invert false"])
            verify(button("bandWhite").checked && !button("bandBlack").checked && !button("invertButton").checked)
            fakePage.bandsLookDark = true
            fakePage.invertDisplay = true
            verify(button("bandBlack").checked && !button("bandWhite").checked && button("invertButton").checked)
        }

        function test_zoomButtonsStepThroughTheLadder() {
            fakeView.zoom = 120
            mouseClick(button("zoomIn"))
            compare(fakePage.zoomSet, 150)
            mouseClick(button("zoomOut"))
            compare(fakePage.zoomSet, 100)
        }

        function test_arrowsOnlyWhenTheButtonsDoNotFit() {
            verify(!button("toolScrollRight").visible)
            row.width = 500
            verify(button("toolScrollRight").visible)
            verify(!button("toolScrollLeft").enabled)
            mouseClick(button("toolScrollRight"))
            verify(button("toolStrip").contentX > 0)
            verify(button("toolScrollLeft").enabled)
        }

        // Lanes drawn in one go take the typed count and width; a width without "%" gets it.
        function test_laneInputsReachTheViewWithTheTool() {
            var count = button("laneCountField")
            var width = button("laneWidthField")
            count.text = "12"
            width.text = "80"
            width.editingFinished()
            compare(width.text, "80%")
            mouseClick(button("toolAddArea"))
            compare(fakeView.action, WzEnum.ManualAddArea)
            compare(fakeView.manualAddAreaLaneCount, 12)
            compare(fakeView.manualAddAreaLanePercent, 80)
            // A width out of its range is not handed on.
            width.text = "5%"
            width.editingFinished()
            compare(fakeView.manualAddAreaLanePercent, 80)
            count.text = "5"
            width.text = "90%"
        }

        // One map over both bars: an annotation tool replaces an analysis tool and back.
        function test_annotationToolsShareTheOneChoice() {
            mouseClick(button("toolMagicStick"))
            row.barIndex = 1
            verify(button("annotationBar").visible)
            verify(!button("normalBar").visible)
            mouseClick(button("toolArrow"))
            compare(fakeView.action, WzEnum.AddArrow)
            compare(chosen(), ["toolArrow"])
            mouseClick(button("toolText"))
            compare(chosen(), ["toolText"])
            fakeView.action = WzEnum.AnalysisActionNone
            compare(chosen(), ["toolSelect"])
            mouseClick(button("annotationBack"))
            compare(row.barIndex, 0)
        }

        // The stored line colour and font reach the view at start (blue unless stored).
        function test_startColourAndFontReachTheView() {
            verify(fakeView.colors.length > 0)
            verify(Qt.colorEqual(fakeView.colors[fakeView.colors.length - 1], "#0000ff"))
            verify(fakeView.fonts.length > 0)
            var last = fakeView.fonts[fakeView.fonts.length - 1]
            compare(last[1], 12)
            verify(Qt.colorEqual(last[2], "#0000ff"))
        }

        function test_clearAnnotationsOnlyOnConfirm_data() {
            return [
                { tag: "Enter keeps", key: Qt.Key_Return, deleted: 0 },
                { tag: "Esc keeps", key: Qt.Key_Escape, deleted: 0 },
                { tag: "confirm deletes", key: -1, deleted: 1 }
            ]
        }
        function test_clearAnnotationsOnlyOnConfirm(data) {
            fakeView.deletedAll = 0
            row.barIndex = 1
            mouseClick(button("clearAnnotations"))
            verify(msgBox.asking)
            if (data.key >= 0)
                keyClick(data.key)
            else
                msgBox.answer(2)
            verify(!msgBox.asking)
            compare(fakeView.deletedAll, data.deleted)
            // Answered once: a later answer of the box deletes nothing.
            msgBox.show("?", "a", "b")
            msgBox.answer(2)
            compare(fakeView.deletedAll, data.deleted)
        }
    }
}
