.pragma library

// Decisions of the live view's tools: the zoom box, the exposure-area frame and the aperture slider.

var zoomStep = 10
var apertureMin = 0
var apertureMax = 6

// The zoom typed into the zoom box ("250%", " 80 "), or null when the text is not a whole number.
function zoomFromText(text) {
    var s = String(text === undefined || text === null ? "" : text).replace(/%/g, "").trim()
    if (!/^[+-]?\d+$/.test(s))
        return null
    return parseInt(s, 10)
}

// The zoom after a press of zoom in (+1) or zoom out (-1).
function steppedZoom(zoom, direction) {
    return Number(zoom) + (direction > 0 ? zoomStep : -zoomStep)
}

// The exposure-area frame from the press point to the pointer: shown only while the pointer is
// right of and below the press point.
function exposureFrame(pressX, pressY, x, y) {
    var w = x - pressX
    var h = y - pressY
    if (w > 0 && h > 0)
        return { x: pressX, y: pressY, width: w, height: h, visible: true }
    return { x: pressX, y: pressY, width: 1, height: 1, visible: false }
}

// A valid slider position (0...6) for an aperture value, or null.
function apertureIndex(value) {
    var n = Number(value)
    if (value === null || value === undefined || value === "" || !isFinite(n) || Math.floor(n) !== n)
        return null
    return n >= apertureMin && n <= apertureMax ? n : null
}

// How an aperture reaches the controller exactly once: moving the slider sends it through the
// slider's signal; when the slider already stands there, it is sent directly.
function apertureRoute(sliderValue, index) {
    var i = apertureIndex(index)
    if (i === null)
        return "none"
    return Number(sliderValue) === i ? "direct" : "slider"
}

// The preview exposure box is shown while the preview runs in the plans with their own preview
// time (chemiluminescence and fluorescence).
function previewExposureVisible(previewOn, plan) {
    return !!previewOn && (plan === "chemi" || plan === "fluor")
}

// Where a preview exposure set in the box is kept: the settings key and the entry of the
// administrator settings map ({key, section, name}); null in the other plans.
function previewExposureStore(plan) {
    if (plan === "chemi")
        return { key: "chemi/previewExposureMs", section: "chemi", name: "previewExposureMs" }
    if (plan === "fluor")
        return { key: "common/fluorPreviewExposureMs", section: "", name: "fluorPreviewExposureMs" }
    return null
}

// Scroll position that puts the content fraction `middle` in the middle of a viewport of `view`
// pixels over `content` pixels, within the scroll range.
function scrollFor(middle, content, view) {
    var max = Math.max(0, content - view)
    var x = middle * content - view / 2
    return Math.max(0, Math.min(max, isFinite(x) ? x : 0))
}
