import QtQuick 2.15
import "../Controller/LensFocus.js" as Lens

// The motorised lens: runs lens commands ("focus,..."), sends their motor frames through the
// instrument controller, follows its replies and runs the layer auto focus (four layers measured
// on the live preview, the sharpest one chosen). Commands are checked before anything is sent.
// A time-out stops the motor and ignores late replies until the stop is answered.
// "show af" shows a small panel with the live focus measure; "focus,auto,test" repeats the auto
// focus every 15 s. The console's "show af" and "focus," commands come here.
Item {
    id: root
    visible: panelShown
    width: panel.width
    height: panel.height

    // The capture page: mcu, captureService, timeScale.
    property var page: null
    property string afState: "idle"
    property bool isBusy: false
    property bool isFromNearest: false
    property bool isFromFarthest: false
    property bool ignoreUntilStopped: false
    // False while only the built-in positions are known: the auto focus needs calibrated layers.
    property bool layersCalibrated: false
    property var layerNear: Lens.builtInNear
    property var layerFar: Lens.builtInFar
    property var layerDiff: ["0", "0", "0", "0"]
    property int waitDiffMs: 1000
    property int focusfloor: 0
    property var lastMove: null
    readonly property bool isAutoFocusing: afState !== "idle" && afState !== "done"
    // The measure panel, and the latest measure it shows ("" without a preview frame).
    property bool panelShown: false
    property string measure: ""
    readonly property bool autoTestRunning: testAfTimer.running

    signal mcuCmd(string cmd)
    signal afDone()
    signal afFailed()
    signal stop()
    signal timeout(string msg)
    signal requestImageDiff()

    function scaled(ms) { return ms * (page ? page.timeScale : 1) }

    // Replaces the layer positions when the eight counts are positive and ordered; otherwise the
    // built-in positions stay and the auto focus is refused.
    function setLayerPWMCount(list) {
        var p = Lens.layerPositions(list)
        if (!p) {
            console.warn("[focus]layer positions not calibrated, built-in positions kept")
            layerNear = Lens.builtInNear
            layerFar = Lens.builtInFar
            layersCalibrated = false
            return false
        }
        layerNear = p.near
        layerFar = p.far
        layersCalibrated = true
        return true
    }

    function send(frame) {
        isBusy = true
        mcuCmd(frame)
    }

    function execCmd(cmd) {
        console.log("[focus]execCmd," + cmd)
        var c = Lens.parseCommand(cmd)
        switch (c.kind) {
        case "invalid":
            console.warn("[focus]command refused (" + c.reason + "): " + cmd)
            return false
        case "showAf":
            panelShown = !panelShown
            if (panelShown)
                refreshMeasure()
            return true
        case "auto":
            return requestAutoFocus()
        case "autoTest":
            if (testAfTimer.running)
                testAfTimer.stop()
            else
                testAfTimer.start()
            console.log("[focus]auto focus test " + (testAfTimer.running ? "on" : "off"))
            return true
        case "stop":
            stopFocus()
            return true
        case "setlayer":
            if (!setLayerPWMCount(c.values))
                return false
            if (page && page.adminParams)
                page.adminParams.layerPWMCount = c.values
            if (typeof dbService !== "undefined")
                dbService.saveValueToDisk("common/layerPWMCount", c.values.join(","))
            return true
        case "tolayer":
            if (!(layerNear[c.layer - 1] > 0)) {
                console.warn("[focus]layer " + c.layer + " has no position")
                return false
            }
            focusfloor = c.layer - 1
            return execCmd("focus,nearest," + layerNear[c.layer - 1])
        case "repeat":
            // A new move ends whatever an earlier one was to do at its end stop.
            isFromNearest = false
            isFromFarthest = false
            lastMove = c
            repeatTimer.interval = Math.max(1, scaled(c.interval))
            send(Lens.moveFrame(c.direction, c.move, false))
            repeatTimer.restart()
            return true
        case "move":
            repeatTimer.stop()
            lastMove = c
            isFromNearest = c.fromNearest
            isFromFarthest = c.fromFarthest
            send(Lens.moveFrame(c.direction, c.move, c.fromNearest || c.fromFarthest))
            return true
        }
        return false
    }

    // The auto focus as the page starts it (preview running, no capture, layers calibrated).
    function requestAutoFocus() {
        return page && page.startAutoFocus ? page.startAutoFocus() : autoFocus()
    }

    function refreshMeasure() {
        measure = page ? String(page.captureService.getPreviewImageDiff()) : ""
    }

    function autoFocus() {
        if (isAutoFocusing)
            return false
        if (!layersCalibrated) {
            console.warn("[focus]auto focus refused: layers not calibrated")
            return false
        }
        layerDiff = ["0", "0", "0", "0"]
        afState = "idle"
        af()
        return true
    }

    function stopFocus() {
        afState = "idle"
        timeoutTimer.stop()
        repeatTimer.stop()
        diffTimer.stop()
        isFromNearest = false
        isFromFarthest = false
        mcuCmd(Lens.stopFrame)
        isBusy = false
        stop()
    }

    // Sends the stop now and again every 100 ms until the controller confirms it.
    function ensureStopFocus() {
        stopFocus()
        stopRepeatTimer.countdown = 5
        stopRepeatTimer.start()
    }

    function af() {
        var step = Lens.afStep(afState, layerNear, layerFar, layerDiff)
        console.log("[focus]afState:", afState, "->", step.next)
        afState = step.next
        if (step.failed) {
            timeoutTimer.stop()
            afFailed()
        } else if (step.done && !step.command) {
            timeoutTimer.stop()
            afDone()
        } else if (step.command) {
            var c = Lens.parseCommand(step.command)
            isFromNearest = c.fromNearest
            isFromFarthest = c.fromFarthest
            lastMove = c
            send(Lens.moveFrame(c.direction, c.move, c.fromNearest || c.fromFarthest))
            timeoutTimer.message = qsTr("调整聚焦超时(%1)").arg(step.code)
            // Replies cross the USB link in real time, whatever the time scale.
            timeoutTimer.interval = Math.max(scaled(step.timeoutMs + waitDiffMs), 1000)
            timeoutTimer.restart()
        } else if (step.measure) {
            timeoutTimer.stop()
            // A fresh frame needs two preview exposures after the lens stopped.
            var exposure = page ? page.captureService.previewExposureMs : 0
            diffTimer.interval = Math.max(scaled(Math.max(waitDiffMs, 2 * exposure + 200)), 300)
            diffTimer.restart()
        }
    }

    function setImageDiff(diff) {
        var next = Lens.afAfterMeasure(afState)
        if (next === "") {
            console.log("[focus]Unknown afState", afState)
            return
        }
        var d = layerDiff.slice()
        d[parseInt(next.charAt(4), 10) - 1] = String(diff)
        layerDiff = d
        afState = next
        af()
    }

    function parseMcuResponse(line) {
        var kind = Lens.replyKind(line)
        if (kind === "")
            return
        if (kind === "stopped") {
            stopRepeatTimer.stop()
            ignoreUntilStopped = false
            isBusy = false
            stop()
            return
        }
        if (ignoreUntilStopped)
            return
        if ((kind === "nearest" && isFromNearest) || (kind === "farthest" && isFromFarthest)) {
            isFromNearest = false
            isFromFarthest = false
            var back = kind === "nearest" ? Lens.farCmd : Lens.nearCmd
            send(Lens.moveFrame(back, lastMove.move, false))
            return
        }
        var next = Lens.afAfterReply(afState, kind)
        if (next === "done") {
            timeoutTimer.stop()
            isBusy = false
            afState = "done"
            afDone()
        } else if (next !== "") {
            afState = next
            af()
        } else {
            isBusy = false
        }
    }

    Connections {
        target: root.page ? root.page.mcu : null
        function onResponse(response) { root.parseMcuResponse(response) }
    }
    Connections {
        target: typeof window !== "undefined" ? window : null
        ignoreUnknownSignals: true
        function onDebugCommand(cmd) {
            if (cmd.indexOf("show af") === 0 || cmd.indexOf("focus,") === 0)
                root.execCmd(cmd)
        }
    }

    Rectangle {
        id: panel
        objectName: "focusMeasurePanel"
        width: 220; height: 60; radius: 5
        color: "#cc262626"
        border.color: "#777777"
        Column {
            anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 10 }
            spacing: 4
            Text {
                objectName: "focusMeasureText"
                color: "#eeeeee"; font.pixelSize: 16
                text: qsTr("清晰度: %1").arg(root.measure !== "" ? root.measure : "-")
            }
            Text {
                color: "#b4b4b4"; font.pixelSize: 13
                text: qsTr("各层: %1").arg(root.layerDiff.join(", "))
            }
        }
    }
    Timer {
        id: refreshTimer
        interval: root.scaled(500)
        repeat: true
        running: root.panelShown
        onTriggered: root.refreshMeasure()
    }
    // Diagnostics: the auto focus again every 15 s while the preview runs and nothing is captured.
    Timer {
        id: testAfTimer
        interval: root.scaled(15000)
        repeat: true
        onTriggered: {
            if (root.isAutoFocusing || (root.page && (!root.page.isPreviewing || root.page.exposureRunning)))
                return
            root.requestAutoFocus()
        }
    }

    Timer {
        id: timeoutTimer
        property string message: ""
        onTriggered: {
            console.warn("[focus]timeout," + interval + "," + message)
            root.afState = "idle"
            root.isFromNearest = false
            root.isFromFarthest = false
            root.isBusy = false
            root.ignoreUntilStopped = true
            root.mcuCmd(Lens.stopFrame)
            root.timeout(message)
        }
    }
    Timer { id: diffTimer; onTriggered: root.requestImageDiff() }
    Timer {
        id: repeatTimer
        repeat: true
        onTriggered: {
            if (root.lastMove && root.lastMove.kind === "repeat")
                root.send(Lens.moveFrame(root.lastMove.direction, root.lastMove.move, false))
        }
    }
    Timer {
        id: stopRepeatTimer
        property int countdown: 0
        interval: 100
        repeat: true
        onTriggered: {
            if (countdown-- <= 0) {
                stop()
                return
            }
            root.mcuCmd(Lens.stopFrame)
        }
    }
}
