import QtQuick 2.15
import QtQuick.Controls 2.15
import WzCapture 1.0
import WzControls 1.0
import WzFolderCheck 1.0
import "Components"
import "Controller/PageCaptureController.js" as Controller

// Capture page: the live view on the left; plan, lights, preview, exposure and capture on the
// right. The page owns the camera service, the instrument controller and the live view.
Rectangle {
    id: root
    color: "#141414"

    // Instrument controller of the cabinet; its lights are switched off when the window closes.
    property alias mcu: mcu
    property alias captureService: captureService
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
    property bool hardwareAdjusting: false
    property bool firstPlanApplied: false
    property bool restartPreviewAfterCapture: false
    property bool lightsClosedForQuit: false
    property var planSettings: Controller.planSettings("chemi", adminParams, "red", 5)
    property real timeScale: (typeof window !== "undefined" && window.timeScale) ? window.timeScale : 1

    signal pageChange(int pageIndex)
    signal newImage(string imageFile)
    signal markerImageSaved(string fileName)

    function captureWhiteImage() {}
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
        if (mcu.latestLightOpened)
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

    // Applies the plan chosen in the combo box: lights, binning, exposure, preview, then the
    // filter wheel and aperture on a timer.
    function applyPlan() {
        var plan = Controller.planName(comboPlan.currentIndex)
        var settings = Controller.planSettings(plan, adminParams, "red", 5)
        var first = !firstPlanApplied
        planSettings = settings
        var step = Controller.planLightStep(settings, first)
        if (step.closeAll)
            switchLightsOff()
        else
            switchLight(step.light, true)
        exposureTime.exposureMs = settings.exposureMs
        captureService.setCameraParam("Binning", settings.binning)
        var previewOn = Controller.previewAfterPlan(plan, switchPreview.checked)
        if (previewOn !== switchPreview.checked) {
            switchPreview.checked = previewOn
            enablePreview(previewOn)
        } else if (isPreviewing) {
            captureService.previewExposureMs = Controller.previewExposureMs(plan, adminParams, settings.exposureMs)
            captureService.resetPreview()
        }
        hardwareAdjusting = true
        adjustHardwareTimer.settings = settings
        adjustHardwareTimer.aperture = Controller.apertureToSend(settings, mcu.aperture, first)
        adjustHardwareTimer.step = 0
        adjustHardwareTimer.interval = 500 * timeScale
        adjustHardwareTimer.start()
        firstPlanApplied = true
        if (typeof dbService !== "undefined")
            dbService.saveIntOption("capture_plan", comboPlan.currentIndex)
        captureService.clearMarkerImage()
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

    function enablePreview(on) {
        if (on) {
            captureService.previewExposureMs = Controller.previewExposureMs(planSettings.plan, adminParams,
                                                                            exposureTime.exposureMs)
            if (!mcu.latestLightOpened && planSettings.light !== "" && !Controller.isUvLight(planSettings.light))
                mcu.switchLight(planSettings.light, true)
            captureService.enableCameraPreview(true, planSettings.binning, false)
        } else {
            if (mcu.latestLightOpened && (mcu.latestLightType === "white_up" || Controller.isUvLight(mcu.latestLightType)))
                switchLightsOff()
            captureService.enableCameraPreview(false, planSettings.binning)
        }
    }

    function capture(autoExposure) {
        var blocker = Controller.captureBlocker({
            cameraReady: cameraConnected, capturing: exposureRunning, hardwareAdjusting: hardwareAdjusting,
            imagePathUsable: WzFolderCheck.isUsable(imagePath), exposureMs: exposureTime.exposureMs })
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
        restartPreviewAfterCapture = isPreviewing && typeof dbService !== "undefined"
                && dbService.readBoolOption("autoStartPreviewAfterCaptured", false)
        if (mcu.latestLightOpened && mcu.latestLightType === "white_up") {
            mcu.closeAllLight()
            switchPreview.checked = false
            captureService.enableCameraPreview(false, planSettings.binning)
        }
        captureService.imagePath = imagePath
        captureService.isAutoExposure = autoExposure
        captureProgress.start()
        exposureRunning = true
        var params = Controller.singleCaptureParams(textSampleName.text, planSettings.binning,
                                                    exposureTime.exposureMs, mcu.latestLightType,
                                                    mcu.latestLightOpened)
        if (!Controller.captureAccepted("single", captureService.capture(params))) {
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
    }

    WzMcu {
        id: mcu
        onDevicesChanged: {
            if (mcu.connected || devices.length === 0)
                return
            var openable = []
            for (var i = 0; i < devices.length; ++i)
                if (devices[i].sn)
                    openable.push(devices[i])
            if (openable.length === 1) {
                mcu.openDevice(openable[0].bus, openable[0].address)
                return
            }
            // Several controllers: the one opened last time, none when it is not among them.
            var saved = typeof dbService !== "undefined" ? dbService.readStrOption("opened_usb_sn", "") : ""
            for (var j = 0; j < openable.length; ++j) {
                if (saved !== "" && openable[j].sn === saved) {
                    mcu.openDevice(openable[j].bus, openable[j].address)
                    return
                }
            }
            console.warn("Several controllers found and none chosen")
        }
        onOpened: {
            if (typeof dbService !== "undefined")
                dbService.saveStrOption("opened_usb_sn", sn)
        }
        onConnectedChanged: if (connected) firstPlanTimer.start()
        onLightSwitched: lightPanel.setLightChecked(lightType, isOpened)
        onDoorOpened: {
            if (mcu.latestLightOpened && Controller.isDoorLight(mcu.latestLightType))
                switchLightsOff()
            captureService.doorOpened()
            if (root.exposureRunning)
                showMessage(qsTr("拍摄时柜门被打开"))
        }
        onDoorClosed: captureService.doorClosed()
        onError: console.warn("[mcu] " + errorMsg)
    }

    WzCaptureService {
        id: captureService
        imagePath: root.imagePath
        liveView: liveImageView
        controllerConnected: mcu.connected
        onCameraStateChanged: {
            if (state === WzCameraState.Connected) {
                root.cameraConnected = true
                previewStateText.text = qsTr("相机已连接")
            } else if (state === WzCameraState.PreviewStarted) {
                root.isPreviewing = true
            } else if (state === WzCameraState.PreviewStopped) {
                root.isPreviewing = false
                liveImageView.clearImage()
            } else if (Controller.cameraLost(state, WzCameraState.Disconnected, WzCameraState.CameraNotFound)) {
                root.cameraConnected = false
                root.isPreviewing = false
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
        id: firstPlanTimer
        interval: 1500 * root.timeScale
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
                if (settings.filter !== null)
                    mcu.switchFilterWheel(settings.filter)
                interval = 4000 * root.timeScale
                start()
            } else if (step === 1) {
                step = 2
                if (aperture !== null)
                    mcu.switchAperture(aperture)
                interval = 1000 * root.timeScale
                start()
            } else {
                root.hardwareAdjusting = false
            }
        }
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
        anchors { left: parent.left; top: logoNav.bottom; bottom: parent.bottom; right: panel.left; margins: 10 }
        color: "black"
        LiveImageView {
            id: liveImageView
            objectName: "liveImageView"
            anchors.fill: parent
        }
        Text {
            id: previewStateText
            objectName: "previewStateText"
            anchors { left: parent.left; bottom: parent.bottom; margins: 8 }
            color: "#b4b4b4"
            font.pixelSize: 16
            text: qsTr("相机未连接")
        }
    }

    Column {
        id: panel
        width: 300
        spacing: 12
        anchors { right: parent.right; top: logoNav.bottom; margins: 10 }

        WzComboBox {
            id: comboPlan
            objectName: "comboPlan"
            width: parent.width
            enabled: root.firstPlanApplied && !root.hardwareAdjusting && !root.exposureRunning
            model: [qsTr("化学发光"), qsTr("核酸胶"), qsTr("蛋白胶"), qsTr("荧光")]
            onActivated: root.applyPlan()
        }
        TextField {
            id: textSampleName
            objectName: "textSampleName"
            width: parent.width
            placeholderText: qsTr("样品名")
        }
        Light {
            id: lightPanel
            objectName: "lightPanel"
            width: parent.width
            enabled: root.mcuConnected && !root.exposureRunning
            onSwitchLight: root.switchLight(lightType, isOpen)
        }
        Row {
            spacing: 10
            Text { text: qsTr("预览开关"); color: "#b4b4b4"; font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
            WzSwitch {
                id: switchPreview
                objectName: "switchPreview"
                width: 70
                enabled: root.cameraConnected && !root.exposureRunning
                onToggled: root.enablePreview(checked)
            }
        }
        Text { text: qsTr("曝光时间"); color: "#b4b4b4"; font.pixelSize: 18 }
        WzExposureTime {
            id: exposureTime
            objectName: "exposureTime"
            width: parent.width
            height: 60
        }
        Row {
            spacing: 10
            WzButton {
                id: buttonManual
                objectName: "buttonManual"
                width: 145; height: 50
                text: qsTr("手动曝光")
                enabled: root.cameraConnected && !root.exposureRunning && !root.hardwareAdjusting
                onClicked: root.capture(false)
            }
            WzButton {
                id: buttonAuto
                objectName: "buttonAuto"
                width: 145; height: 50
                text: qsTr("自动曝光")
                enabled: root.cameraConnected && !root.exposureRunning && !root.hardwareAdjusting
                onClicked: root.capture(true)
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

    Connections {
        target: Qt.application
        function onAboutToQuit() { root.closeForQuit() }
    }

    Component.onCompleted: {
        captureService.connectCamera()
        mcu.init()
        if (typeof dbService !== "undefined") {
            root.adminParams = dbService.readAdminSetting()
            comboPlan.currentIndex = Math.max(0, Math.min(3, dbService.readIntOption("capture_plan", 0)))
        }
    }
    Component.onDestruction: closeForQuit()
}
