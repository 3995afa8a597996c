import QtQuick 2.15
import WzControls 1.0
import "../Controller/PageCaptureController.js" as Controller

// The capture plan box and the application of a plan: lights, binning, exposure and preview at
// once, then the filter wheel and the aperture on a stepped timer (hardwareAdjusting meanwhile).
// The first application follows init() by 1.5 s; it never switches a UV light on and always
// sends the aperture.
WzComboBox {
    id: root
    model: [qsTr("化学发光"), qsTr("核酸胶"), qsTr("蛋白胶"), qsTr("荧光")]

    // The capture page, whose controls and services a plan sets: adminParams, planSettings,
    // latestLightTypeForFluor, uvReflexParams, wheelSize, isPreviewing, timeScale, mcu, captureService,
    // exposureTime, comboBinning, switchPreview, fluorescence, switchLight(), switchLightsOff(),
    // enablePreview().
    property var page: null
    property bool firstPlanApplied: false
    property bool hardwareAdjusting: false

    function init() { firstPlanTimer.start() }

    // Applies the plan chosen in the combo box: lights, binning, exposure, preview, then the
    // filter wheel and aperture on a timer.
    // Options: noSwitchLight (the plan follows a light just switched on: it neither switches a light
    // nor lets a preview it stops switch one off), noClearMarker (a marker
    // taken for this change stays).
    function applyPlan(options) {
        var opts = options || {}
        var plan = Controller.planName(currentIndex)
        var settings = Controller.planSettings(plan, page.adminParams, page.latestLightTypeForFluor, page.wheelSize,
                                                  page.uvReflexParams)
        var first = !firstPlanApplied
        page.planSettings = settings
        var step = Controller.planLightStep(settings, first)
        if (!opts.noSwitchLight) {
            if (step.closeAll)
                page.switchLightsOff()
            else
                page.switchLight(step.light, true)
        }
        page.exposureTime.exposureMs = settings.exposureMs
        page.comboBinning.currentIndex = settings.binning - 1
        page.captureService.setCameraParam("Binning", settings.binning)
        var previewOn = Controller.previewAfterPlan(plan, page.switchPreview.checked)
        if (previewOn !== page.switchPreview.checked) {
            page.switchPreview.checked = previewOn
            page.enablePreview(previewOn, !!opts.noSwitchLight)
        } else if (page.isPreviewing) {
            page.captureService.previewExposureMs = Controller.previewExposureMs(plan, page.adminParams, settings.exposureMs)
            page.captureService.resetPreview()
        }
        hardwareAdjusting = true
        adjustHardwareTimer.settings = settings
        adjustHardwareTimer.aperture = Controller.apertureToSend(settings, page.mcu.aperture, first)
        adjustHardwareTimer.step = 0
        adjustHardwareTimer.interval = 500 * page.timeScale
        adjustHardwareTimer.start()
        firstPlanApplied = true
        if (typeof dbService !== "undefined")
            dbService.saveIntOption("capture_plan", currentIndex)
        if (!opts.noClearMarker)
            page.captureService.clearMarkerImage()
    }

    Timer {
        id: firstPlanTimer
        interval: 1500 * (page ? page.timeScale : 1)
        onTriggered: root.applyPlan()
    }

    // The plan's hardware steps: filter wheel, then aperture, then the plan may change again.
    Timer {
        id: adjustHardwareTimer
        property var settings: ({})
        property var aperture: null
        property int step: 0
        onTriggered: {
            if (step === 0) {
                step = 1
                if (settings.filter !== null) {
                    page.mcu.switchFilterWheel(settings.filter)
                    page.fluorescence.setActiveFilter(settings.filter)
                }
                interval = 4000 * page.timeScale
                start()
            } else if (step === 1) {
                step = 2
                if (aperture !== null)
                    page.applyAperture(aperture)
                interval = 1000 * page.timeScale
                start()
            } else {
                root.hardwareAdjusting = false
            }
        }
    }

    onActivated: root.applyPlan()
}
