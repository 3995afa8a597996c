import QtQuick 2.15
import QtTest 1.15
import "../../../analysis/qml/Controller/ChartRules.js" as ChartRules

// Geometry of the lane profile and the standard curve charts.
TestCase {
    name: "AnalysisCharts"

    function test_profilePoints_data() {
        return [
            { tag: "peak at the top", values: [0, 5, 10], max: 10, w: 100, h: 50,
              want: [{ x: 0, y: 50 }, { x: 50, y: 25 }, { x: 100, y: 0 }] },
            { tag: "flat zero profile on the bottom", values: [0, 0], max: 0, w: 10, h: 8,
              want: [{ x: 0, y: 8 }, { x: 10, y: 8 }] },
            { tag: "one row", values: [3], max: 3, w: 10, h: 8, want: [{ x: 0, y: 0 }] }
        ]
    }
    function test_profilePoints(data) {
        compare(ChartRules.profilePoints(data.values, data.max, data.w, data.h), data.want)
    }

    function test_bandSpan_data() {
        return [
            { tag: "inside the lane", band: { top: 110, bottom: 120, peak: 115 }, first: 100, count: 101, w: 200,
              want: { x0: 20, x1: 40, peak: 30 } },
            { tag: "no peak", band: { top: 100, bottom: 101, peak: -1 }, first: 100, count: 11, w: 10,
              want: { x0: 0, x1: 1, peak: -1 } }
        ]
    }
    function test_bandSpan(data) {
        compare(ChartRules.bandSpan(data.band, data.first, data.count, data.w), data.want)
    }

    function test_curve() {
        var curve = [{ row: 100, weight: 10000 }, { row: 300, weight: 100 }]
        var f = ChartRules.curveFrame(curve, [{ row: 100, weight: 10000 }], [{ row: 200, weight: 1000 }, { row: 250, weight: 0 }])
        compare(f, { rowMin: 100, rowMax: 300, logMin: 2, logMax: 4 })
        // Heaviest at the top left, lightest at the bottom right, a decade halfway.
        compare(ChartRules.curvePoint({ row: 100, weight: 10000 }, f, 200, 100), { x: 0, y: 0 })
        compare(ChartRules.curvePoint({ row: 300, weight: 100 }, f, 200, 100), { x: 200, y: 100 })
        compare(ChartRules.curvePoint({ row: 200, weight: 1000 }, f, 200, 100), { x: 100, y: 50 })
        // Nothing to show, or one point only: no frame, or a widened one.
        compare(ChartRules.curveFrame([], [], []), null)
        compare(ChartRules.curveFrame([{ row: 5, weight: 10 }], [], []), { rowMin: 4, rowMax: 6, logMin: 0.5, logMax: 1.5 })
    }

    // Markers at rows 100 and 300: the curve outside them is extrapolated and leaves the frame.
    function test_curveParts_data() {
        var curve = [{ row: 40, weight: 90000 }, { row: 100, weight: 10000 }, { row: 200, weight: 1000 },
                     { row: 300, weight: 100 }, { row: 400, weight: 0.001 }]
        var markers = [{ row: 300, weight: 100 }, { row: 100, weight: 10000 }]
        return [
            { tag: "cut at the outer markers", curve: curve, markers: markers,
              want: { before: [curve[0], curve[1]], measured: [curve[1], curve[2], curve[3]], after: [curve[3], curve[4]] } },
            { tag: "no markers: all measured", curve: curve, markers: [],
              want: { before: [], measured: curve, after: [] } },
            { tag: "no curve", curve: [], markers: markers, want: { before: [], measured: [], after: [] } }
        ]
    }
    function test_curveParts(data) {
        compare(ChartRules.curveParts(data.curve, data.markers), data.want)
    }
    function test_frameLeavesTheExtrapolatedDiveOut() {
        var curve = [{ row: 100, weight: 10000 }, { row: 300, weight: 100 }, { row: 400, weight: 0.001 }]
        var markers = [{ row: 100, weight: 10000 }, { row: 300, weight: 100 }]
        var parts = ChartRules.curveParts(curve, markers)
        compare(ChartRules.curveFrame(parts.measured, markers, []), { rowMin: 100, rowMax: 300, logMin: 2, logMax: 4 })
    }
}
