.pragma library

// Window placement at start from the saved options. Pure: screens and options come in, a
// placement goes out.

var minWidth = 800
var minHeight = 560
// Window.Windowed, Window.Maximized, Window.FullScreen: the only states restored. Minimised,
// hidden and automatic would start the program where the user cannot see it.
var restorable = [2, 4, 5]

// saved: {left, top, width, height, visibility} (-1 = never saved).
// available: {x, y, width, height} of the primary screen's available area.
// screens: list of {x, y, width, height}, the available areas of every screen.
// Returns {x, y, width, height, visibility}.
function place(saved, available, screens) {
    var width = saved.width
    var height = saved.height
    if (!(width >= minWidth))
        width = available.width <= 1280 ? 1024 : 1400
    if (!(height >= minHeight))
        height = available.height <= 800 ? 700 : 860
    width = Math.min(width, Math.max(minWidth, available.width))
    height = Math.min(height, Math.max(minHeight, available.height))
    var x = saved.left
    var y = saved.top
    if (x === undefined || y === undefined || x === -1 || y === -1 || !reachable(x, y, width, screens)) {
        x = available.x + Math.round((available.width - width) / 2)
        y = available.y + Math.round((available.height - height) / 2)
    }
    var visibility = restorable.indexOf(saved.visibility) >= 0 ? saved.visibility : 2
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
