.pragma library
// The instrument controller's start-up: which device to open and the firmware replies.

var mainQueryFrame = "5a,a5,0,2,a,e3,aa,bb"
var lensQueryFrame = "5a,a5,0,2,1,e3,aa,bb"
var mainResetFrame = "5a,a5,0,2,a,a1,aa,bb"

// The device to open among those listed: { action: "open", device } with one openable device
// (one with a serial number) or the one whose serial was saved; "none" when nothing is listed or
// openable; "several" when more than one is there and none was saved.
function chooseDevice(devices, savedSn) {
    var openable = []
    for (var i = 0; i < (devices ? devices.length : 0); ++i)
        if (devices[i] && devices[i].sn)
            openable.push(devices[i])
    if (openable.length === 0)
        return { action: "none", device: null }
    if (openable.length === 1)
        return { action: "open", device: openable[0] }
    for (var j = 0; j < openable.length; ++j)
        if (savedSn && openable[j].sn === savedSn)
            return { action: "open", device: openable[j] }
    return { action: "several", device: null }
}

// A firmware reply line: { board: "main" | "lens", version "a.b.c", year, month, day } or null.
// The three numbers are hexadecimal fields 7-9 of a line of exactly 12 fields.
function firmwareReply(line) {
    var board = ""
    if (line.indexOf("data_received,5a,a5,0,5,a,e3") === 0)
        board = "main"
    else if (line.indexOf("data_received,5a,a5,0,5,1,e3") === 0)
        board = "lens"
    else
        return null
    var fields = line.split(",")
    if (fields.length !== 12)
        return null
    var n = []
    for (var i = 7; i <= 9; ++i) {
        if (!/^[0-9a-fA-F]{1,2}$/.test(fields[i]))
            return null
        n.push(parseInt(fields[i], 16))
    }
    return { board: board, version: n.join("."), year: 2000 + n[0], month: n[1], day: n[2] }
}

// The answer to the console's "main,info" / "lens,info": the command, "," and the board's
// firmware version (empty while unknown); "" for any other command.
function infoAnswer(cmd, mainVersion, lensVersion) {
    if (cmd === "main,info")
        return "main,info," + mainVersion
    if (cmd === "lens,info")
        return "lens,info," + lensVersion
    return ""
}
