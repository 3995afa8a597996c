.pragma library

// Rules of the molecular-weight and content panels and of the results table's columns.

// The marker values of the molecular-weight panel: one per line, every line kept (an empty or
// unreadable line counts as no weight for its band), line ends of any platform.
function markerNumbers(text) {
    return String(text).replace(/\r/g, "").split("\n")
}

// Whether bands are darker than the background in the stored picture: they look black on the
// screen, or white on an inverted display (one of the two, not both).
function blackBand(bandsLookDark, displayInverted) {
    return Boolean(bandsLookDark) !== Boolean(displayInverted)
}

// The display inversion a command-line open asks for (true or false), or null when the picture
// did not come from the command line.
function commandInvert(openParams) {
    if (!openParams || openParams.openByCommand !== true || openParams.imageInvert === undefined)
        return null
    return openParams.imageInvert === true
}

// An integer typed into a field that takes min … max, or null when it is not one.
function intInRange(text, min, max) {
    var s = String(text).replace("%", "").trim()
    if (!/^[0-9]+$/.test(s))
        return null
    var v = parseInt(s, 10)
    return v >= min && v <= max ? v : null
}

// The band that a click on a results cell selects: {lane, band}, both -1 for a cell without a
// band (its gray text is empty).
function selectedBand(cell, row, column) {
    if (!cell || cell.grayAmount === undefined || String(cell.grayAmount) === "")
        return { lane: -1, band: -1 }
    return { lane: column, band: row }
}

// A content standard needs a selected band.
function canSetContent(laneIndex, bandIndex) {
    return laneIndex >= 0 && bandIndex >= 0
}

// The extra columns under each lane title, in their order, from the view's analysis options.
function subColumns(options) {
    var keys = []
    if (!options)
        return keys
    if (options.molecularQuantityEnabled === true)
        keys.push("molecularQuantity")
    if (options.showGrayPercent === true)
        keys.push("grayPercentStr")
    if (options.showContent === true)
        keys.push("contentStr")
    return keys
}

// Width of a lane column holding the gray amount and `extra` more values.
function columnWidth(extra) {
    switch (extra + 1) {
    case 1: return 100
    case 2: return 150
    case 3: return 200
    case 4: return 250
    }
    return 150
}

// Header height: a second line names the values when there is more than the gray amount.
function headerHeight(extra) {
    return extra > 0 ? 44 : 24
}
