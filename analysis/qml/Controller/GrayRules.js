.pragma library

// Gray window and zoom input rules of the image page.

// The largest gray value of a picture of `bitDepth` bits.
function maxGray(bitDepth) {
    return bitDepth === 8 ? 255 : 65535
}

// A window {low, high} for a picture whose largest value is `newMax`, from a window chosen when
// it was `oldMax`: scaled with the bound, so switching between 8 and 16 bits keeps its shape
// instead of collapsing on the upper bound. The window is never empty.
function rescale(low, high, oldMax, newMax) {
    if (!(oldMax > 0) || !(newMax > 0))
        return { low: 0, high: newMax > 0 ? newMax : 65535 }
    var l = oldMax === newMax ? low : Math.round(low * newMax / oldMax)
    var h = oldMax === newMax ? high : Math.round(high * newMax / oldMax)
    l = Math.max(0, Math.min(newMax - 1, l))
    h = Math.max(l + 1, Math.min(newMax, h))
    return { low: l, high: h }
}

// The low or high value typed into a field: {ok, value}. Refused when it is not a whole number
// or would leave the window empty; clamped to the picture's range otherwise.
function acceptLow(text, high, max) {
    var v = wholeNumber(text)
    if (v === null)
        return { ok: false, value: 0 }
    v = Math.max(0, Math.min(max, v))
    return v < high ? { ok: true, value: v } : { ok: false, value: 0 }
}

function acceptHigh(text, low, max) {
    var v = wholeNumber(text)
    if (v === null)
        return { ok: false, value: 0 }
    v = Math.max(0, Math.min(max, v))
    return v > low ? { ok: true, value: v } : { ok: false, value: 0 }
}

function wholeNumber(text) {
    var t = String(text).trim()
    if (!/^[0-9]+$/.test(t))
        return null
    return parseInt(t, 10)
}

// The zoom typed into the zoom box ("150", "150%", "150 %"): the new zoom, or null when the
// text is not a number (the box then shows the current zoom again). Clamped to [min, max].
function parseZoom(text, min, max) {
    var t = String(text).trim().replace(/\s*%$/, "")
    if (!/^[0-9]+(\.[0-9]+)?$/.test(t))
        return null
    return Math.max(min, Math.min(max, Math.round(parseFloat(t))))
}

// The next step of the zoom buttons: up or down through a fixed ladder.
var zoomSteps = [10, 25, 50, 75, 100, 150, 200, 300, 400, 600, 800]
function stepZoom(zoom, up) {
    if (up) {
        for (var i = 0; i < zoomSteps.length; ++i)
            if (zoomSteps[i] > zoom)
                return zoomSteps[i]
        return zoomSteps[zoomSteps.length - 1]
    }
    for (var j = zoomSteps.length - 1; j >= 0; --j)
        if (zoomSteps[j] < zoom)
            return zoomSteps[j]
    return zoomSteps[0]
}

// The window a picture opens with: {low, high, auto}. The window of the command line wins (and
// puts the automatic window aside); else with the automatic window on, the current window scaled
// to the picture's range until the computed one arrives; else the current window scaled.
// params: the open parameters ({grayLow, grayHigh} when given); current: {low, high, max}.
function openWindow(params, auto, current, max) {
    var given = params && (params.grayLow !== undefined || params.grayHigh !== undefined)
    if (given) {
        var w = rescale(params.grayLow !== undefined ? params.grayLow : 0,
                        params.grayHigh !== undefined ? params.grayHigh : max, max, max)
        return { low: w.low, high: w.high, auto: false }
    }
    var r = rescale(current.low, current.high, current.max, max)
    return { low: r.low, high: r.high, auto: auto }
}
