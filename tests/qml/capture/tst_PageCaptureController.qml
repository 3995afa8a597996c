import QtQuick 2.15
import QtTest 1.15
import "qrc:/Controller/PageCaptureController.js" as Controller

TestCase {
    name: "PageCaptureController"

    readonly property var admin: ({
        chemi: { light: 1, filter: 0, aperture: 6, binning: 3, exposureMs: 5000 },
        rna: { light: 4, filter: 3, aperture: 6, binning: 1, exposureMs: 50 },
        protein: { light: 2, filter: 7, aperture: 0, binning: 9, exposureMs: 1 },
        green: { light: 6, filter: 2, aperture: 6, binning: 3, exposureMs: 10 },
        red: { light: 99, filter: "x", aperture: -1, binning: 0, exposureMs: 0 }
    })

    function test_lightNames_data() {
        return [
            { tag: "none", index: 0, name: "" },
            { tag: "white up", index: 1, name: "white_up" },
            { tag: "unused index 2", index: 2, name: "" },
            { tag: "white down", index: 3, name: "white_down" },
            { tag: "uv plate", index: 4, name: "uv_penetrate" },
            { tag: "blue", index: 7, name: "blue" },
            { tag: "unknown", index: 42, name: "" },
            { tag: "not a number", index: NaN, name: "" }
        ]
    }
    function test_lightNames(data) {
        compare(Controller.lightNameFromIndex(data.index), data.name)
    }

    // Plan settings: binning is one more than the stored index; out-of-range values are left out.
    function test_planSettings_data() {
        return [
            { tag: "chemi", plan: "chemi", fluor: "", want: { light: "white_up", filter: 0, aperture: 6, binning: 4, exposureMs: 5000 } },
            { tag: "rna", plan: "rna", fluor: "", want: { light: "uv_penetrate", filter: 3, aperture: 6, binning: 2, exposureMs: 50 } },
            { tag: "protein out of range", plan: "protein", fluor: "", want: { light: "", filter: null, aperture: 0, binning: 1, exposureMs: 1 } },
            { tag: "fluor green", plan: "fluor", fluor: "green", want: { light: "green", filter: 2, aperture: 6, binning: 4, exposureMs: 10 } },
            { tag: "fluor unknown light uses red", plan: "fluor", fluor: "violet", want: { light: "", filter: null, aperture: null, binning: 1, exposureMs: 1000 } },
            { tag: "plan missing", plan: "chemi", fluor: "", admin: {}, want: { light: "", filter: null, aperture: null, binning: 1, exposureMs: 1000 } },
            { tag: "fluor reflected uv defaults", plan: "fluor", fluor: "uv_reflex2", want: { light: "uv_reflex2", filter: 1, aperture: 6, binning: 4, exposureMs: 10 } },
            { tag: "fluor reflected uv kept in memory", plan: "fluor", fluor: "uv_reflex1",
              uv: { uv_reflex1: { filter: 3, aperture: 2, binning: 1, exposureMs: 250 } },
              want: { light: "uv_reflex1", filter: 3, aperture: 2, binning: 2, exposureMs: 250 } },
            { tag: "reflected uv outside fluor", plan: "chemi", fluor: "uv_reflex1", want: { light: "white_up", filter: 0 } }
        ]
    }
    function test_planSettings(data) {
        var s = Controller.planSettings(data.plan, data.admin || admin, data.fluor, 5, data.uv)
        for (var key in data.want)
            compare(s[key], data.want[key], key)
    }

    // The first plan application after start never switches a UV light on.
    function test_planLight_data() {
        return [
            { tag: "uv at start", light: "uv_penetrate", first: true, closeAll: true, on: "" },
            { tag: "uv chosen later", light: "uv_penetrate", first: false, closeAll: false, on: "uv_penetrate" },
            { tag: "reflected uv at start", light: "uv_reflex2", first: true, closeAll: true, on: "" },
            { tag: "white at start", light: "white_up", first: true, closeAll: false, on: "white_up" },
            { tag: "no light", light: "", first: false, closeAll: true, on: "" }
        ]
    }
    function test_planLight(data) {
        var step = Controller.planLightStep({ light: data.light }, data.first)
        compare(step.closeAll, data.closeAll)
        compare(step.light, data.on)
    }

    function test_aperture_data() {
        return [
            { tag: "first sends even when equal", aperture: 0, current: 0, first: true, want: 0 },
            { tag: "equal later not sent", aperture: 6, current: 6, first: false, want: null },
            { tag: "different later sent", aperture: 3, current: 6, first: false, want: 3 },
            { tag: "invalid never sent", aperture: null, current: 6, first: true, want: null }
        ]
    }
    function test_aperture(data) {
        compare(Controller.apertureToSend({ aperture: data.aperture }, data.current, data.first), data.want)
    }

    function test_doorLights_data() {
        return [
            { tag: "uv plate", light: "uv_penetrate", off: true },
            { tag: "blue plate", light: "blue_penetrate", off: true },
            { tag: "uv reflex 254", light: "uv_reflex1", off: true },
            { tag: "uv reflex 365", light: "uv_reflex2", off: true },
            { tag: "gel cutting stays", light: "uv_penetrate_force", off: false },
            { tag: "white stays", light: "white_up", off: false }
        ]
    }
    function test_doorLights(data) {
        compare(Controller.isDoorLight(data.light), data.off)
    }

    // Both capture calls answer in one sense: accepted.
    function test_captureAccepted_data() {
        return [
            { tag: "single refused", kind: "single", result: true, want: false },
            { tag: "single taken", kind: "single", result: false, want: true },
            { tag: "series taken", kind: "multi", result: true, want: true },
            { tag: "series refused", kind: "multi", result: false, want: false }
        ]
    }
    function test_captureAccepted(data) {
        compare(Controller.captureAccepted(data.kind, data.result), data.want)
    }

    function test_captureBlocker_data() {
        var ok = { cameraReady: true, capturing: false, hardwareAdjusting: false, imagePathUsable: true, exposureMs: 10 }
        function with_(key, value) { var s = JSON.parse(JSON.stringify(ok)); s[key] = value; return s }
        return [
            { tag: "ready", state: ok, want: "" },
            { tag: "no camera", state: with_("cameraReady", false), want: "camera" },
            { tag: "running", state: with_("capturing", true), want: "busy" },
            { tag: "filter or aperture moving", state: with_("hardwareAdjusting", true), want: "hardware" },
            { tag: "no image folder", state: with_("imagePathUsable", false), want: "folder" },
            { tag: "zero exposure", state: with_("exposureMs", 0), want: "exposure" }
        ]
    }
    function test_captureBlocker(data) {
        compare(Controller.captureBlocker(data.state), data.want)
    }

    // Finished 5, Aborted 6, Exposure 3: every end switches a UV light off.
    function test_captureStates_data() {
        return [
            { tag: "aborted under uv", state: 6, done: 0, count: 1, light: "uv_penetrate", on: true,
              want: { end: true, lightsOff: true, openImage: false, restartPreview: false } },
            { tag: "aborted under white", state: 6, done: 0, count: 1, light: "white_up", on: true,
              want: { end: true, lightsOff: false, openImage: false, restartPreview: false } },
            { tag: "last frame under uv", state: 5, done: 1, count: 1, light: "uv_penetrate", on: true,
              want: { end: true, lightsOff: true, openImage: true, restartPreview: true } },
            { tag: "middle frame of series", state: 5, done: 1, count: 3, light: "uv_penetrate", on: true,
              want: { end: false, lightsOff: false, openImage: true, restartPreview: false } },
            { tag: "exposure", state: 3, done: 0, count: 1, light: "uv_penetrate", on: true,
              want: { end: false, lightsOff: false, openImage: false, restartPreview: false } }
        ]
    }
    function test_captureStates(data) {
        var actions = Controller.captureStateActions(data.state, data.done, data.count, data.light, data.on)
        for (var key in data.want)
            compare(actions[key], data.want[key], key)
    }

    function test_previewAfterPlan_data() {
        return [
            { tag: "gel plan starts it", plan: "rna", on: false, want: true },
            { tag: "gel plan keeps it", plan: "protein", on: true, want: true },
            { tag: "chemi starts a stopped preview", plan: "chemi", on: false, want: true },
            { tag: "chemi stops a running preview", plan: "chemi", on: true, want: false },
            { tag: "fluor stops a running preview", plan: "fluor", on: true, want: false }
        ]
    }
    function test_previewAfterPlan(data) {
        compare(Controller.previewAfterPlan(data.plan, data.on), data.want)
    }

    function test_previewExposure_data() {
        return [
            { tag: "chemi own time", plan: "chemi", admin: { chemi: { previewExposureMs: 30 } }, ms: 5000, want: 30 },
            { tag: "chemi missing", plan: "chemi", admin: {}, ms: 5000, want: 10 },
            { tag: "fluor own time", plan: "fluor", admin: { fluorPreviewExposureMs: 80 }, ms: 10, want: 80 },
            { tag: "gel uses exposure", plan: "rna", admin: {}, ms: 50, want: 50 },
            { tag: "long gel exposure clamped", plan: "protein", admin: {}, ms: 60000, want: 999 },
            { tag: "zero", plan: "rna", admin: {}, ms: 0, want: 10 }
        ]
    }
    function test_previewExposure(data) {
        compare(Controller.previewExposureMs(data.plan, data.admin, data.ms), data.want)
    }

    function test_progressText() {
        compare(Controller.progressText(1, 3, 40), { frames: "2/3", percent: "40%" })
        compare(Controller.progressText(0, 1, -1), { frames: "", percent: "" })
    }

    // Where a user's exposure or binning is stored: the plan's map, the excitation light's in the
    // fluorescence plan, nowhere for the in-memory reflected UV maps.
    function test_settingsKey_data() {
        return [
            { tag: "chemi", plan: "chemi", light: "red", key: "chemi" },
            { tag: "rna", plan: "rna", light: "", key: "rna" },
            { tag: "fluor green", plan: "fluor", light: "green", key: "green" },
            { tag: "fluor reflected uv", plan: "fluor", light: "uv_reflex1", key: "" },
            { tag: "unknown plan", plan: "gel", light: "", key: "" }
        ]
    }
    function test_settingsKey(data) {
        compare(Controller.settingsKey(data.plan, data.light), data.key)
    }

    // A lost light reply leaves unknown the light a panel shows on, else the one the controller
    // still believes on.
    function test_uncertainLight_data() {
        return [
            { tag: "switch-on lost", panel: "uv_penetrate", fluor: "", mcu: "white_up", on: false, want: "uv_penetrate" },
            { tag: "fluorescence panel", panel: "", fluor: "green", mcu: "green", on: true, want: "green" },
            { tag: "switch-off lost, board had it on", panel: "", fluor: "", mcu: "white_down", on: true, want: "white_down" },
            { tag: "dark asked, dark known", panel: "", fluor: "", mcu: "white_up", on: false, want: "" }
        ]
    }
    function test_uncertainLight(data) {
        compare(Controller.uncertainLight(data.panel, data.fluor, data.mcu, data.on), data.want)
        verify(Controller.isLostLightReply("no reply from the controller"))
        verify(!Controller.isLostLightReply("the controller is not connected"))
    }
}
