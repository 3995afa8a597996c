import QtQuick 2.15
import QtTest 1.15
import "qrc:/Controller/LiveViewTools.js" as Tools

TestCase {
    name: "LiveViewTools"

    function test_zoomFromText_data() {
        return [
            { tag: "number and percent", text: "250%", want: 250 },
            { tag: "plain number", text: "80", want: 80 },
            { tag: "spaces around", text: " 120 % ", want: 120 },
            { tag: "empty", text: "", want: null },
            { tag: "percent only", text: "%", want: null },
            { tag: "letters", text: "abc%", want: null },
            { tag: "decimal", text: "12.5%", want: null },
            { tag: "number then letters", text: "12x", want: null }
        ]
    }
    function test_zoomFromText(data) {
        compare(Tools.zoomFromText(data.text), data.want)
    }

    function test_steppedZoom() {
        compare(Tools.steppedZoom(100, 1), 110)
        compare(Tools.steppedZoom(100, -1), 90)
    }

    function test_exposureFrame_data() {
        return [
            { tag: "right and below", px: 10, py: 20, x: 110, y: 70, visible: true, w: 100, h: 50 },
            { tag: "left of the press", px: 10, py: 20, x: 5, y: 70, visible: false, w: 1, h: 1 },
            { tag: "above the press", px: 10, py: 20, x: 110, y: 10, visible: false, w: 1, h: 1 },
            { tag: "up and left", px: 10, py: 20, x: 0, y: 0, visible: false, w: 1, h: 1 },
            { tag: "on the press point", px: 10, py: 20, x: 10, y: 20, visible: false, w: 1, h: 1 },
            { tag: "same column", px: 10, py: 20, x: 10, y: 80, visible: false, w: 1, h: 1 }
        ]
    }
    function test_exposureFrame(data) {
        var f = Tools.exposureFrame(data.px, data.py, data.x, data.y)
        compare(f.visible, data.visible)
        compare(f.x, data.px)
        compare(f.y, data.py)
        compare(f.width, data.w)
        compare(f.height, data.h)
    }

    function test_apertureRoute_data() {
        return [
            { tag: "slider elsewhere", slider: 0, index: 6, want: "slider" },
            { tag: "slider already there", slider: 6, index: 6, want: "direct" },
            { tag: "lowest", slider: 3, index: 0, want: "slider" },
            { tag: "above the range", slider: 3, index: 7, want: "none" },
            { tag: "below the range", slider: 3, index: -1, want: "none" },
            { tag: "fraction", slider: 3, index: 2.5, want: "none" },
            { tag: "missing", slider: 3, index: null, want: "none" },
            { tag: "text", slider: 3, index: "x", want: "none" }
        ]
    }
    function test_apertureRoute(data) {
        compare(Tools.apertureRoute(data.slider, data.index), data.want)
    }
    function test_previewExposureBox_data() {
        return [
            { tag: "chemi previewing", on: true, plan: "chemi", shown: true, key: "chemi/previewExposureMs" },
            { tag: "fluor previewing", on: true, plan: "fluor", shown: true, key: "common/fluorPreviewExposureMs" },
            { tag: "chemi stopped", on: false, plan: "chemi", shown: false, key: "chemi/previewExposureMs" },
            { tag: "dna previewing", on: true, plan: "rna", shown: false, key: null },
            { tag: "protein previewing", on: true, plan: "protein", shown: false, key: null }
        ]
    }
    function test_previewExposureBox(data) {
        compare(Tools.previewExposureVisible(data.on, data.plan), data.shown)
        var store = Tools.previewExposureStore(data.plan)
        compare(store ? store.key : null, data.key)
    }

    // The middle of the viewport kept over a zoom, within the scroll range.
    function test_scrollFor_data() {
        return [
            { tag: "middle of a doubled picture", middle: 0.5, content: 2000, view: 1000, want: 500 },
            { tag: "left part", middle: 0.3, content: 3000, view: 1000, want: 400 },
            { tag: "clamped at the start", middle: 0.1, content: 2000, view: 1000, want: 0 },
            { tag: "clamped at the end", middle: 0.95, content: 2000, view: 1000, want: 1000 },
            { tag: "picture smaller than the view", middle: 0.5, content: 800, view: 1000, want: 0 }
        ]
    }
    function test_scrollFor(data) {
        compare(Tools.scrollFor(data.middle, data.content, data.view), data.want)
    }
}
