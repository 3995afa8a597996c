.pragma library
// Multi-frame captures: the dialog's stored parameters read back with defaults, the checks
// before a series starts, the frames the camera will expose and what the page adds to a request.

var types = ["gray", "graytime_list", "time", "time_list"]

function wholeNumber(value) {
    var n = Number(value)
    return typeof value !== "boolean" && value !== "" && value !== null && isFinite(n) && Math.floor(n) === n ? n : NaN
}

function countIn(value, low, high, fallback) {
    var n = wholeNumber(value)
    return n >= low && n <= high ? n : fallback
}

function positiveMs(value, fallback) {
    var n = wholeNumber(value)
    return n > 0 ? n : fallback
}

// Keeps the positive whole numbers of a list; anything else gives an empty list.
function msList(value) {
    var out = []
    if (!Array.isArray(value))
        return out
    for (var i = 0; i < value.length; ++i) {
        var n = wholeNumber(value[i])
        if (n > 0)
            out.push(n)
    }
    return out
}

function defaults() {
    return {
        multiType: "gray",
        grayAccumulate_frameCount: 2,
        timeAccumulate_frameCount: 1,
        timeAccumulate_exposureMs: 1000,
        timeSequenceExposureMs: 1000,
        timeSequenceExposureMsList: [],
        timeCumulativeSequenceMs: 10000,
        timeCumulativeSequenceMsList: []
    }
}

// The option "multi_capture_params" read back: malformed text, unknown types and values out of
// range give the defaults of the fields concerned.
function parseParams(text) {
    var stored = {}
    try {
        stored = JSON.parse(text)
    } catch (e) {
        stored = {}
    }
    if (stored === null || typeof stored !== "object" || Array.isArray(stored))
        stored = {}
    var d = defaults()
    return {
        multiType: types.indexOf(stored.multiType) >= 0 ? stored.multiType : d.multiType,
        grayAccumulate_frameCount: countIn(stored.grayAccumulate_frameCount, 2, 99, d.grayAccumulate_frameCount),
        timeAccumulate_frameCount: countIn(stored.timeAccumulate_frameCount, 1, 99, d.timeAccumulate_frameCount),
        timeAccumulate_exposureMs: positiveMs(stored.timeAccumulate_exposureMs, d.timeAccumulate_exposureMs),
        timeSequenceExposureMs: positiveMs(stored.timeSequenceExposureMs, d.timeSequenceExposureMs),
        timeSequenceExposureMsList: msList(stored.timeSequenceExposureMsList),
        timeCumulativeSequenceMs: positiveMs(stored.timeCumulativeSequenceMs, d.timeCumulativeSequenceMs),
        timeCumulativeSequenceMsList: msList(stored.timeCumulativeSequenceMsList)
    }
}

// Why a series may not start ("" when it may): "emptyList", "notAscending" (the summed
// sequence's totals must rise strictly), "exposure" (no exposure for the repeated frames).
function validate(params, exposureMs) {
    if (params.multiType === "time_list")
        return params.timeSequenceExposureMsList.length > 0 ? "" : "emptyList"
    if (params.multiType === "graytime_list") {
        var list = params.timeCumulativeSequenceMsList
        if (list.length === 0)
            return "emptyList"
        for (var i = 1; i < list.length; ++i)
            if (!(list[i] > list[i - 1]))
                return "notAscending"
        return ""
    }
    return exposureMs > 0 ? "" : "exposure"
}

// Exposure of each frame in ms, as the camera will take them. A summed sequence exposes the
// differences between its totals.
function frames(params, exposureMs) {
    var out = []
    var i
    if (params.multiType === "gray") {
        for (i = 0; i < params.grayAccumulate_frameCount; ++i)
            out.push(exposureMs)
    } else if (params.multiType === "time") {
        // The first frame and one more per count, each longer by the interval.
        for (i = 0; i <= params.timeAccumulate_frameCount; ++i)
            out.push(exposureMs + i * params.timeAccumulate_exposureMs)
    } else if (params.multiType === "time_list") {
        out = params.timeSequenceExposureMsList.slice()
    } else if (params.multiType === "graytime_list") {
        var list = params.timeCumulativeSequenceMsList
        for (i = 0; i < list.length; ++i)
            out.push(i === 0 ? list[0] : list[i] - list[i - 1])
    }
    return out
}

function totalMs(frameList) {
    var sum = 0
    for (var i = 0; i < frameList.length; ++i)
        sum += frameList[i]
    return sum
}

// Lights under which the camera takes single frames only (fast readout).
function seriesAllowed(lightType, lightOn) {
    if (!lightOn)
        return true
    return ["white_down", "uv_penetrate", "uv_penetrate_force", "blue_penetrate", "red", "green", "blue",
            "uv_reflex1", "uv_reflex2"].indexOf(lightType) < 0
}

// The request handed to the capture service: the dialog's parameters and the page's own.
function request(params, page) {
    var out = {}
    for (var key in params)
        out[key] = params[key]
    out.sampleName = page.sampleName
    out.exposureMs = page.exposureMs
    out.binning = page.binning
    out.grayAccumulateAddExposure = !!page.grayAccumulateAddExposure
    out.removeFluorCircle = !!page.removeFluorCircle
    out.openedLightType = page.lightType
    out.isLightOpened = page.lightOn
    return out
}
