import QtQuick 2.15
import QtTest 1.15
import "qrc:/Controller/LensFocus.js" as Lens
import "qrc:/Components"

TestCase {
    name: "LensFocus"

    // Commands to frames, with the examples of the lens protocol.
    function test_frames_data() {
        return [
            { tag: "far at full speed", cmd: "focus,far,0,59,2,199,0", fromEnd: false, frame: "5a,a5,00,a,01,64,0,0,0,3b,2,0,c7,0,aa,bb" },
            { tag: "far by 500 steps", cmd: "focus,far,500", fromEnd: false, frame: "5a,a5,00,a,01,64,0,1,f4,3b,2,0,c7,0,aa,bb" },
            { tag: "nearest runs to the stop first", cmd: "focus,nearest,3300", fromEnd: true, frame: "5a,a5,00,a,01,63,0,0,0,3b,2,0,c7,0,aa,bb" },
            { tag: "near without reply", cmd: "focus,near,1,199,2,300,1", fromEnd: false, frame: "5a,a5,00,a,01,63,0,0,1,c7,2,1,2c,1,aa,bb" },
            { tag: "largest count", cmd: "focus,far,16777215", fromEnd: false, frame: "5a,a5,00,a,01,64,ff,ff,ff,3b,2,0,c7,0,aa,bb" }
        ]
    }
    function test_frames(data) {
        var c = Lens.parseCommand(data.cmd)
        compare(c.kind, "move")
        compare(Lens.moveFrame(c.direction, c.move, data.fromEnd), data.frame)
    }

    // The reversed second half of a "nearest" move carries its count.
    function test_nearestReversed() {
        var c = Lens.parseCommand("focus,nearest,3300")
        verify(c.fromNearest)
        compare(Lens.moveFrame(Lens.farCmd, c.move, false), "5a,a5,00,a,01,64,0,c,e4,3b,2,0,c7,0,aa,bb")
    }

    function test_repeat() {
        var c = Lens.parseCommand("focus,far_repeat,300,100,199")
        compare(c.kind, "repeat")
        compare(c.interval, 300)
        compare(Lens.moveFrame(c.direction, c.move, false), "5a,a5,00,a,01,64,0,0,64,c7,c7,0,c7,0,aa,bb")
    }

    // Console commands are checked before anything is sent.
    function test_parseCommand_data() {
        return [
            { tag: "layer 2", cmd: "focus,tolayer,2", kind: "tolayer" },
            { tag: "layer 0", cmd: "focus,tolayer,0", kind: "invalid" },
            { tag: "layer 5", cmd: "focus,tolayer,5", kind: "invalid" },
            { tag: "layer text", cmd: "focus,tolayer,two", kind: "invalid" },
            { tag: "setlayer", cmd: "focus,setlayer,3300,9500,17100,-1,20200,14600,7300,-1", kind: "setlayer" },
            { tag: "setlayer too few", cmd: "focus,setlayer,3300,9500,17100", kind: "invalid" },
            { tag: "setlayer not a number", cmd: "focus,setlayer,3300,x,17100,-1,20200,14600,7300,-1", kind: "invalid" },
            { tag: "count wraps 24 bits", cmd: "focus,far,16777216", kind: "invalid" },
            { tag: "negative count", cmd: "focus,near,-5", kind: "invalid" },
            { tag: "speed above a byte", cmd: "focus,far,0,300", kind: "invalid" },
            { tag: "repeat too short", cmd: "focus,far_repeat,300", kind: "invalid" },
            { tag: "one field", cmd: "focus", kind: "invalid" },
            { tag: "unknown", cmd: "focus,sideways", kind: "invalid" },
            { tag: "stop", cmd: "focus,stop", kind: "stop" },
            { tag: "auto", cmd: "focus,auto", kind: "auto" },
            { tag: "auto test", cmd: "focus,auto,test", kind: "autoTest" },
            { tag: "panel", cmd: "show af", kind: "showAf" }
        ]
    }
    function test_parseCommand(data) {
        compare(Lens.parseCommand(data.cmd).kind, data.kind)
    }

    function test_layerPositions_data() {
        return [
            { tag: "calibrated", list: [3300, 9500, 17100, -1, 20200, 14600, 7300, -1], usable: true },
            { tag: "all zero (uncalibrated)", list: [0, 0, 0, 0, 0, 0, 0, 0], usable: false },
            { tag: "not rising", list: [3300, 3000, 17100, -1, 20200, 14600, 7300, -1], usable: false },
            { tag: "far not falling", list: [3300, 9500, 17100, -1, 7300, 14600, 20200, -1], usable: false },
            { tag: "too short", list: [3300, 9500], usable: false },
            { tag: "missing", list: undefined, usable: false }
        ]
    }
    function test_layerPositions(data) {
        compare(Lens.layerPositions(data.list) !== null, data.usable)
    }

    function test_bestLayer_data() {
        return [
            { tag: "tie keeps the lower", diffs: ["10", "40", "40", "5"], best: 2 },
            { tag: "layer 4", diffs: ["1", "2", "3", "9"], best: 4 },
            { tag: "nothing positive", diffs: ["0", "0", "-3", "0"], best: 0 },
            { tag: "not numbers", diffs: ["", "x", "0", "0"], best: 0 }
        ]
    }
    function test_bestLayer(data) {
        compare(Lens.bestLayer(data.diffs), data.best)
    }

    // A whole run with a fake lens that answers every move and a measure per layer: the
    // commands in order and how it ends.
    function run(diffs, missingReplyAt) {
        var near = Lens.builtInNear, far = Lens.builtInFar
        var state = "idle", log = [], measured = []
        for (var guard = 0; guard < 30; ++guard) {
            var step = Lens.afStep(state, near, far, measured)
            state = step.next
            if (step.failed)
                return log.concat(["failed"]).join(";")
            if (step.done && !step.command)
                return log.concat([state]).join(";")
            if (step.command) {
                log.push(step.command + "@" + step.code)
                if (log.length === missingReplyAt)
                    return log.concat(["waiting " + state]).join(";")
                var kind = state === "waitingFocusToL4" ? "farthest" : (state === "finishing" ? "nearDone" : "farDone")
                var after = Lens.afAfterReply(state, kind)
                if (after === "done")
                    return log.concat(["done"]).join(";")
                state = after
            } else if (step.measure) {
                measured.push(diffs[measured.length])
                state = Lens.afAfterMeasure(state)
            }
        }
        return "no end"
    }
    function test_autoFocus_data() {
        var start = "focus,nearest,3300@EAF001;focus,far,6200@EAF002;focus,far,7600@EAF004;focus,far@EAF006"
        return [
            { tag: "best layer 1", diffs: ["50", "40", "30", "20"], want: start + ";focus,near,20200@EAF007;done" },
            { tag: "best layer 3", diffs: ["10", "40", "41", "5"], want: start + ";focus,near,7300@EAF007;done" },
            { tag: "best layer 4 stays at the far stop", diffs: ["1", "2", "3", "9"], want: start + ";done" },
            { tag: "no positive measure", diffs: ["0", "0", "0", "0"], want: start + ";failed" },
            { tag: "reply missing at layer 2", diffs: ["1", "2", "3", "4"], missing: 2,
              want: "focus,nearest,3300@EAF001;focus,far,6200@EAF002;waiting waitingFocusToL2" }
        ]
    }
    function test_autoFocus(data) {
        compare(run(data.diffs, data.missing || 0), data.want)
    }

    // Replies and measures that arrive when the run does not expect them change nothing.
    function test_unexpected() {
        compare(Lens.afAfterReply("idle", "farDone"), "")
        compare(Lens.afAfterReply("waitingL1Diff", "nearDone"), "")
        compare(Lens.afAfterMeasure("idle"), "")
        compare(Lens.afAfterMeasure("waitingFocusToL2"), "")
        compare(Lens.afStep("waitingL2Diff", Lens.builtInNear, Lens.builtInFar, []).next, "waitingL2Diff")
        compare(Lens.afStep("done", Lens.builtInNear, Lens.builtInFar, []).next, "waitingFocusToL1")
    }

    function test_replyKind() {
        compare(Lens.replyKind("data_received,5a,a5,0,2,1,63,aa,bb"), "nearest")
        compare(Lens.replyKind("data_received,5a,a5,0,3,1,64,1,aa,bb"), "farDone")
        compare(Lens.replyKind("data_received,5a,a5,0,2,1,67,aa,bb"), "stopped")
        compare(Lens.replyKind("data_received,5a,a5,0,3,1,64,1,aa,bb,00"), "")
    }

    // Where near/far is pressed picks the speed only with the zoned lens firmware; the release
    // matches how the move was started.
    function test_pressAction_data() {
        return [
            { tag: "left third", version: "22.4.13", dir: "far", x: 10, command: "focus,far_repeat,300,100,199", release: "stop" },
            { tag: "middle third", version: "22.4.13", dir: "near", x: 35, command: "focus,near,0,199,2,199,0", release: "ensureStop" },
            { tag: "right third", version: "22.4.13", dir: "far", x: 69, command: "focus,far,0,59,2,199,0", release: "ensureStop" },
            { tag: "boundary at a third is middle", version: "22.4.13", dir: "near", x: 70 / 3, command: "focus,near,0,199,2,199,0", release: "ensureStop" },
            { tag: "boundary at two thirds is high", version: "22.4.13", dir: "near", x: 140 / 3, command: "focus,near,0,59,2,199,0", release: "ensureStop" },
            { tag: "other firmware", version: "21.1.1", dir: "near", x: 69, command: "", start: "near", release: "mcuStop" },
            { tag: "firmware not known yet", version: "", dir: "far", x: 10, command: "", start: "far", release: "mcuStop" }
        ]
    }
    function test_pressAction(data) {
        var a = Lens.pressAction(data.version, data.dir, Lens.speedZone(data.x, 70))
        compare(a.command, data.command)
        compare(a.release, data.release)
        if (data.start)
            compare(a.start, data.start)
    }

    function test_lensInfoVersion() {
        compare(Lens.lensInfoVersion("lens,info,22.4.13"), "22.4.13")
        compare(Lens.lensInfoVersion("lens,info,"), "")
        compare(Lens.lensInfoVersion("main,info,22.4.13"), null)
        compare(Lens.lensInfoVersion("lens,infos"), null)
    }

    // Focus2 on a page stand-in that records the auto-focus starts and answers a measure.
    QtObject {
        id: fakeService
        property int previewExposureMs: 0
        property int measures: 0
        function getPreviewImageDiff() { ++measures; return "1234" }
    }
    QtObject {
        id: fakePage
        property real timeScale: 0.002
        property bool isPreviewing: true
        property bool exposureRunning: false
        property var mcu: null
        property var captureService: fakeService
        property int starts: 0
        function startAutoFocus() { ++starts; return true }
    }
    Focus2 { id: lens2; page: fakePage }
    SignalSpy { id: frames; target: lens2; signalName: "mcuCmd" }

    // The slow zone's repeated short move: sent at once and at every tick until a stop, after
    // which nothing more is sent.
    function test_repeatUntilStop() {
        frames.clear()
        verify(lens2.execCmd("focus,far_repeat,300,100,199"))
        compare(frames.count, 1)
        var move = "5a,a5,00,a,01,64,0,0,64,c7,c7,0,c7,0,aa,bb"
        compare(frames.signalArguments[0][0], move)
        tryVerify(function() { return frames.count >= 4 })
        compare(frames.signalArguments[3][0], move)
        verify(lens2.execCmd("focus,stop"))
        var stopped = frames.count
        compare(frames.signalArguments[stopped - 1][0], Lens.stopFrame)
        wait(20)
        compare(frames.count, stopped)
    }

    // "focus,auto,test" repeats the auto focus while the preview runs and no capture does,
    // until it is toggled off.
    function test_autoFocusRepeat() {
        fakePage.starts = 0
        verify(lens2.execCmd("focus,auto,test"))
        verify(lens2.autoTestRunning)
        tryVerify(function() { return fakePage.starts >= 2 })
        fakePage.exposureRunning = true
        var during = fakePage.starts
        wait(100)
        compare(fakePage.starts, during)
        fakePage.exposureRunning = false
        tryVerify(function() { return fakePage.starts > during })
        verify(lens2.execCmd("focus,auto,test"))
        verify(!lens2.autoTestRunning)
        var after = fakePage.starts
        wait(100)
        compare(fakePage.starts, after)
    }

    // "show af" toggles the panel and its live measure; a toggle during a "nearest" move keeps
    // the move's way back.
    function test_showAf() {
        verify(!lens2.panelShown)
        verify(lens2.execCmd("focus,nearest,500"))
        verify(lens2.isFromNearest)
        var before = fakeService.measures
        verify(lens2.execCmd("show af"))
        verify(lens2.panelShown)
        verify(lens2.isFromNearest)
        compare(lens2.measure, "1234")
        tryVerify(function() { return fakeService.measures >= before + 3 })
        verify(lens2.execCmd("show af"))
        verify(!lens2.panelShown)
        var shown = fakeService.measures
        wait(20)
        compare(fakeService.measures, shown)
        lens2.stopFocus()
    }
}
