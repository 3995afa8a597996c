import QtQuick 2.15
import WzControls 1.0
import "../Controller/MarkerFlow.js" as Marker
import "../Controller/PageCaptureController.js" as Controller

// The marker (white-light image) of an existing image: white light, no filter and the preview,
// then the user's confirmation, up to three frames taken, the file saved. The image file travels
// with the request, so the marker lands on that image whatever the image page shows meanwhile.
// Afterwards the filter, the preview and a light that is not UV are put back.
Rectangle {
    id: root
    width: 420
    height: 170
    radius: 5
    color: "#262626"
    border.color: "#777777"
    visible: false
    z: 100

    // The capture page: mcu, captureService, isPreviewing, timeScale, setPreview(on),
    // markerCheck(), switchLightsOff(), showMessage(text).
    property var page: null
    property bool busy: false
    property string imageFile: ""
    property var attempts: ({ attempt: 0, previewWaits: 0 })
    property var restore: ({ light: "", filter: 0, preview: false })

    signal saved(string fileName, string imageFile)

    function start(file, previewOn) {
        var mcu = page.mcu
        imageFile = file
        restore = { light: mcu.latestLightOpened ? mcu.latestLightType : "", filter: mcu.filter, preview: previewOn }
        if (!(mcu.latestLightOpened && mcu.latestLightType === "white_up"))
            mcu.switchLight("white_up", true)
        if (mcu.filter !== 0)
            mcu.switchFilterWheel(0)
        if (!previewOn)
            page.setPreview(true)
        busy = false
        visible = true
    }
    function confirmed() {
        attempts = { attempt: 0, previewWaits: 0 }
        busy = true
        step()
    }
    function step() {
        if (!visible)
            return
        var service = page.captureService
        var next = Marker.whiteImageStep({ previewing: page.isPreviewing, attempt: attempts.attempt,
                                           previewWaits: attempts.previewWaits }, service, page.markerCheck())
        attempts = { attempt: next.attempt, previewWaits: next.previewWaits }
        if (next.action === "startPreview") {
            page.setPreview(true)
            stepTimer.interval = 2000 * page.timeScale
            stepTimer.start()
        } else if (next.action === "retry") {
            // A new frame takes its exposure and its readout, whatever the time scale.
            stepTimer.interval = Math.max(500, Marker.frameWaitMs(service.previewExposureMs) * page.timeScale)
            stepTimer.start()
        } else if (next.action === "save") {
            var file = imageFile
            var marker = service.saveMarkerImage(new Date())
            finish()
            if (marker === "")
                page.showMessage(qsTr("保存Marker图时出现错误, 请重试"))
            else
                saved(marker, file)
        } else {
            finish()
            page.showMessage(qsTr("获取Marker图时出现错误, 请重试"))
        }
    }
    // Ends the request (also its cancel) and puts the hardware back; a UV light is never switched
    // on again by itself.
    function finish() {
        if (!visible)
            return
        stepTimer.stop()
        visible = false
        busy = false
        imageFile = ""
        var mcu = page.mcu
        if (restore.filter !== null && restore.filter !== mcu.filter)
            mcu.switchFilterWheel(restore.filter)
        if (!restore.preview)
            page.setPreview(false)
        if (restore.light === "" || Controller.isUvLight(restore.light)) {
            if (mcu.latestLightOpened)
                page.switchLightsOff()
        } else if (restore.light !== mcu.latestLightType || !mcu.latestLightOpened) {
            mcu.switchLight(restore.light, true)
        }
    }

    Timer { id: stepTimer; onTriggered: root.step() }

    Text {
        anchors { top: parent.top; left: parent.left; right: parent.right; margins: 16 }
        text: root.busy ? qsTr("正在获取白光图") : qsTr("请放好样品, 白光图将作为Marker图片保存")
        color: "#eeeeee"
        font.pixelSize: 18
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    Row {
        anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; bottomMargin: 16 }
        spacing: 20
        WzButton {
            objectName: "buttonConfirmWhite"
            width: 140; height: 44
            text: qsTr("确定拍摄")
            enabled: !root.busy
            onClicked: root.confirmed()
        }
        WzButton {
            objectName: "buttonCancelWhite"
            width: 140; height: 44
            text: qsTr("取消拍摄")
            onClicked: root.finish()
        }
    }
}
