.pragma library
// Decisions of the capture page: plan tables, the lights a plan or an event switches, the
// parameters of a capture and what follows each capture state. No QML objects are touched here.

var planNames = ["chemi", "rna", "protein", "fluor"]

// Lights whose radiation must never stay on unattended.
var uvLights = ["uv_penetrate", "uv_penetrate_force", "uv_reflex1", "uv_reflex2"]
// Lights an opened door switches off. The full-power transilluminators of gel cutting stay as the
// user set them.
var doorLights = ["uv_penetrate", "blue_penetrate", "uv_reflex1", "uv_reflex2"]
function planName(index) {
    return planNames[index] || "chemi"
}

// Light index of the administrator settings to the controller's light name; "" means all off
// (index 0, the unused index 2 and anything unknown).
function lightNameFromIndex(index) {
    var names = { 1: "white_up", 3: "white_down", 4: "uv_penetrate", 5: "red", 6: "green", 7: "blue" }
    return names[index] || ""
}

function isUvLight(name) {
    return uvLights.indexOf(name) >= 0
}

function isDoorLight(name) {
    return doorLights.indexOf(name) >= 0
}

function isFluorescenceLight(name) {
    return name === "red" || name === "green" || name === "blue"
}

// The administrator map a user's exposure or binning is stored in; "" for lights kept only in
// memory.
function settingsKey(plan, fluorLight) {
    if (plan === "fluor")
        return isFluorescenceLight(fluorLight) ? fluorLight : ""
    return planNames.indexOf(plan) >= 0 ? plan : ""
}

function isUvReflexLight(name) {
    return name === "uv_reflex1" || name === "uv_reflex2"
}

// Settings of the fluorescence plan under a reflected UV light: filter 1, aperture 6, binning
// index 3 (4x4), 10 ms.
function uvReflexDefaults(light) {
    return { light: light, filter: 1, aperture: 6, binning: 3, exposureMs: 10 }
}

function isTransmittedLight(name) {
    return name === "uv_penetrate" || name === "uv_penetrate_force" || name === "blue_penetrate"
}

function wholeNumber(value) {
    var n = Number(value)
    return isFinite(n) && Math.floor(n) === n ? n : NaN
}

// The settings of `plan` from the administrator map, checked: a value out of range is left out
// (null), so the hardware keeps what it has. `fluorLight` picks the fluorescence map.
// In the fluorescence plan a reflected UV light takes its settings from `uvReflexParams` (the
// page's maps, kept in memory only), else from uvReflexDefaults.
function planSettings(plan, adminParams, fluorLight, wheelSize, uvReflexParams) {
    var uvReflex = plan === "fluor" && isUvReflexLight(fluorLight)
    var key = plan === "fluor" ? (["red", "green", "blue"].indexOf(fluorLight) >= 0 ? fluorLight : "red") : plan
    var source = uvReflex ? ((uvReflexParams && uvReflexParams[fluorLight]) || uvReflexDefaults(fluorLight))
                          : (adminParams && adminParams[key]) || {}
    var filter = wholeNumber(source.filter)
    var binningIndex = wholeNumber(source.binning)
    var aperture = wholeNumber(source.aperture)
    var exposureMs = wholeNumber(source.exposureMs)
    return {
        plan: plan,
        light: uvReflex ? fluorLight : lightNameFromIndex(wholeNumber(source.light)),
        filter: filter >= 0 && filter < (wheelSize || 5) ? filter : null,
        aperture: aperture >= 0 && aperture <= 6 ? aperture : null,
        binning: binningIndex >= 0 && binningIndex <= 3 ? binningIndex + 1 : 1,
        exposureMs: exposureMs > 0 ? exposureMs : 1000
    }
}

// What applying a plan does with the lights: { closeAll, light }. The first application after
// start never switches a UV light on by itself.
function planLightStep(settings, firstApplication) {
    if (settings.light === "")
        return { closeAll: true, light: "" }
    if (firstApplication && isUvLight(settings.light))
        return { closeAll: true, light: "" }
    return { closeAll: false, light: settings.light }
}

