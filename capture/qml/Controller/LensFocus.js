.pragma library
// The motorised lens: its command language ("focus,..."), the motor frames, the controller's
// replies and the steps of the layer auto focus. No QML objects are touched here.

var nearCmd = 0x63
var farCmd = 0x64
var stopCmd = 0x67
var stopFrame = "5a,a5,00,02,01,67,aa,bb"
var maxCount = 0xffffff

var builtInNear = [3300, 9500, 17100, -1]
var builtInFar = [20200, 14600, 7300, -1]

function hex(n) {
    return (n >>> 0).toString(16)
}

// Default move: run to the end stop at full speed, reply expected.
function defaultMove() {
    return { count: 0, targetSpeed: 59, acceleration: 2, startSpeed: 199, noReply: false }
}

// Frame of a move. A move from an end stop sends no count: the motor runs to the stop first.
function moveFrame(direction, move, fromEndStop) {
    var c = fromEndStop ? 0 : move.count
    return ["5a", "a5", "00", "a", "01", hex(direction),
            hex((c >> 16) & 0xff), hex((c >> 8) & 0xff), hex(c & 0xff),
            hex(move.targetSpeed), hex(move.acceleration),
            hex((move.startSpeed >> 8) & 0xff), hex(move.startSpeed & 0xff),
            move.noReply ? "1" : "0", "aa", "bb"].join(",")
}

function wholeIn(text, low, high) {
    if (!/^-?[0-9]+$/.test(String(text).trim()))
        return NaN
    var n = parseInt(text, 10)
    return n >= low && n <= high ? n : NaN
}

// Reads the move fields (count, target speed, acceleration, start speed, no-reply) over the
// defaults; null when a field is not a number in its range.
function readMove(fields) {
    var move = defaultMove()
    var limits = [["count", 0, maxCount], ["targetSpeed", 0, 255], ["acceleration", 0, 255],
                  ["startSpeed", 0, 0xffff], ["noReply", 0, 1]]
    for (var i = 0; i < fields.length && i < limits.length; ++i) {
        var v = wholeIn(fields[i], limits[i][1], limits[i][2])
        if (isNaN(v))
            return null
        move[limits[i][0]] = limits[i][0] === "noReply" ? v === 1 : v
    }
    return move
}

// A command of the lens language, checked: { kind, ... } or { kind: "invalid", reason }.
function parseCommand(cmd) {
    var text = String(cmd).trim()
    if (text === "show af")
        return { kind: "showAf" }
    var f = text.split(",")
    if (f.length < 2 || f[0] !== "focus")
        return { kind: "invalid", reason: "not a lens command" }
    var key = f[1]
    if (key === "auto")
        return { kind: f[2] === "test" ? "autoTest" : "auto" }
    if (key === "stop")
        return { kind: "stop" }
    if (key === "setlayer") {
        if (f.length !== 10)
            return { kind: "invalid", reason: "setlayer needs eight numbers" }
        var values = []
        for (var i = 2; i < 10; ++i) {
            var v = wholeIn(f[i], -1, maxCount)
            if (isNaN(v))
                return { kind: "invalid", reason: "setlayer value is not a count" }
            values.push(v)
        }
        return { kind: "setlayer", values: values }
    }
    if (key === "tolayer") {
        var layer = wholeIn(f[2], 1, 4)
        if (isNaN(layer))
            return { kind: "invalid", reason: "layer outside 1...4" }
        return { kind: "tolayer", layer: layer }
    }
    if (key === "near_repeat" || key === "far_repeat") {
        if (f.length < 4)
            return { kind: "invalid", reason: "repeat needs an interval and a count" }
        var interval = wholeIn(f[2], 1, 60000)
        // The fields after the interval move one place forward; the last keeps its place too.
        var shifted = f.slice(3).concat([f[f.length - 1]])
        var repeated = readMove(shifted)
        if (isNaN(interval) || !repeated)
            return { kind: "invalid", reason: "repeat field out of range" }
        return { kind: "repeat", direction: key === "near_repeat" ? nearCmd : farCmd, interval: interval, move: repeated }
    }
    if (key === "near" || key === "far" || key === "nearest" || key === "farthest") {
        var move = readMove(f.slice(2))
        if (!move)
            return { kind: "invalid", reason: "move field out of range" }
        return { kind: "move", direction: key === "near" || key === "nearest" ? nearCmd : farCmd,
                 fromNearest: key === "nearest", fromFarthest: key === "farthest", move: move }
    }
    return { kind: "invalid", reason: "unknown keyword" }
}

// A controller reply line: "nearest", "farthest", "nearDone", "farDone", "stopped" or "".
function replyKind(line) {
    switch (line) {
    case "data_received,5a,a5,0,2,1,63,aa,bb": return "nearest"
    case "data_received,5a,a5,0,2,1,64,aa,bb": return "farthest"
    case "data_received,5a,a5,0,3,1,63,1,aa,bb": return "nearDone"
    case "data_received,5a,a5,0,3,1,64,1,aa,bb": return "farDone"
    case "data_received,5a,a5,0,2,1,67,aa,bb": return "stopped"
    }
    return ""
}

