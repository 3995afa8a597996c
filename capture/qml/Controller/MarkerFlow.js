.pragma library
// The marker (white-light reference) frame of the capture page: when a capture takes or needs
// one, and the steps of the white-image request from the image page. `service` is the capture
// service or a stand-in with getMarkerImage() and hasMarkerImage(threshold).

var maxWhiteAttempts = 3
var maxPreviewWaits = 3

// The darkness check of the options: { on, threshold }. A threshold that is not a number falls
// back to 100.
function darkCheck(isCheckMarkerDark, thresholdText) {
    var threshold = parseInt(thresholdText, 10)
    return { on: String(isCheckMarkerDark) === "1", threshold: isFinite(threshold) ? threshold : 100 }
}

// Whether the held frame passes: the darkness check when on, else any held frame.
function markerPasses(service, check) {
    return service.hasMarkerImage(check.on ? check.threshold : -1)
}

// What a capture does about its marker before it starts: "capture", "ask" (the preview is off
// and no usable marker is held: capture without one or start the preview) or "markerError" (the
// frame just taken is too dark). Takes the frame from the running preview in the
// chemiluminescence plan.
function beforeCapture(plan, state, service) {
    if (state.withoutMarker)
        return "capture"
    if (plan === "chemi") {
        if (state.previewing) {
            service.getMarkerImage()
            if (state.check.on && !service.hasMarkerImage(state.check.threshold))
                return "markerError"
            return "capture"
        }
        return state.check.on && service.hasMarkerImage(state.check.threshold) ? "capture" : "ask"
    }
    if (plan === "fluor")
        return markerPasses(service, state.check) ? "capture" : "ask"
    return "capture"
}

// Before an excitation light replaces reflected white light under a running preview, the white
// frame is kept as the marker: "keep" (taken and usable), "markerError" (too dark) or "none"
// (no preview under white light, or no frame yet with the darkness check off).
function beforeExcitation(state, service) {
    if (!(state.previewing && state.whiteOn))
        return "none"
    service.getMarkerImage()
    if (state.check.on)
        return service.hasMarkerImage(state.check.threshold) ? "keep" : "markerError"
    return service.hasMarkerImage(-1) ? "keep" : "none"
}

// One step of the confirmed white-image request: { action, attempt, previewWaits } with action
// "startPreview" (switch it on and come back), "retry", "save" or "fail" (too many tries).
function whiteImageStep(state, service, check) {
    if (!state.previewing) {
        if (state.previewWaits >= maxPreviewWaits)
            return { action: "fail", attempt: state.attempt, previewWaits: state.previewWaits }
        return { action: "startPreview", attempt: state.attempt, previewWaits: state.previewWaits + 1 }
    }
    service.getMarkerImage()
    if (markerPasses(service, check))
        return { action: "save", attempt: state.attempt + 1, previewWaits: state.previewWaits }
    var attempt = state.attempt + 1
    return { action: attempt >= maxWhiteAttempts ? "fail" : "retry", attempt: attempt, previewWaits: state.previewWaits }
}

// How long to wait for a fresh preview frame: two preview exposures and a margin.
function frameWaitMs(previewExposureMs) {
    var ms = Number(previewExposureMs)
    return 2 * (ms > 0 ? ms : 0) + 300
}
