import QtQuick 2.15
import QtTest 1.15
import "qrc:/Controller/PageImageController.js" as C

TestCase {
    name: "PageImageController"

    function test_lightClasses_data() {
        return [
            { tag: "uv penetrate", light: "uv_penetrate", plan: "rna", merge: false, chemi: false, rgb: false },
            { tag: "white down", light: "white_down", plan: "protein", merge: false, chemi: false, rgb: false },
            { tag: "red", light: "red", plan: "fluor", merge: true, chemi: false, rgb: true },
            { tag: "uv reflex 2", light: "uv_reflex2", plan: "fluor", merge: true, chemi: false, rgb: true },
            { tag: "white up", light: "white_up", plan: "chemi", merge: true, chemi: true, rgb: false },
            { tag: "forced uv penetrate is chemi", light: "uv_penetrate_force", plan: "chemi", merge: true, chemi: true, rgb: false },
            { tag: "empty", light: "", plan: "chemi", merge: true, chemi: true, rgb: false }
        ]
    }
    function test_lightClasses(data) {
        var p = C.planForLight(data.light)
        compare([p.planName, p.imageMergeVisible, p.chemiWhiteVisible, p.fluorRGBVisible],
                [data.plan, data.merge, data.chemi, data.rgb])
    }

    function test_inversion_data() {
        return [
            { tag: "missing, gray", flag: undefined, palette: "Gray", invert: true, table: true },
            { tag: "0, palette", flag: 0, palette: "Rainbow", invert: true, table: true },
            { tag: "1", flag: 1, palette: "Rainbow", invert: true, table: true },
            { tag: "2 gray", flag: 2, palette: "Gray", invert: false, table: true },
            { tag: "2 palette", flag: 2, palette: "Rainbow", invert: false, table: false },
            { tag: "4", flag: 4, palette: "Rainbow", invert: false, table: true },
            { tag: "3", flag: 3, palette: "Gray", invert: true, table: false }
        ]
    }
    function test_inversion(data) {
        compare(C.recordInvert(data.flag), data.invert)
        compare(C.isColorTableInvert(data.flag, data.palette), data.table)
    }

    function test_overlayBranches_data() {
        return [
            { tag: "overlay hidden", visible: false, chemi: true, marker: true, branch: 4, flags: [true, false, true, true] },
            { tag: "both off", visible: true, chemi: false, marker: false, branch: 4, flags: [true, false, true, true] },
            { tag: "both on", visible: true, chemi: true, marker: true, branch: 5, flags: [false, true, true, true] },
            { tag: "chemi only", visible: true, chemi: true, marker: false, branch: 6, flags: [true, false, true, true] },
            { tag: "marker only", visible: true, chemi: false, marker: true, branch: 7, flags: [false, true, false, true] }
        ]
    }
    function test_overlayBranches(data) {
        var branch = C.overlayBranch(data.visible, data.chemi, data.marker)
        compare(branch, data.branch)
        var f = C.branchFlags(branch, true, true)
        compare([f.invert, f.showMarker, f.showChemi, f.colorTableInvert], data.flags)
        // Without record inversion the plain branches follow the record, the overlays do not.
        compare(C.branchFlags(branch, false, false).colorTableInvert, branch === 5 || branch === 7)
    }

    function test_paletteFallsBackToGray() {
        var known = ["Gray", "Rainbow"]
        compare(C.paletteOrGray("Rainbow", known), "Rainbow")
        compare(C.paletteOrGray("Removed", known), "Gray")
        compare(C.paletteOrGray("", known), "Gray")
        compare(C.paletteOrGray(undefined, known), "Gray")
    }

    function test_markerWindow_data() {
        return [
            { tag: "no record values", rec: {}, want: { low: 0, high: 20000 } },
            { tag: "empty texts", rec: { grayLowMarker: "", grayHighMarker: "" }, want: { low: 0, high: 20000 } },
            { tag: "high 0", rec: { grayLowMarker: 100, grayHighMarker: 0 }, want: { low: 100, high: 20000 } },
            { tag: "stored", rec: { grayLowMarker: 300, grayHighMarker: 9000 }, want: { low: 300, high: 9000 } }
        ]
    }
    function test_markerWindow(data) {
        compare(C.markerWindow(data.rec), data.want)
    }

    function test_fieldClamps_data() {
        return [
            { tag: "low at high", low: 500, high: 500, want: 499 },
            { tag: "low above high", low: 900, high: 500, want: 499 },
            { tag: "low with high 0", low: 5, high: 0, want: 0 },
            { tag: "low negative", low: -3, high: 500, want: 0 },
            { tag: "low fine", low: 120, high: 500, want: 120 }
        ]
    }
    function test_fieldClamps(data) {
        compare(C.clampLowTyping(data.low, data.high), data.want)
    }
    function test_highClamps() {
        compare(C.clampHighTyping(70000), 65535)
        compare(C.clampHighFinished(70000, 100), 65535)
        compare(C.clampHighFinished(100, 100), 101)
        compare(C.clampHighFinished(5, 100), 101)
        compare(C.clampHighFinished(65535, 65535), 65535)
    }

    // Holding "+" of the high field: steps grow from 2.2 to 7.2 per tick, rounded after each one.
    function test_holdSteps() {
        var w = { low: 0, high: 1000 }
        var elapsed = 1000
        var steps = []
        for (var tick = 0; tick < 26; ++tick) {
            elapsed += 100
            steps.push(C.holdStep(elapsed, true))
            w = C.moveWindow(w.low, w.high, false, C.holdStep(elapsed, true))
        }
        fuzzyCompare(steps[0], 2.2, 1e-9)
        fuzzyCompare(steps[25], 7.2, 1e-9)
        var expected = 1000
        for (var i = 0; i < steps.length; ++i)
            expected = Math.round(expected + steps[i])
        compare(w.high, expected)
        compare(C.moveWindow(10, 1000, true, -C.holdStep(1100, true)).low, 8)
        compare(C.moveWindow(1, 1000, true, -2.2).low, 0)
        compare(C.moveWindow(995, 1000, true, 9).low, 999)
        compare(C.moveWindow(0, 65534, false, 7).high, 65535)
        compare(C.moveWindow(500, 502, false, -9).high, 501)
    }

    function test_autoHigh() {
        compare(C.autoHigh(1000, 9000, false), 9000)
        compare(C.autoHigh(1000, 9000, true), 5000)
    }

    function test_indexRules_data() {
        return [
            { tag: "remove before active", active: 3, removed: 1, want: 2 },
            { tag: "remove after active", active: 1, removed: 3, want: 1 },
            { tag: "remove the active", active: 2, removed: 2, want: -1 },
            { tag: "nothing active", active: -1, removed: 0, want: -1 }
        ]
    }
    function test_indexRules(data) {
        compare(C.indexAfterRemove(data.active, data.removed), data.want)
    }
    function test_insertFrontMovesActive() {
        compare(C.indexAfterInsertFront(0), 1)
        compare(C.indexAfterInsertFront(-1), -1)
    }

    function test_stripOrderNewestFirstOnce() {
        var rows = [{ imageFile: "/a.tif" }, { imageFile: "/b.tif" }, { imageFile: "/a.tif" }, { imageFile: "" }, { imageFile: "/c.tif" }]
        compare(C.stripOrder(rows).map(function (r) { return r.imageFile }), ["/c.tif", "/a.tif", "/b.tif"])
    }

    function test_saveTargets_data() {
        return [
            { tag: "png replaces tif", path: "/d/x.tif", filter: 4, want: "/d/x.png" },
            { tag: "jpeg added", path: "/d/x", filter: 3, want: "/d/x.jpg" },
            { tag: "tiff8", path: "/d.v/x.jpg", filter: 1, want: "/d.v/x.tif" },
            { tag: "dot in folder only", path: "/d.v/x", filter: 2, want: "/d.v/x.tif" },
            { tag: "unknown index is tiff16", path: "/d/x", filter: 9, want: "/d/x.tif" }
        ]
    }
    function test_saveTargets(data) {
        compare(C.targetFileName(data.path, C.formatOfFilter(data.filter)), data.want)
    }
    function test_protectedTargets() {
        var rec = { imageFile: "/i/a.tif", imageWhiteFile: "/i/a_marker.tif", imageThumbFile: "/i/.nivo_thumb/a.jpg" }
        verify(C.isProtectedTarget("/i/a.tif", rec))
        verify(C.isProtectedTarget("/i/a_marker.tif", rec))
        verify(C.isProtectedTarget("/i/.nivo_thumb/a.jpg", rec))
        verify(!C.isProtectedTarget("/i/a.png", rec))
        verify(!C.isProtectedTarget("/i/b.tif", { imageFile: "/i/a.tif", imageWhiteFile: "" }))
    }

    // Colour channels: the composite only for the file of its own channel; a file joining a
    // channel leaves its other channels, and the file that held the channel loses it.
    function test_fluorBranch_data() {
        return [
            { tag: "own channel", c: 1, file: "/r.tif", image: "/r.tif", want: "1.1" },
            { tag: "channel holds another file", c: 1, file: "/x.tif", image: "/r.tif", want: "2" },
            { tag: "no channel", c: 0, file: "", image: "/r.tif", want: "2" },
            { tag: "no image", c: 2, file: "", image: "", want: "2" }
        ]
    }
    function test_fluorBranch(data) {
        compare(C.fluorBranch(data.c, data.file, data.image), data.want)
    }
    function test_channelChanges_data() {
        return [
            { tag: "empty channels", c: 1, file: "/a.tif", files: ["", "", "", ""], emptied: [], prev: "" },
            { tag: "moves from green to red", c: 1, file: "/a.tif", files: ["", "", "/a.tif", ""], emptied: [2], prev: "" },
            { tag: "replaces red", c: 1, file: "/a.tif", files: ["", "/b.tif", "", "/c.tif"], emptied: [], prev: "/b.tif" },
            { tag: "already red", c: 1, file: "/a.tif", files: ["", "/a.tif", "", ""], emptied: [], prev: "" },
            { tag: "no file", c: 3, file: "", files: ["", "", "", "/c.tif"], emptied: [], prev: "/c.tif" }
        ]
    }
    function test_channelChanges(data) {
        var r = C.channelChanges(data.c, data.file, data.files)
        compare(r.emptied, data.emptied)
        compare(r.previousFile, data.prev)
    }
    function test_channelWindow_data() {
        return [
            { tag: "no record", rec: {}, want: { low: 0, high: 65535 } },
            { tag: "0/0", rec: { imageFile: "/a.tif", grayLow: 0, grayHigh: 0 }, want: { low: 0, high: 65535 } },
            { tag: "stored", rec: { imageFile: "/a.tif", grayLow: 100, grayHigh: 9000 }, want: { low: 100, high: 9000 } }
        ]
    }
    function test_channelWindow(data) {
        compare(C.channelWindow(data.rec), data.want)
    }

    // Two captures of one series share a colour; the first series is "#58FAF4", the seventh
    // "#A65959", the eighth starts again.
    function test_groupColors() {
        var st = { map: {}, index: 0 }
        compare(C.groupColor(st, 0), "transparent")
        compare(C.groupColor(st, -2), "transparent")
        compare(C.groupColor(st, undefined), "transparent")
        var got = []
        for (var id = 1; id <= 8; ++id)
            got.push(C.groupColor(st, id))
        compare(got, ["#58FAF4", "#F8E0F1", "#D0F5A9", "#292A0A", "#240B3B", "#0B3B0B", "#A65959", "#58FAF4"])
        compare(C.groupColor(st, 3), "#D0F5A9")
        compare(C.groupColor(st, "2"), "#F8E0F1")
    }

    function test_stepIndex_data() {
        return [
            { tag: "right", active: 1, count: 3, delta: 1, want: 2 },
            { tag: "right at end", active: 2, count: 3, delta: 1, want: 2 },
            { tag: "left at start", active: 0, count: 3, delta: -1, want: 0 },
            { tag: "right from none", active: -1, count: 3, delta: 1, want: 0 },
            { tag: "left from none", active: -1, count: 3, delta: -1, want: -1 },
            { tag: "empty", active: -1, count: 0, delta: 1, want: -1 }
        ]
    }
    function test_stepIndex(data) {
        compare(C.stepIndex(data.active, data.count, data.delta), data.want)
    }

    function test_keptScrollPosition_data() {
        return [
            { tag: "middle stays middle", pos: 0.25, oldR: 0.5, newR: 0.25, want: 0.375 },
            { tag: "all visible before: centred", pos: 0, oldR: 1, newR: 0.5, want: 0.25 },
            { tag: "all visible after", pos: 0.3, oldR: 0.5, newR: 1, want: 0 },
            { tag: "right edge stays", pos: 0.5, oldR: 0.5, newR: 0.2, want: 0.8 }
        ]
    }
    function test_keptScrollPosition(data) {
        fuzzyCompare(C.keptPosition(data.pos, data.oldR, data.newR), data.want, 1e-9)
    }

    function test_droppedTiff() {
        compare(C.droppedTiff(["file:///a/x.png", "file:///a/y.TIF", "file:///a/z.tiff"]), "file:///a/y.TIF")
        compare(C.droppedTiff(["file:///a/x.png"]), "")
        compare(C.droppedTiff([]), "")
    }

    // A replaced marker goes only when the catalogue says nobody names it.
    function test_markerFileUnused_data() {
        return [
            { tag: "unused", old: "/i/m1.tif", now: "/i/m2.tif", refs: 0, want: true },
            { tag: "shared", old: "/i/m1.tif", now: "/i/m2.tif", refs: 1, want: false },
            { tag: "catalogue failed", old: "/i/m1.tif", now: "/i/m2.tif", refs: -1, want: false },
            { tag: "same file again", old: "/i/m1.tif", now: "/i/m1.tif", refs: 0, want: false },
            { tag: "no marker before", old: "", now: "/i/m2.tif", refs: 0, want: false }
        ]
    }
    function test_markerFileUnused(data) {
        compare(C.markerFileUnused(data.old, data.now, data.refs), data.want)
    }
}
