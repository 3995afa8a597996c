import QtQuick 2.15
import QtQuick.Controls 2.15
import WzCapture 1.0
import WzControls 1.0
import WzFolderCheck 1.0
import WzUtils 1.0
import "Components"
import "Controller"
import "Controller/PageCaptureController.js" as Controller
import "Controller/MarkerFlow.js" as Marker
import "Controller/CaptureSeries.js" as Series
import "Controller/LiveViewTools.js" as Tools

// Capture page: the live view on the left; plan, lights, preview, exposure and capture on the
// right. The page owns the camera service, the instrument controller and the live view.
Rectangle {
    id: root
    color: "#141414"

    // Instrument controller of the cabinet; its lights are switched off when the window closes.
    property alias mcu: mcu
    property alias captureService: captureService
    property alias captureProgress: captureProgress
    // Controls the plan box sets.
    property alias exposureTime: panel.exposureTime
    property alias comboBinning: comboBinning
    property alias switchPreview: panel.switchPreview
    property alias comboPlan: panel.comboPlan
    property alias textSampleName: panel.textSampleName
    property alias lightPanel: panel.lightPanel
    property alias switchMulti: panel.switchMulti
    property alias fluorescence: fluorescence
    property alias apertureSlider: apertureSlider
    // Advanced capture settings; re-applied whenever they change.
    property var adminParams: ({})
    property string imagePath: ""
    property bool previewImageControlEnabled: false
    property bool storageWhite: false
    // True while an exposure runs (closing the window then asks first).
    property bool exposureRunning: false

    property bool mcuConnected: mcu.connected
    property bool cameraConnected: false
    property bool isPreviewing: false
    readonly property bool hardwareAdjusting: panel.comboPlan.hardwareAdjusting
    readonly property bool firstPlanApplied: panel.comboPlan.firstPlanApplied
    property bool restartPreviewAfterCapture: false
    property bool lightsClosedForQuit: false
    // Set by the user's "capture without marker" answer; used by the next capture only.
    property bool captureWithoutMarker: false
    property bool isRemoveFluorCircle: false
    readonly property bool whiteImageRunning: !!whiteConfirmLoader.item && whiteConfirmLoader.item.visible
    // The excitation light the fluorescence plan follows.
    property string latestLightTypeForFluor: "red"
    // Settings of the fluorescence plan under the reflected UV lights; the user's exposure and
    // binning for them last until the program ends.
    property var uvReflexParams: ({ uv_reflex1: Controller.uvReflexDefaults("uv_reflex1"),
                                    uv_reflex2: Controller.uvReflexDefaults("uv_reflex2") })
    // The fluorescence plan under a reflected UV light (its settings are uvReflexParams').
    readonly property bool onUvReflexPlan: planSettings.plan === "fluor" && Controller.isUvReflexLight(latestLightTypeForFluor)
    property bool binningSwitching: false
    readonly property int wheelSize: adminParams.isFilterWheel8 ? 8 : 5
    property int cameraTemperature: 0
    readonly property bool isAutoFocusing: focus2.isAutoFocusing || areaFocus.running
    readonly property bool isAutoFocusSelectRect: areaFocus.selecting
    readonly property bool seriesAllowed: Series.seriesAllowed(mcu.latestLightType, mcu.latestLightOpened)
    property var planSettings: Controller.planSettings("chemi", adminParams, "red", 5)
    property real timeScale: (typeof window !== "undefined" && window.timeScale) ? window.timeScale : 1

    signal pageChange(int pageIndex)
    signal newImage(string imageFile)
    // The marker file saved for imageFile at the image page's request.
    signal markerImageSaved(string fileName, string imageFile)

    function optionStr(key, fallback) {
        return typeof dbService !== "undefined" ? dbService.readStrOption(key, fallback) : fallback
    }
    function markerCheck() {
        return Marker.darkCheck(optionStr("isCheckMarkerDark", "0"), optionStr("checkMarkerDarkThreshold", "100"))
    }

    // The marker of an existing image, at the image page's request.
    function captureWhiteImage(imageFile) {
        if (!imageFile || exposureRunning || whiteImageRunning || !cameraConnected) {
            console.warn("White image request refused")
            return false
        }
        whiteConfirmLoader.active = true
        whiteConfirmLoader.item.start(imageFile, switchPreview.checked)
        return true
    }
    function openSeriesDialog() { multiCaptureDialog.open() }
    function setPreview(on) {
        if (switchPreview.checked === on)
            return
        switchPreview.checked = on
        enablePreview(on)
    }

    // The layer auto focus on the live preview (the measures leave the held marker alone).
    function startAutoFocus() {
        if (isAutoFocusing || exposureRunning)
            return false
        if (!isPreviewing) {
            showMessage(qsTr("请先打开预览"))
            return false
        }
        if (!focus2.layersCalibrated) {
            showMessage(qsTr("镜头的层位置尚未校准, 无法自动聚焦"))
            return false
        }
        focus2.waitDiffMs = planSettings.binning > 2 ? 200 : 500
        return focus2.autoFocus()
    }
    // The capture service's focus search on an area the user draws next on the live view.
    function startAreaFocus() {
        if (isAutoFocusing || exposureRunning)
            return false
        if (!isPreviewing) {
            showMessage(qsTr("请先打开预览"))
            return false
        }
        return areaFocus.begin()
    }

    // The marker question of a capture without preview: capture without marker or start the
    // preview first.
    function askCaptureMarker(autoExposure, multi) {
        markerQuestion.pending = { autoExposure: autoExposure, multi: multi }
        markerQuestion.active = true
        if (typeof msgBox !== "undefined")
            msgBox.show(qsTr("当前没有开启预览, 这样在拍摄后无法叠加 Marker 图片, 请在下面作出选择:"),
                        qsTr("开启预览"), qsTr("确定拍摄"))
    }
    function getStorageWhite(isStorage) {
        storageWhite = isStorage
        captureService.storageWhite = isStorage
    }

    function showMessage(text) {
        if (typeof msgBox !== "undefined")
            msgBox.show(text, qsTr("确定"))
        else
            console.warn(text)
    }

    function switchLightsOff() {
        // Sent even when the shown light is off: a switch-on whose reply was lost may have left the
        // board's light on while the page believes it off.
        if (mcu.connected)
            mcu.closeAllLight()
        lightPanel.closeAll()
    }

    // All lights off, then the controller closed; once, from quit or destruction.
    function closeForQuit() {
        if (lightsClosedForQuit)
            return
        lightsClosedForQuit = true
        mcu.closeAllLight()
        mcu.uninit()
    }

    function applyPlan(options) { comboPlan.applyPlan(options) }

    // A light switch the controller did not answer: the board may or may not have switched, so the
    // panels show that light as unknown instead of on or off (the window tells the user).
    function controllerError(errorMsg) {
        console.warn("[mcu] " + errorMsg)
        if (!Controller.isLostLightReply(errorMsg))
            return
        var light = Controller.uncertainLight(lightPanel.checkedLight, fluorescence.checkedLight,
                                              mcu.latestLightType, mcu.latestLightOpened)
        lightPanel.closeAll()
        fluorescence.closeAll()
        if (Controller.isFluorescenceLight(light))
            fluorescence.setLightUncertain(light)
        else if (light !== "")
            lightPanel.setLightUncertain(light)
    }

    // An excitation light chosen on the fluorescence panel: the white frame kept as marker first
    // (reflected white under a running preview), then the light, then the plan follows it.
    function fluorescenceChosen(lightType, isOpen) {
        if (!isOpen) {
            mcu.closeAllLight()
            return
        }
        var keep = Marker.beforeExcitation({ previewing: isPreviewing, check: markerCheck(),
                                             whiteOn: mcu.latestLightOpened && mcu.latestLightType === "white_up" },
                                           captureService)
        if (keep === "markerError") {
            fluorescence.setLightChecked(lightType, false)
            showMessage(qsTr("自动保存Marker图时发生了意外, 请点击“确定”按钮后重新拍摄。"))
            return
        }
        lightPanel.closeAll()
        mcu.switchLight(lightType, true)
        latestLightTypeForFluor = lightType
        comboPlan.currentIndex = 3
        applyPlan({ noSwitchLight: true, noClearMarker: keep === "keep" })
    }

    function exposurePreset(ms) {
        exposureTime.exposureMs = ms
        exposureChosen(ms)
    }

    // An exposure set by the user is kept with the plan (in the fluorescence plan with its light).
    function exposureChosen(ms) {
        var key = Controller.settingsKey(planSettings.plan, latestLightTypeForFluor)
        if (onUvReflexPlan && ms > 0)
            uvReflexParams[latestLightTypeForFluor].exposureMs = ms
        if (key === "" || !adminParams[key] || !(ms > 0))
            return
        adminParams[key].exposureMs = ms
        if (typeof dbService !== "undefined")
            dbService.saveValueToDisk(key + "/exposureMs", ms)
    }

    // Binning from the menu: stored with the plan, the preview restarted with it a while later.
    function binningChosen(index) {
        var key = Controller.settingsKey(planSettings.plan, latestLightTypeForFluor)
        var params = adminParams
        if (onUvReflexPlan)
            uvReflexParams[latestLightTypeForFluor].binning = index
        if (key !== "" && params[key]) {
            params[key].binning = index
            if (typeof dbService !== "undefined")
                dbService.saveValueToDisk(key + "/binning", index)
        }
        var settings = planSettings
        settings.binning = index + 1
        planSettings = settings
        captureService.setCameraParam("Binning", index + 1)
        setPreview(false)
        binningSwitching = true
        switchBinningTimer.restart()
    }

    // A light chosen on the panel. Reflected UV replacing reflected white under a running preview
    // keeps the white frame as the marker first.
    function lightChosen(lightType, isOpen) {
        if (isOpen && (lightType === "uv_reflex1" || lightType === "uv_reflex2")) {
            var keep = Marker.beforeExcitation({ previewing: isPreviewing, check: markerCheck(),
                                                 whiteOn: mcu.latestLightOpened && mcu.latestLightType === "white_up" },
                                               captureService)
            if (keep === "markerError") {
                lightPanel.setLightChecked(mcu.latestLightType, mcu.latestLightOpened)
                lightPanel.setLightChecked(lightType, false)
                showMessage(qsTr("自动保存Marker图时发生了意外, 请点击“确定”按钮后重新拍摄。"))
                return
            }
            // A reflected UV light is a fluorescence excitation: the plan follows it (and leaves the
            // light as it is).
            fluorescence.closeAll()
            mcu.switchLight(lightType, true)
            latestLightTypeForFluor = lightType
            comboPlan.currentIndex = 3
            applyPlan({ noSwitchLight: true, noClearMarker: keep === "keep" })
            return
        }
        switchLight(lightType, isOpen)
    }

    // The other reflected UV tube chosen in the panel's menu: while the UV light is on, the new tube
    // replaces it.
    function uvReflexChosen(index) {
        if (typeof dbService !== "undefined")
            dbService.saveIntOption("uv_reflex", index)
        var light = index === 1 ? "uv_reflex2" : "uv_reflex1"
        if (mcu.latestLightOpened && Controller.isUvReflexLight(mcu.latestLightType) && mcu.latestLightType !== light) {
            lightPanel.setLightChecked(light, true)
            lightChosen(light, true)
        }
    }

    function switchLight(lightType, isOpen) {
        if (lightType === "")
            return
        mcu.switchLight(lightType, isOpen)
        if (isOpen && Controller.isTransmittedLight(lightType) && comboPlan.currentIndex !== 1) {
            comboPlan.currentIndex = 1
            applyPlan()
        }
    }

    // keepLights: the preview stops without switching the light off (a plan following a light the
    // user just switched on).
    function enablePreview(on, keepLights) {
        if (on) {
            captureService.previewExposureMs = Controller.previewExposureMs(planSettings.plan, adminParams,
                                                                            exposureTime.exposureMs)
            if (!mcu.latestLightOpened && planSettings.light !== "" && !Controller.isUvLight(planSettings.light))
                mcu.switchLight(planSettings.light, true)
            // true means refused (no camera, or a capture holds it): the switch stays off.
            if (captureService.enableCameraPreview(true, planSettings.binning, false))
                switchPreview.checked = false
        } else {
            if (!keepLights && mcu.latestLightOpened
                    && (mcu.latestLightType === "white_up" || Controller.isUvLight(mcu.latestLightType)))
                switchLightsOff()
            captureService.enableCameraPreview(false, planSettings.binning)
        }
    }

    // A single frame (multi false) or the series of the multi-frame dialog. False when the
    // capture did not start (refused, or waiting for the user's marker answer).
    function capture(autoExposure, multi) {
        var blocker = Controller.captureBlocker({
            cameraReady: cameraConnected, capturing: exposureRunning || whiteImageRunning,
            hardwareAdjusting: hardwareAdjusting || binningSwitching || switchToFilter0Timer.running || isAutoFocusing,
            imagePathUsable: WzFolderCheck.isUsable(imagePath),
            exposureMs: exposureTime.exposureMs })
        if (blocker === "folder") {
            if (typeof window !== "undefined" && window.showImagePathPrompt)
                window.showImagePathPrompt()
            return false
        }
        if (blocker === "camera") {
            showMessage(qsTr("相机未连接"))
            return false
        }
        if (blocker !== "")
            return false
        if (multi && !seriesAllowed) {
            showMessage(qsTr("当前光源下只能拍摄单帧"))
            return false
        }
        var series = multi ? multiCaptureDialog.collect() : null
        if (multi && Series.validate(series, exposureTime.exposureMs) !== "")
            return false
        var marker = Marker.beforeCapture(planSettings.plan, { withoutMarker: captureWithoutMarker,
                                          previewing: isPreviewing, check: markerCheck() }, captureService)
        if (marker === "markerError") {
            showMessage(qsTr("自动保存Marker图时发生了意外, 请点击“确定”按钮后重新拍摄。"))
            return false
        }
        if (marker === "ask") {
            askCaptureMarker(autoExposure, multi)
            return false
        }
        captureWithoutMarker = false
        switchMulti.checked = !!multi
        restartPreviewAfterCapture = isPreviewing && typeof dbService !== "undefined"
                && dbService.readBoolOption("autoStartPreviewAfterCaptured", false)
        captureService.setCameraParam("readoutFrequency", seriesAllowed ? 0 : 25)
        if (mcu.latestLightOpened && mcu.latestLightType === "white_up") {
            mcu.closeAllLight()
            switchPreview.checked = false
            captureService.enableCameraPreview(false, planSettings.binning)
        }
        captureService.imagePath = imagePath
        captureService.isAutoExposure = autoExposure
        captureProgress.start()
        exposureRunning = true
        var accepted
        if (multi) {
            var request = Series.request(series, {
                sampleName: textSampleName.text, exposureMs: exposureTime.exposureMs,
                binning: planSettings.binning, grayAccumulateAddExposure: adminParams.grayAccumulateAddExposure,
                removeFluorCircle: isRemoveFluorCircle, lightType: mcu.latestLightType,
                lightOn: mcu.latestLightOpened })
            accepted = Controller.captureAccepted("multi", captureService.captureMulti(request))
        } else {
            var params = Controller.singleCaptureParams(textSampleName.text, planSettings.binning,
                                                        exposureTime.exposureMs, mcu.latestLightType,
                                                        mcu.latestLightOpened)
            accepted = Controller.captureAccepted("single", captureService.capture(params))
        }
        if (!accepted) {
            endCapture(true)
            showMessage(qsTr("拍摄失败"))
            return false
        }
        return true
    }

    function cancelCapture() {
        if (!exposureRunning)
            return
        captureProgress.stateText = qsTr("正在取消")
        captureService.abortCapture()
    }

    // The end of every capture, whatever way it ends.
    function endCapture(uvOff) {
        exposureRunning = false
        captureProgress.visible = false
        if (uvOff || (mcu.latestLightOpened && Controller.isUvLight(mcu.latestLightType)))
            switchLightsOff()
        restartPreviewAfterCapture = false
        liveArea.hideExposureArea()
    }

    // The plan's aperture reaches the controller once: through the slider's signal when the
    // slider moves, directly when it already stands there.
    function applyAperture(index) {
        var route = Tools.apertureRoute(apertureSlider.value, index)
        if (route === "slider")
            apertureSlider.setApertureIndex(index)
        else if (route === "direct")
            mcu.switchAperture(index)
        else
            console.warn("Aperture ignored")
    }

    // A preview exposure set in the box is kept with the plan and used 500 ms later.
    function previewExposureChosen(ms) {
        var store = Tools.previewExposureStore(planSettings.plan)
        if (store === null)
            return
        var params = adminParams
        if (store.section === "") {
            params[store.name] = ms
        } else if (params[store.section]) {
            params[store.section][store.name] = ms
        }
        if (typeof dbService !== "undefined")
            dbService.saveValueToDisk(store.key, ms)
        captureService.previewExposureMs = ms
        changePreviewExposureMs.restart()
    }

    McuController {
        id: mcu
        timeScale: root.timeScale
        onReady: comboPlan.init()
        onResponseTimeout: root.showMessage(qsTr("USB通信响应超时，可尝试拔插USB数据线"))
        onNoController: root.showMessage(qsTr("没有发现可用的主控器"))
        onSeveralControllers: root.showMessage(qsTr("发现多个主控器, 无法确定使用哪一个, 请只连接一个"))
        onFilterChanged: fluorescence.setActiveFilter(filter)
        onLightSwitched: {
            if (!isOpened) {
                lightPanel.closeAll()
                fluorescence.closeAll()
            } else if (Controller.isFluorescenceLight(lightType)) {
                // One light burns at a time: the other panel's light went off.
                lightPanel.closeAll()
                fluorescence.setLightChecked(lightType, true)
            } else {
                fluorescence.closeAll()
                lightPanel.setLightChecked(lightType, true)
                // The marker of a fluorescence plan is taken without a filter.
                if (lightType === "white_up" && root.planSettings.plan === "fluor")
                    switchToFilter0Timer.restart()
            }
        }
        onDoorOpened: {
            if (mcu.latestLightOpened && Controller.isDoorLight(mcu.latestLightType))
                switchLightsOff()
            captureService.doorOpened()
            if (root.exposureRunning)
                showMessage(qsTr("拍摄时柜门被打开"))
        }
        onDoorClosed: captureService.doorClosed()
        onError: root.controllerError(errorMsg)
    }

    WzCaptureService {
        id: captureService
        imagePath: root.imagePath
        liveView: liveArea.view
        controllerConnected: mcu.connected
        onCameraStateChanged: {
            if (state === WzCameraState.Connected) {
                root.cameraConnected = true
                previewStateText.text = qsTr("相机已连接")
                getTemperatureTimer.start()
            } else if (state === WzCameraState.PreviewStarted) {
                root.isPreviewing = true
                switchPreview.checked = true
            } else if (state === WzCameraState.PreviewStopped) {
                // The switch follows the camera's last word: a preview the camera ended itself
                // (an exposure started, the stream could not start) shows as off, so one click
                // starts it again.
                root.isPreviewing = false
                switchPreview.checked = false
                liveArea.view.clearImage()
            } else if (Controller.cameraLost(state, WzCameraState.Disconnected, WzCameraState.CameraNotFound)) {
                root.cameraConnected = false
                root.isPreviewing = false
                getTemperatureTimer.stop()
                switchPreview.checked = false
                root.switchLightsOff()
                previewStateText.text = state === WzCameraState.CameraNotFound ? qsTr("相机未连接") : qsTr("相机已断开")
            } else if (state === WzCameraState.Connecting) {
                previewStateText.text = qsTr("正在连接相机")
            }
        }
        onCaptureState: {
            switch (state) {
            case WzCaptureService.Init: captureProgress.stateText = qsTr("正在初始化"); break
            case WzCaptureService.AutoExposure: captureProgress.stateText = qsTr("正在自动曝光"); break
            case WzCaptureService.AutoExposureFinished: exposureTime.exposureMs = captureService.autoExposureMs; break
            case WzCaptureService.Exposure: {
                var text = Controller.progressText(captureService.captureIndex, captureService.captureCount,
                                                   captureService.exposurePercent)
                captureProgress.stateText = qsTr("正在曝光") + " " + text.frames + " " + text.percent
                captureProgress.percent = Math.max(0, captureService.exposurePercent)
                break
            }
            case WzCaptureService.Image: captureProgress.stateText = qsTr("正在处理图片"); break
            case WzCaptureService.DoorOpened: showMessage(qsTr("拍摄时柜门被打开")); break
            case WzCaptureService.NotCatalogued: showMessage(qsTr("图片已保存，但未能写入图片目录")); break
            }
            var actions = Controller.captureStateActions(state, captureService.capturedCount,
                                                         captureService.captureCount,
                                                         mcu.latestLightType, mcu.latestLightOpened)
            var restart = actions.restartPreview && root.restartPreviewAfterCapture
            if (actions.end)
                root.endCapture(actions.lightsOff)
            if (actions.openImage)
                root.newImage(captureService.latestImageFile)
            if (actions.end && state === WzCaptureService.Finished)
                root.pageChange(1)
            if (restart) {
                switchPreview.checked = true
                root.enablePreview(true)
            }
        }
    }

    Timer {
        id: switchToFilter0Timer
        interval: 800 * root.timeScale
        onTriggered: {
            if (mcu.latestLightOpened && mcu.latestLightType === "white_up" && !root.exposureRunning) {
                mcu.switchFilterWheel(0)
                fluorescence.setActiveFilter(0)
            }
        }
    }
    Timer {
        id: switchBinningTimer
        interval: 5000 * root.timeScale
        onTriggered: {
            root.binningSwitching = false
            if (root.cameraConnected && !root.exposureRunning)
                root.setPreview(true)
        }
    }
    Timer {
        id: changePreviewExposureMs
        interval: 500 * root.timeScale
        onTriggered: {
            if (root.isPreviewing)
                captureService.resetPreview()
        }
    }
    Timer {
        id: getTemperatureTimer
        interval: 1000 * root.timeScale
        repeat: true
        onTriggered: root.cameraTemperature = captureService.getCameraTemperature()
    }

    LogoNav {
        id: logoNav
        width: parent.width
        activeIndex: 0
        onPageChange: root.pageChange(pageIndex)
        onLogoClicked: window.showAbout()
    }

    Rectangle {
        id: viewFrame
        anchors { left: parent.left; top: logoNav.bottom; bottom: parent.bottom; right: panel2.left; margins: 10 }
        color: "black"
        LiveViewArea {
            id: liveArea
            anchors.fill: parent
            zoomEnabled: root.previewImageControlEnabled
        }
        // A preview with every light off shows nothing: the DNA plan starts so, as no UV light
        // comes on by itself.
        Text {
            objectName: "noLightHint"
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 12 }
            visible: root.isPreviewing && root.mcuConnected && !mcu.latestLightOpened && !root.exposureRunning
            color: "#e0b040"
            font.pixelSize: 16
            text: qsTr("正在预览, 但没有打开光源")
        }
        Text {
            id: previewStateText
            objectName: "previewStateText"
            anchors { left: parent.left; bottom: parent.bottom; margins: 8 }
            color: "#b4b4b4"
            font.pixelSize: 16
            text: qsTr("相机未连接")
        }
        Text {
            objectName: "temperatureText"
            anchors { right: parent.right; bottom: parent.bottom; margins: 8 }
            visible: root.cameraConnected
            color: "#b4b4b4"
            font.pixelSize: 16
            text: qsTr("相机温度: ") + root.cameraTemperature + " °C"
        }
    }


    // Preview exposure box, and the zoom box above it, at the right edge of the live view, its top
    // 10 px above the preview switch's label.
    readonly property bool previewExposureShown: Tools.previewExposureVisible(switchPreview.checked, planSettings.plan)
    // The box shows the plan's preview time whenever it appears or the plan changes.
    onPreviewExposureShownChanged: refreshPreviewExposure()
    onPlanSettingsChanged: refreshPreviewExposure()
    function refreshPreviewExposure() {
        previewExposure.value = Controller.previewExposureMs(planSettings.plan, adminParams, exposureTime.exposureMs)
    }
    PreviewExposure {
        id: previewExposure
        objectName: "previewExposure"
        anchors.right: viewFrame.right
        y: panel.y + panel.previewLabelY - 10
        anchors.rightMargin: root.previewExposureShown ? 5 : -120
        opacity: root.previewExposureShown ? 1 : 0
        visible: opacity > 0
        onExposureModified: root.previewExposureChosen(ms)
        onCopyToExposure: root.exposurePreset(ms)
        Behavior on opacity { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }
        Behavior on anchors.rightMargin { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }
    }
    PreviewImageControl {
        objectName: "previewImageControl"
        view: liveArea.view
        viewFrame: viewFrame
        anchors { right: previewExposure.right; bottom: previewExposure.top; bottomMargin: 8 }
        visible: previewExposure.visible && root.previewImageControlEnabled
        opacity: previewExposure.opacity
    }
    // Never shown: the plan moves it, and its signal sets the controller's aperture.
    ApertureSlider {
        id: apertureSlider
        objectName: "apertureSliderBox"
        visible: false
        onSwitchAperture: mcu.switchAperture(apertureIndex)
    }

    CaptureColumn {
        id: panel
        width: 300
        page: root
        anchors { right: parent.right; top: logoNav.bottom; margins: 10 }
    }

    // Second column: fluorescence module and binning, beside the first.
    Column {
        id: panel2
        width: 300
        spacing: 12
        anchors { right: panel.left; top: logoNav.bottom; margins: 10 }
        Fluorescence {
            id: fluorescence
            objectName: "fluorescence"
            width: parent.width
            visible: !WzUtils.isGelCapture()
            enabled: root.mcuConnected && !root.exposureRunning && !root.hardwareAdjusting
            isFilterWheel8: !!root.adminParams.isFilterWheel8
            onSwitchLight: root.fluorescenceChosen(lightType, isOpen)
            onSwitchFilter: mcu.switchFilterWheel(index)
        }
        LensControl {
            id: lensControl
            width: parent.width
            enabled: root.mcuConnected && !root.exposureRunning && !root.isAutoFocusing
            autoFocusEnabled: root.mcuConnected && root.cameraConnected && !root.exposureRunning
            mcu: mcu
            lens: focus2
            onLayerChosen: focus2.execCmd("focus,tolayer," + layer)
            onAreaFocusChosen: root.startAreaFocus()
            onAutoFocusClicked: root.startAutoFocus()
        }
        Row {
            spacing: 10
            visible: !!root.adminParams.binningVisible
            Text { text: qsTr("像素合并"); color: "#b4b4b4"; font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
            WzComboBox {
                id: comboBinning
                objectName: "comboBinning"
                width: 120
                model: ["1x1", "2x2", "3x3", "4x4"]
                enabled: root.cameraConnected && !root.exposureRunning && !root.binningSwitching
                onActivated: root.binningChosen(index)
            }
        }
    }

    Focus2 {
        id: focus2
        objectName: "focus2"
        page: root
        onMcuCmd: mcu.exec("send_data," + mcu.getOpenId() + "," + cmd)
        // The measure panel ("show af") at the upper left of the live view.
        anchors { left: viewFrame.left; top: viewFrame.top; margins: 10 }
        onRequestImageDiff: focus2.setImageDiff(captureService.getPreviewImageDiff())
        onAfFailed: root.showMessage(qsTr("自动聚焦失败, 没有找到清晰的层"))
        onTimeout: root.showMessage(msg)
    }

    AreaFocus {
        id: areaFocus
        objectName: "areaFocus"
        anchors.fill: viewFrame
        page: root
        view: liveArea.view
    }

    // Hint over the live view while focusing; a click stops the focus.
    Rectangle {
        objectName: "autoFocusHint"
        anchors.centerIn: viewFrame
        visible: root.isAutoFocusing
        width: 260; height: 50; radius: 5
        color: "#262626"
        Text { anchors.centerIn: parent; text: qsTr("正在自动聚焦"); color: "#eeeeee"; font.pixelSize: 18 }
        MouseArea { anchors.fill: parent; onClicked: areaFocus.running ? areaFocus.stop() : focus2.stopFocus() }
    }

    MultiCapture {
        id: multiCaptureDialog
        objectName: "multiCaptureDialog"
        anchors.centerIn: parent
        exposureMs: exposureTime.exposureMs
        seriesAllowed: root.seriesAllowed
        onStoreParams: {
            if (typeof dbService !== "undefined")
                dbService.saveStrOption("multi_capture_params", JSON.stringify(params))
        }
        onMultiCapture: {
            captureService.isAutoExposure = false
            root.capture(false, true)
        }
    }

    // Built when a marker is first asked for, not while the window is built.
    Loader {
        id: whiteConfirmLoader
        active: false
        anchors.centerIn: viewFrame
        sourceComponent: WhiteImageConfirm {
            objectName: "whiteImageConfirm"
            page: root
            onSaved: root.markerImageSaved(fileName, imageFile)
        }
    }

    // The answer to the marker question; only the question this page asked.
    Connections {
        id: markerQuestion
        property bool active: false
        property var pending: ({ autoExposure: false, multi: false })
        target: typeof msgBox !== "undefined" ? msgBox : null
        function onButtonClicked(buttonID) {
            if (!markerQuestion.active)
                return
            markerQuestion.active = false
            if (buttonID === 2) {
                root.captureWithoutMarker = true
                root.capture(markerQuestion.pending.autoExposure, markerQuestion.pending.multi)
            } else if (buttonID === 1 && root.cameraConnected && !root.exposureRunning) {
                if (root.planSettings.plan === "fluor" && !mcu.latestLightOpened)
                    mcu.switchLight("white_up", true)
                switchPreview.checked = true
                root.enablePreview(true)
            }
        }
    }

    CaptureProgress {
        id: captureProgress
        objectName: "captureProgress"
        anchors.centerIn: viewFrame
        onCancel: root.cancelCapture()
    }

    Rectangle {
        objectName: "hardwareOverlay"
        anchors { top: panel.bottom; horizontalCenter: panel.horizontalCenter; topMargin: 12 }
        visible: root.hardwareAdjusting
        width: 300; height: 40; radius: 5
        color: "#262626"
        Text { anchors.centerIn: parent; text: qsTr("正在调整硬件"); color: "#b4b4b4"; font.pixelSize: 16 }
    }

    Shortcut { sequence: "Esc"; enabled: root.exposureRunning; onActivated: root.cancelCapture() }
    Shortcut { sequence: "Esc"; enabled: root.whiteImageRunning && !root.exposureRunning; onActivated: whiteConfirmLoader.item.finish() }

    Connections {
        target: Qt.application
        function onAboutToQuit() { root.closeForQuit() }
    }

    onAdminParamsChanged: focus2.setLayerPWMCount(adminParams.layerPWMCount)

    Component.onCompleted: {
        captureService.connectCamera()
        mcu.init()
        if (typeof dbService !== "undefined") {
            root.adminParams = dbService.readAdminSetting()
            root.isRemoveFluorCircle = dbService.readIntOption("removeFluorCircle", 0) === 1
            lightPanel.uvReflexIndex = dbService.readIntOption("uv_reflex", 0) === 1 ? 1 : 0
            if (root.adminParams.customFilterWheel && root.adminParams.filters)
                fluorescence.setFilterOptions(root.adminParams.filters)
            multiCaptureDialog.setParams(Series.parseParams(dbService.readStrOption("multi_capture_params", "{}")))
            comboPlan.currentIndex = Math.max(0, Math.min(3, dbService.readIntOption("capture_plan", 0)))
        }
    }
    Component.onDestruction: closeForQuit()
}