// Whether the aperture must be sent: always at the first application, else when it differs.
function apertureToSend(settings, current, firstApplication) {
    if (settings.aperture === null)
        return null
    return firstApplication || settings.aperture !== current ? settings.aperture : null
}

// Exposure of the preview frames: the plan's own preview time in chemi and fluor (their captures
// last seconds to minutes), the capture exposure in the gel plans; always 1..999 ms.
function previewExposureMs(plan, adminParams, exposureMs) {
    var ms = exposureMs
    if (plan === "chemi")
        ms = adminParams && adminParams.chemi ? Number(adminParams.chemi.previewExposureMs) : NaN
    else if (plan === "fluor")
        ms = adminParams ? Number(adminParams.fluorPreviewExposureMs) : NaN
    if (!(ms > 0))
        ms = 10
    return Math.max(1, Math.min(999, Math.round(ms)))
}

// Preview switch after a plan change: on for the gel plans; chemi and fluor start it when it is
// off and stop it when it runs (their preview exposure differs from the running one).
function previewAfterPlan(plan, previewOn) {
    if (plan === "rna" || plan === "protein")
        return true
    return !previewOn
}

// Parameters of a single capture.
function singleCaptureParams(sampleName, binning, exposureMs, lightType, lightOn) {
    return {
        sampleName: sampleName,
        binning: binning,
        exposureMs: exposureMs,
        openedLightType: lightType,
        isLightOpened: lightOn,
        grayAccumulate: false,
        removeFluorCircle: false
    }
}

// Why a capture may not start now ("" when it may).
function captureBlocker(state) {
    if (!state.cameraReady)
        return "camera"
    if (state.capturing)
        return "busy"
    if (state.hardwareAdjusting)
        return "hardware"
    if (!state.imagePathUsable)
        return "folder"
    if (!(state.exposureMs > 0))
        return "exposure"
    return ""
}

// The service answers a single capture with true when refused and a series with true when
// accepted; the page speaks of accepted only.
function captureAccepted(kind, result) {
    return kind === "multi" ? result === true : result === false
}

// What the page does on a capture state: { end, lightsOff, openImage, message }.
// States: 5 Finished, 6 Aborted. The end of a capture (last frame, abort, refusal) always switches
// UV lights off and clears the remembered preview restart.
function captureStateActions(state, capturedCount, captureCount, lightType, lightOn) {
    var uvOn = lightOn && isUvLight(lightType)
    if (state === 6)
        return { end: true, lightsOff: uvOn, openImage: false, restartPreview: false }
    if (state === 5) {
        var last = capturedCount >= captureCount
        return { end: last, lightsOff: last && uvOn, openImage: true, restartPreview: last }
    }
    return { end: false, lightsOff: false, openImage: false, restartPreview: false }
}

// Camera states (WzCameraState): Connecting 0 ... see the page. A lost camera switches every
// light off and stops the preview switch silently.
function cameraLost(state, disconnected, notFound) {
    return state === disconnected || state === notFound
}

// Progress text of a running exposure.
function progressText(captureIndex, captureCount, percent) {
    var frames = captureCount > 1 ? (captureIndex + 1) + "/" + captureCount : ""
    return { frames: frames, percent: percent < 0 ? "" : percent + "%" }
}

// The controller's report of a light switch it did not answer.
function isLostLightReply(errorMsg) {
    return errorMsg === "no reply from the controller"
}

// The light a lost reply leaves unknown: the one a panel shows on (the user's or the plan's last
// choice), else the one the controller still believes on (an unanswered switch-off); "" when the
// board was last known dark and dark was asked for.
function uncertainLight(panelLight, fluorescenceLight, controllerLight, controllerOn) {
    if (panelLight)
        return panelLight
    if (fluorescenceLight)
        return fluorescenceLight
    return controllerOn && controllerLight ? controllerLight : ""
}
