.pragma library

// Rules for texts typed into the options and administrator panels.

// A filter wavelength: an integer 0 … 2000 (nm).
function isWavelength(text) {
    var t = String(text).trim()
    if (!/^\d{1,4}$/.test(t))
        return false
    return parseInt(t, 10) <= 2000
}

// A colour as "#rrggbb".
function isColour(text) {
    return /^#[0-9a-fA-F]{6}$/.test(String(text).trim())
}

// Option "vid_pid": hexadecimal 16-bit ids, vendor and product alternating, comma-separated; the
// same rule the USB side applies when it searches for the controller.
function isVidPid(text) {
    var t = String(text)
    if (t.trim().length === 0)
        return false
    var items = t.split(",")
    if (items.length % 2 !== 0)
        return false
    for (var i = 0; i < items.length; ++i) {
        var item = items[i].trim()
        if (!/^(0[xX])?[0-9a-fA-F]+$/.test(item) || parseInt(item, 16) > 0xFFFF)
            return false
    }
    return true
}
