.pragma library

// Window placement at start from the saved options. Pure: screens and options come in, a
// placement goes out.

var minWidth = 640
var minHeight = 480
// Window.Windowed, Window.Maximized, Window.FullScreen: the only states restored.
var restorable = [2, 4, 5]

// saved: {left, top, width, height, visibility} (-1 = never saved).
// available: {x, y, width, height} of the primary screen's available area.
// screens: list of {x, y, width, height}, the available areas of every screen.
// Returns {x, y, width, height, visibility}.
function place(saved, available, screens) {
    var width = saved.width
    var height = saved.height
    if (!(width >= minWidth))
        width = available.width <= 1280 ? 1024 : 1500
    if (!(height >= minHeight))
        height = available.height <= 800 ? 700 : 850
    var x = saved.left
    var y = saved.top
    var centred = { x: available.x + Math.round((available.width - width) / 2),
                    y: available.y + Math.round((available.height - height) / 2) }
    if (x === -1 || y === -1 || x === undefined || y === undefined || !reachable(x, y, width, screens)) {
        x = centred.x
        y = centred.y
    }
    var visibility = restorable.indexOf(saved.visibility) >= 0 ? saved.visibility : 2
    if (visibility === 2 && (width > available.width || height > available.height)) {
        // Shown maximised; the normal geometry stays inside the available area as well, for
        // desktops that do not maximise.
        visibility = 4
        width = Math.min(width, available.width)
        height = Math.min(height, available.height)
        x = available.x + Math.round((available.width - width) / 2)
        y = available.y + Math.round((available.height - height) / 2)
    }
    return { x: x, y: y, width: width, height: height, visibility: visibility }
}

// True when the window's title bar (its top 40 pixels, at least 100 wide) lies on some screen.
function reachable(x, y, width, screens) {
    for (var i = 0; i < screens.length; ++i) {
        var s = screens[i]
        var left = Math.max(x, s.x)
        var right = Math.min(x + width, s.x + s.width)
        var top = Math.max(y, s.y)
        var bottom = Math.min(y + 40, s.y + s.height)
        if (right - left >= 100 && bottom - top >= 20)
            return true
    }
    return false
}

// Page scale: the pages are laid out for a height of 800 and scaled down, never up.
function scaleFor(windowHeight) {
    if (!(windowHeight > 0))
        return 1
    return Math.min(1, windowHeight / 800)
}
