import QtQuick 2.15
import QtTest 1.15
import "qrc:/Controller/MarkerFlow.js" as Marker

TestCase {
    name: "MarkerFlow"

    // A capture service stand-in: `frames` lists the brightness each getMarkerImage() takes; a
    // frame passes a threshold when brighter, and any taken frame passes -1.
    function fakeService(frames, held) {
        return {
            frames: frames || [],
            held: held === undefined ? null : held,
            taken: 0,
            thresholds: [],
            getMarkerImage: function() {
                this.held = this.taken < this.frames.length ? this.frames[this.taken] : null
                ++this.taken
                return this.held !== null
            },
            hasMarkerImage: function(threshold) {
                this.thresholds.push(threshold)
                return this.held !== null && (threshold < 0 || this.held > threshold)
            }
        }
    }

    function test_darkCheck_data() {
        return [
            { tag: "off", on: "0", text: "100", want: { on: false, threshold: 100 } },
            { tag: "on", on: "1", text: "250", want: { on: true, threshold: 250 } },
            { tag: "bad threshold", on: "1", text: "dark", want: { on: true, threshold: 100 } },
            { tag: "number one", on: 1, text: "", want: { on: true, threshold: 100 } }
        ]
    }
    function test_darkCheck(data) {
        var c = Marker.darkCheck(data.on, data.text)
        compare(c.on, data.want.on)
        compare(c.threshold, data.want.threshold)
    }

    // Before a capture: chemi takes the preview's frame; without preview it needs a checked held
    // frame; fluor needs a held frame (any with the check off); gel plans need none.
    function test_beforeCapture_data() {
        var on = { on: true, threshold: 100 }, off = { on: false, threshold: 100 }
        return [
            { tag: "chemi preview bright", plan: "chemi", preview: true, check: on, frames: [500], want: "capture", taken: 1 },
            { tag: "chemi preview dark", plan: "chemi", preview: true, check: on, frames: [20], want: "markerError", taken: 1 },
            { tag: "chemi preview dark, check off", plan: "chemi", preview: true, check: off, frames: [20], want: "capture", taken: 1 },
            { tag: "chemi no preview, held bright, check on", plan: "chemi", preview: false, check: on, held: 500, want: "capture", taken: 0 },
            { tag: "chemi no preview, check off asks", plan: "chemi", preview: false, check: off, held: 500, want: "ask", taken: 0 },
            { tag: "chemi no preview, nothing held", plan: "chemi", preview: false, check: on, want: "ask", taken: 0 },
            { tag: "fluor held dark, check off", plan: "fluor", preview: true, check: off, held: 5, want: "capture", taken: 0 },
            { tag: "fluor held dark, check on", plan: "fluor", preview: true, check: on, held: 5, want: "ask", taken: 0 },
            { tag: "fluor nothing held", plan: "fluor", preview: true, check: off, want: "ask", taken: 0 },
            { tag: "rna", plan: "rna", preview: false, check: on, want: "capture", taken: 0 },
            { tag: "without marker answered", plan: "chemi", preview: false, check: on, without: true, want: "capture", taken: 0 }
        ]
    }
    function test_beforeCapture(data) {
        var service = fakeService(data.frames, data.held)
        var got = Marker.beforeCapture(data.plan, { withoutMarker: !!data.without, previewing: data.preview,
                                                     check: data.check }, service)
        compare(got, data.want)
        compare(service.taken, data.taken)
    }

    function test_beforeExcitation_data() {
        var on = { on: true, threshold: 100 }
        return [
            { tag: "white under preview", preview: true, white: true, frames: [300], want: "keep", taken: 1 },
            { tag: "too dark", preview: true, white: true, frames: [3], want: "markerError", taken: 1 },
            { tag: "no preview", preview: false, white: true, frames: [300], want: "none", taken: 0 },
            { tag: "white off", preview: true, white: false, frames: [300], want: "none", taken: 0 },
            { tag: "no frame yet, check off", preview: true, white: true, frames: [], check: { on: false, threshold: 100 }, want: "none", taken: 1 },
            { tag: "dark frame, check off", preview: true, white: true, frames: [3], check: { on: false, threshold: 100 }, want: "keep", taken: 1 }
        ]
    }
    function test_beforeExcitation(data) {
        var on = { on: true, threshold: 100 }
        var service = fakeService(data.frames)
        compare(Marker.beforeExcitation({ previewing: data.preview, whiteOn: data.white, check: data.check || on },
                                        service), data.want)
        compare(service.taken, data.taken)
    }

    // The confirmed white-image request run to its end: the actions in order.
    function run(previewAt, frames, check) {
        var service = fakeService(frames)
        var state = { previewing: false, attempt: 0, previewWaits: 0 }
        var actions = []
        for (var i = 0; i < 10; ++i) {
            state.previewing = i >= previewAt
            var step = Marker.whiteImageStep(state, service, check)
            actions.push(step.action)
            if (step.action === "save" || step.action === "fail")
                break
            state.attempt = step.attempt
            state.previewWaits = step.previewWaits
        }
        return actions.join(",")
    }
    function test_whiteImageSteps_data() {
        var on = { on: true, threshold: 100 }, off = { on: false, threshold: 100 }
        return [
            { tag: "preview running, first frame good", at: 0, frames: [400], check: on, want: "save" },
            { tag: "preview starts first", at: 1, frames: [400], check: on, want: "startPreview,save" },
            { tag: "two dark frames then good", at: 0, frames: [5, 5, 400], check: on, want: "retry,retry,save" },
            { tag: "three dark frames fail", at: 0, frames: [5, 5, 5, 400], check: on, want: "retry,retry,fail" },
            { tag: "dark passes with check off", at: 0, frames: [5], check: off, want: "save" },
            { tag: "no frame at all fails", at: 0, frames: [], check: off, want: "retry,retry,fail" },
            { tag: "preview never starts", at: 99, frames: [400], check: on, want: "startPreview,startPreview,startPreview,fail" }
        ]
    }
    function test_whiteImageSteps(data) {
        compare(run(data.at, data.frames, data.check), data.want)
    }

    function test_frameWait() {
        compare(Marker.frameWaitMs(999), 2298)
        compare(Marker.frameWaitMs(10), 320)
        compare(Marker.frameWaitMs(undefined), 300)
    }
}
