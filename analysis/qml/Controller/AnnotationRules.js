.pragma library

// Rules of the annotation tool bar, its font and colour boxes and the tool bar switcher.

// The tool a click on a tool button leaves in the view: the button's tool, or none when that
// tool was already chosen. Each button shows itself chosen exactly while the view holds its tool.
function choose(current, action, none) {
    return current === action ? none : action
}

// Index of the first colour entry ({hexCode}) equal to the colour (as colours, not as texts),
// -1 when none is.
function indexOfColor(entries, color) {
    for (var i = 0; i < entries.length; ++i)
        if (Qt.colorEqual(entries[i].hexCode, color))
            return i
    return -1
}

// Index of the first entry whose text equals the value, -1 when none does.
function indexOfText(entries, value) {
    var text = String(value)
    for (var i = 0; i < entries.length; ++i)
        if (String(entries[i]) === text)
            return i
    return -1
}

// The point sizes of the font box.
function pointSizes() {
    var sizes = []
    for (var s = 5; s <= 99; ++s)
        sizes.push(String(s))
    return sizes
}

// A drop-down list opens above its box only when there is more room above than below.
function opensAbove(spaceAbove, spaceBelow) {
    return spaceAbove > spaceBelow
}

// Size of the tool bar switcher: the open tab row, or a small handle when folded away.
function switcherSize(active, activeWidth) {
    return active ? { width: activeWidth, height: 50 } : { width: 50, height: 12 }
}

// The editor of a text annotation over its text: the text's box grown by the border and the
// button row, from the annotation's parameters in item coordinates.
function editorGeometry(params, buttonHeight) {
    return { x: params.x - 2, y: params.y - 2, width: params.width + 4, height: params.height + 4 + buttonHeight }
}
