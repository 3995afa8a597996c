import QtQuick 2.15
import QtTest 1.15
import WzEnum 1.0
import "../../../analysis/qml"

// The image page's tool row against a stand-in view: one tool shown as chosen, the view's tool
// followed when it changes by itself, the scroll arrows only when the buttons do not fit.
Item {
    id: harness
    width: 1600
    height: 200

    QtObject {
        id: fakeView
        property int action: WzEnum.AnalysisActionNone
        property int zoom: 100
        property bool canUndo: false
        property bool canRedo: false
    }
    QtObject {
        id: fakePage
        property int zoomSet: -1
        function setZoom(z) { zoomSet = z }
        function setZoomText(t) {}
        function fitView() {}
        function showOpenDialog() {}
    }

    ToolRow { id: row; width: parent.width; imageView: fakeView; page: fakePage }

    TestCase {
        name: "AnalysisToolRow"
        when: windowShown

        function button(name) {
            var found = findChild(row, name)
            verify(found, name)
            return found
        }
        function chosen() {
            var names = []
            for (var i = 0; i < row.tools.length; ++i)
                if (button(row.tools[i].name).highlighted)
                    names.push(row.tools[i].name)
            return names
        }

        function init() {
            row.width = harness.width
            fakeView.action = WzEnum.AnalysisActionNone
        }

        function test_exactlyOneToolShown() {
            compare(chosen(), ["toolSelect"])
            mouseClick(button("toolMagicStick"))
            compare(fakeView.action, WzEnum.AutoLane)
            compare(chosen(), ["toolMagicStick"])
            mouseClick(button("toolArrow"))
            compare(chosen(), ["toolArrow"])
            // The chosen tool again puts the tool down.
            mouseClick(button("toolArrow"))
            compare(fakeView.action, WzEnum.AnalysisActionNone)
            compare(chosen(), ["toolSelect"])
            // The view ends a tool by itself (a finished drawing): the row follows.
            mouseClick(button("toolCrop"))
            fakeView.action = WzEnum.AnalysisActionNone
            compare(chosen(), ["toolSelect"])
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
    }
}
