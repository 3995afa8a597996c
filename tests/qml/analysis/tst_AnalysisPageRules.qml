import QtQuick 2.15
import QtTest 1.15
import "../../../analysis/qml/Controller/RecentFiles.js" as RecentFiles
import "../../../analysis/qml/Controller/WindowGeometry.js" as WindowGeometry
import "../../../analysis/qml/Controller/GrayRules.js" as GrayRules
import "../../../analysis/qml/Controller/Placement.js" as Placement

// Decision tables of the analysis image page: window placement, gray window input, zoom text,
// pop-up placement.
TestCase {
    name: "AnalysisPageRules"

    readonly property var primary: ({ x: 0, y: 0, width: 1920, height: 1040 })
    readonly property var screens: [{ x: 0, y: 0, width: 1920, height: 1080 }]

    function test_place_data() {
        return [
            { tag: "first start: default size centred", saved: { left: -1, top: -1, width: -1, height: -1, visibility: 0 },
              want: { x: 260, y: 90, width: 1400, height: 860, visibility: 2 } },
            { tag: "saved windowed rectangle restored", saved: { left: 100, top: 50, width: 1000, height: 700, visibility: 2 },
              want: { x: 100, y: 50, width: 1000, height: 700, visibility: 2 } },
            { tag: "maximised restored", saved: { left: 100, top: 50, width: 1000, height: 700, visibility: 4 },
              want: { x: 100, y: 50, width: 1000, height: 700, visibility: 4 } },
            { tag: "full screen restored", saved: { left: 100, top: 50, width: 1000, height: 700, visibility: 5 },
              want: { x: 100, y: 50, width: 1000, height: 700, visibility: 5 } },
            { tag: "minimised starts windowed", saved: { left: 100, top: 50, width: 1000, height: 700, visibility: 3 },
              want: { x: 100, y: 50, width: 1000, height: 700, visibility: 2 } },
            { tag: "hidden starts windowed", saved: { left: 100, top: 50, width: 1000, height: 700, visibility: 0 },
              want: { x: 100, y: 50, width: 1000, height: 700, visibility: 2 } },
            { tag: "off every screen re-centred", saved: { left: 4000, top: 50, width: 1000, height: 700, visibility: 2 },
              want: { x: 460, y: 170, width: 1000, height: 700, visibility: 2 } },
            { tag: "title bar above the screen re-centred", saved: { left: 100, top: -300, width: 1000, height: 700, visibility: 2 },
              want: { x: 460, y: 170, width: 1000, height: 700, visibility: 2 } },
            { tag: "too small grows to the default", saved: { left: 100, top: 50, width: 200, height: 100, visibility: 2 },
              want: { x: 100, y: 50, width: 1400, height: 860, visibility: 2 } },
            { tag: "larger than the screen shrinks", saved: { left: 0, top: 0, width: 5000, height: 3000, visibility: 2 },
              want: { x: 0, y: 0, width: 1920, height: 1040, visibility: 2 } }
        ]
    }
    function test_place(data) {
        compare(WindowGeometry.place(data.saved, primary, screens), data.want)
    }

    function test_rescale_data() {
        return [
            { tag: "16 to 8 bits keeps the shape", low: 500, high: 20000, from: 65535, to: 255, want: { low: 2, high: 78 } },
            { tag: "8 to 16 bits keeps the shape", low: 10, high: 200, from: 255, to: 65535, want: { low: 2570, high: 51400 } },
            { tag: "same range only clamps", low: 500, high: 20000, from: 65535, to: 65535, want: { low: 500, high: 20000 } },
            { tag: "empty window opened by one", low: 300, high: 300, from: 65535, to: 65535, want: { low: 300, high: 301 } },
            { tag: "low at the top stays below it", low: 255, high: 255, from: 255, to: 255, want: { low: 254, high: 255 } },
            { tag: "tiny window stays open when scaled down", low: 100, high: 120, from: 65535, to: 255, want: { low: 0, high: 1 } },
            { tag: "no old range gives the whole range", low: 5, high: 9, from: 0, to: 255, want: { low: 0, high: 255 } }
        ]
    }
    function test_rescale(data) {
        compare(GrayRules.rescale(data.low, data.high, data.from, data.to), data.want)
    }

    function test_openWindow_data() {
        var cur = { low: 500, high: 20000, max: 65535 }
        return [
            { tag: "command line wins over automatic", params: { grayLow: 100, grayHigh: 9000 }, auto: true, cur: cur, max: 65535,
              want: { low: 100, high: 9000, auto: false } },
            { tag: "command line high only", params: { grayHigh: 9000 }, auto: false, cur: cur, max: 65535,
              want: { low: 0, high: 9000, auto: false } },
            { tag: "automatic keeps the scaled window meanwhile", params: {}, auto: true, cur: cur, max: 255,
              want: { low: 2, high: 78, auto: true } },
            { tag: "saved window scaled to 8 bits", params: {}, auto: false, cur: cur, max: 255,
              want: { low: 2, high: 78, auto: false } },
            { tag: "saved window on the same range", params: {}, auto: false, cur: cur, max: 65535,
              want: { low: 500, high: 20000, auto: false } }
        ]
    }
    function test_openWindow(data) {
        compare(GrayRules.openWindow(data.params, data.auto, data.cur, data.max), data.want)
    }

    function test_recentFiles_data() {
        return [
            { tag: "new file first", list: ["/a.tif", "/b.tif"], file: "/c.tif", max: 8, want: ["/c.tif", "/a.tif", "/b.tif"] },
            { tag: "reopened moves up once", list: ["/a.tif", "/b.tif", "/c.tif"], file: "/c.tif", max: 8, want: ["/c.tif", "/a.tif", "/b.tif"] },
            { tag: "oldest falls off", list: ["/a.tif", "/b.tif"], file: "/c.tif", max: 2, want: ["/c.tif", "/a.tif"] },
            { tag: "first ever", list: [], file: "/a.tif", max: 8, want: ["/a.tif"] }
        ]
    }
    function test_recentFiles(data) {
        compare(RecentFiles.push(data.list, data.file, data.max), data.want)
    }

    function test_recentStored_data() {
        return [
            { tag: "list", text: "[\"/a.tif\",\"/b.tif\"]", want: ["/a.tif", "/b.tif"] },
            { tag: "not json", text: "/a.tif", want: [] },
            { tag: "not a list", text: "{\"a\":1}", want: [] },
            { tag: "odd entries dropped", text: "[\"/a.tif\", 3, \"\"]", want: ["/a.tif"] }
        ]
    }
    function test_recentStored(data) {
        compare(RecentFiles.parse(data.text), data.want)
    }

    function test_grayFields_data() {
        return [
            { tag: "low accepted", low: true, text: "100", other: 500, want: { ok: true, value: 100 } },
            { tag: "low not below high", low: true, text: "500", other: 500, want: { ok: false, value: 0 } },
            { tag: "low not a number", low: true, text: "1e3", other: 5000, want: { ok: false, value: 0 } },
            { tag: "low empty", low: true, text: " ", other: 5000, want: { ok: false, value: 0 } },
            { tag: "high accepted", low: false, text: " 900 ", other: 500, want: { ok: true, value: 900 } },
            { tag: "high clamped to the range", low: false, text: "99999", other: 500, want: { ok: true, value: 65535 } },
            { tag: "high not above low", low: false, text: "400", other: 500, want: { ok: false, value: 0 } },
            { tag: "high negative", low: false, text: "-5", other: 0, want: { ok: false, value: 0 } }
        ]
    }
    function test_grayFields(data) {
        var got = data.low ? GrayRules.acceptLow(data.text, data.other, 65535) : GrayRules.acceptHigh(data.text, data.other, 65535)
        compare(got, data.want)
    }

    function test_zoomText_data() {
        return [
            { tag: "plain", text: "150", want: 150 },
            { tag: "with percent", text: "75 %", want: 75 },
            { tag: "fraction rounded", text: "33.6%", want: 34 },
            { tag: "clamped below", text: "2", want: 10 },
            { tag: "clamped above", text: "5000", want: 800 },
            { tag: "words ignored", text: "abc", want: null },
            { tag: "empty ignored", text: "", want: null },
            { tag: "negative ignored", text: "-50", want: null }
        ]
    }
    function test_zoomText(data) {
        compare(GrayRules.parseZoom(data.text, 10, 800), data.want)
    }

    function test_zoomSteps_data() {
        return [
            { tag: "up from a step", zoom: 100, up: true, want: 150 },
            { tag: "up between steps", zoom: 120, up: true, want: 150 },
            { tag: "down between steps", zoom: 120, up: false, want: 100 },
            { tag: "up at the top", zoom: 800, up: true, want: 800 },
            { tag: "down at the bottom", zoom: 10, up: false, want: 10 }
        ]
    }
    function test_zoomSteps(data) {
        compare(GrayRules.stepZoom(data.zoom, data.up), data.want)
    }

    function test_placement_data() {
        var scrolled = { width: 400, height: 300, showWidth: 2000, showHeight: 1500, scrollX: 600, scrollY: 250 }
        var centred = { width: 400, height: 300, showWidth: 200, showHeight: 100, scrollX: 0, scrollY: 0 }
        return [
            { tag: "scrolled view point", item: scrolled, point: [700, 400], want: { x: 100, y: 150 } },
            { tag: "centred view point", item: centred, point: [0, 0], want: { x: 100, y: 100 } },
            { tag: "scroll past the end is clamped", item: { width: 400, height: 300, showWidth: 500, showHeight: 300, scrollX: 900, scrollY: 0 },
              point: [100, 0], want: { x: 0, y: 0 } }
        ]
    }
    function test_placement(data) {
        compare(Placement.toItem(data.point[0], data.point[1], data.item), data.want)
    }

    function test_keepInside_data() {
        return [
            { tag: "inside stays", x: 10, y: 10, want: { x: 10, y: 10 } },
            { tag: "right edge", x: 380, y: 10, want: { x: 300, y: 10 } },
            { tag: "below", x: 10, y: 290, want: { x: 10, y: 260 } },
            { tag: "left and above", x: -30, y: -5, want: { x: 0, y: 0 } }
        ]
    }
    function test_keepInside(data) {
        compare(Placement.keepInside(data.x, data.y, 100, 40, 400, 300), data.want)
    }
}
