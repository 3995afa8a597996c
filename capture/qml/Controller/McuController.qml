import QtQuick 2.15
import WzCapture 1.0
import "McuReply.js" as McuReply

// The cabinet's instrument controller as the capture page uses it: the device chosen and opened,
// then the firmware of the main and the lens board queried. A main board that does not answer is
// reconnected up to three times before responseTimeout; a silent lens board is asked three more
// times and then left. ready() follows the firmware queries; after a lens reply "lens,info" is
// issued, which the console answers with the lens firmware version.
WzMcu {
    id: root

    property real timeScale: 1
    property int connectMainCount: 3
    property int lensRetries: 3
    property string activeCmd: ""
    property string mainFirmwareVersion: ""
    property string lensFirmwareVersion: ""

    signal ready()
    signal responseTimeout(string cmd)
    // No controller found, or several and none chosen.
    signal noController()
    signal severalControllers()

    function savedSn() {
        return typeof dbService !== "undefined" ? dbService.readStrOption("opened_usb_sn", "") : ""
    }

    function queryMcuInfo() {
        lensRetries = 3
        queryMainInfo()
    }
    function queryMainInfo() {
        activeCmd = "query_main_info"
        exec("send_data," + getOpenId() + "," + McuReply.mainQueryFrame)
        setResponseTimeout(1000)
    }
    function isQueryLens() { return true }
    function queryLensInfo() {
        activeCmd = "query_lens_info"
        exec("send_data," + getOpenId() + "," + McuReply.lensQueryFrame)
        setResponseTimeout(300)
    }
    // A reply crosses the USB link in real time: a scaled clock never waits less than 250 ms.
    function setResponseTimeout(ms) {
        responseTimer.interval = Math.max(ms * timeScale, Math.min(ms, 250))
        responseTimer.restart()
    }
    function unsetResponseTimeout() { responseTimer.stop() }
    function reconnectMcu() {
        reconnectTimer.step = 0
        reconnectTimer.start()
    }
    function finishQueries() {
        activeCmd = ""
        unsetResponseTimeout()
        ready()
    }

    onDevicesChanged: {
        if (connected || reconnectTimer.running)
            return
        var choice = McuReply.chooseDevice(devices, savedSn())
        if (choice.action === "open") {
            openDevice(choice.device.bus, choice.device.address)
        } else if (choice.action === "several") {
            console.warn("Several controllers found and none chosen")
            severalControllers()
        } else if (availableCount === 0) {
            noController()
        }
    }
    onOpened: {
        if (typeof dbService !== "undefined")
            dbService.saveStrOption("opened_usb_sn", sn)
        queryMcuInfo()
    }
    onResponse: {
        var reply = McuReply.firmwareReply(response)
        if (!reply)
            return
        if (reply.board === "main" && activeCmd === "query_main_info") {
            mainFirmwareVersion = reply.version
            console.log("[mcu]mainFirmwareVersion:", reply.version)
            console.log("[mcu]mainFirmwareDate:", reply.year + "-" + reply.month + "-" + reply.day)
            connectMainCount = 3
            if (isQueryLens())
                queryLensInfo()
            else
                finishQueries()
        } else if (reply.board === "lens" && activeCmd === "query_lens_info") {
            lensFirmwareVersion = reply.version
            console.log("[mcu]lensFirmwareVersion:", reply.version)
            console.log("[mcu]lensFirmwareDate:", reply.year + "-" + reply.month + "-" + reply.day)
            finishQueries()
            // The focus buttons learn the lens firmware from the answer.
            if (typeof window !== "undefined" && window.execCommand)
                window.execCommand("lens,info")
        }
    }

    // The console's "main,info" and "lens,info" are answered with the firmware versions.
    property Connections consoleCommands: Connections {
        target: typeof window !== "undefined" ? window : null
        ignoreUnknownSignals: true
        function onDebugCommand(cmd) {
            var answer = McuReply.infoAnswer(cmd, root.mainFirmwareVersion, root.lensFirmwareVersion)
            if (answer !== "")
                window.sendCommandResponse(answer)
        }
    }

    // The object has no default property: its timers are held in properties.
    property Timer responseTimer: Timer {
        id: responseTimer
        onTriggered: {
            if (root.activeCmd === "query_main_info") {
                if (root.connectMainCount > 0) {
                    --root.connectMainCount
                    console.warn("[mcu]query_main_info timed out, reconnecting")
                    root.reconnectMcu()
                } else {
                    root.activeCmd = ""
                    root.responseTimeout("query_main_info")
                }
            } else if (root.activeCmd === "query_lens_info") {
                if (root.lensRetries > 0) {
                    --root.lensRetries
                    root.queryLensInfo()
                } else {
                    console.warn("[mcu]query_lens_info timed out")
                    root.finishQueries()
                }
            }
        }
    }
    // Reset frame, close, open again, one step every 500 ms.
    property Timer reconnectTimer: Timer {
        id: reconnectTimer
        property int step: 0
        interval: 500 * root.timeScale
        repeat: true
        onTriggered: {
            if (step === 0)
                root.exec("send_data," + root.getOpenId() + "," + McuReply.mainResetFrame)
            else if (step === 1)
                root.uninit()
            else {
                stop()
                root.init()
            }
            ++step
        }
    }
}