// Layer positions from the administrator's eight counts: used only when layers 1-3 are positive
// and ordered (rising from the near stop, falling from the far stop); null otherwise.
function layerPositions(list) {
    if (!Array.isArray(list) || list.length < 8)
        return null
    var n = [], f = []
    for (var i = 0; i < 4; ++i) {
        n.push(Number(list[i]))
        f.push(Number(list[i + 4]))
    }
    for (var j = 0; j < 3; ++j) {
        if (!(n[j] > 0 && n[j] <= maxCount && f[j] > 0 && f[j] <= maxCount))
            return null
        if (j > 0 && !(n[j] > n[j - 1] && f[j] < f[j - 1]))
            return null
    }
    return { near: n, far: f }
}

// The layer with the largest measure (1-4; ties keep the lower layer), 0 when none is above 0.
function bestLayer(diffs) {
    var best = 0, bestValue = 0
    for (var i = 0; i < 4; ++i) {
        var v = parseInt(diffs[i], 10)
        if (v > bestValue) {
            best = i + 1
            bestValue = v
        }
    }
    return best
}

// One step of the layer auto focus from `state`: { next, command, timeoutMs, code, measure,
// done, failed }. A state that expects a reply or a measure is left as it is.
function afStep(state, near, far, diffs) {
    var moves = {
        idle: { next: "waitingFocusToL1", command: "focus,nearest," + near[0], timeoutMs: 4000, code: "EAF001" },
        hadL1Diff: { next: "waitingFocusToL2", command: "focus,far," + (near[1] - near[0]), timeoutMs: 2000, code: "EAF002" },
        hadL2Diff: { next: "waitingFocusToL3", command: "focus,far," + (near[2] - near[1]), timeoutMs: 3000, code: "EAF004" },
        hadL3Diff: { next: "waitingFocusToL4", command: "focus,far", timeoutMs: 3000, code: "EAF006" }
    }
    var measures = { focusToL1Done: "waitingL1Diff", focusToL2Done: "waitingL2Diff",
                     focusToL3Done: "waitingL3Diff", focusToL4Done: "waitingL4Diff" }
    if (state === "done")
        state = "idle"
    if (moves[state])
        return moves[state]
    if (measures[state])
        return { next: measures[state], measure: true }
    if (state === "hadL4Diff") {
        var m = bestLayer(diffs)
        if (m === 0)
            return { next: "idle", failed: true }
        // Layer 4 is the far end stop, where the lens stands already.
        if (m === 4)
            return { next: "done", done: true }
        return { next: "finishing", command: "focus,near," + far[m - 1], timeoutMs: 5000, code: "EAF007" }
    }
    return { next: state }
}

// The state after a reply during the auto focus ("" when the reply does not advance it).
function afAfterReply(state, kind) {
    if (kind === "farDone") {
        var done = { waitingFocusToL1: "focusToL1Done", waitingFocusToL2: "focusToL2Done", waitingFocusToL3: "focusToL3Done" }
        return done[state] || ""
    }
    if (kind === "farthest" && state === "waitingFocusToL4")
        return "focusToL4Done"
    if (kind === "nearDone" && state === "finishing")
        return "done"
    return ""
}

// The state after a measure: the matching "hadLnDiff", or "" when none was awaited.
function afAfterMeasure(state) {
    var m = /^waitingL([1-4])Diff$/.exec(state)
    return m ? "hadL" + m[1] + "Diff" : ""
}

// Lens firmware whose near/far buttons pick the speed from where they are pressed.
var zonedFirmware = "22.4.13"

// The third of a button of `width` that a press at `x` falls in: "low" (left), "middle", "high".
function speedZone(x, width) {
    if (!(width > 0) || !(x >= 0))
        return "middle"
    var third = Math.floor(3 * x / width)
    return third <= 0 ? "low" : (third === 1 ? "middle" : "high")
}

// What a press of near or far ("near" / "far") does with the lens firmware `version` in `zone`:
// { start, command, release }. Without the zoned firmware the controller's own start (start
// "near"/"far") and stop ("mcuStop"); with it a lens command, stopped by "ensureStop" after the
// runs to the end stop and by "stop" after the repeated short moves.
function pressAction(version, direction, zone) {
    if (version !== zonedFirmware)
        return { start: direction, command: "", release: "mcuStop" }
    if (zone === "low")
        return { start: "", command: "focus," + direction + "_repeat,300,100,199", release: "stop" }
    var speed = zone === "high" ? 59 : 199
    return { start: "", command: "focus," + direction + ",0," + speed + ",2,199,0", release: "ensureStop" }
}

// The lens firmware version of a "lens,info,<version>" answer; null for any other line.
function lensInfoVersion(line) {
    var prefix = "lens,info,"
    if (typeof line !== "string" || line.indexOf(prefix) !== 0)
        return null
    return line.split(",")[2]
}
