.pragma library
// Decisions of the image page that need no page object: light classes, inversion, overlay
// branches, gray-window clamps, strip index rules and Save As targets. The page passes in what
// it knows and applies the answer.

var maxGray = 65535

// Overlay controls and plan of an image by the light it was taken with.
function planForLight(light) {
    if (light === "uv_penetrate")
        return { planName: "rna", imageMergeVisible: false, chemiWhiteVisible: false, fluorRGBVisible: false }
    if (light === "white_down")
        return { planName: "protein", imageMergeVisible: false, chemiWhiteVisible: false, fluorRGBVisible: false }
    if (["red", "green", "blue", "uv_reflex1", "uv_reflex2"].indexOf(light) >= 0)
        return { planName: "fluor", imageMergeVisible: true, chemiWhiteVisible: false, fluorRGBVisible: true }
    return { planName: "chemi", imageMergeVisible: true, chemiWhiteVisible: true, fluorRGBVisible: false }
}

// The service inverts the gray mapping unless the record says 2 or 4.
function recordInvert(imageInvert) {
    return !(imageInvert === 2 || imageInvert === 4)
}

function isColorTableInvert(imageInvertFlag, paletteName) {
    var flag = imageInvertFlag === undefined || imageInvertFlag === null ? 0 : imageInvertFlag
    if (flag === 0 || flag === 1 || flag === 4)
        return true
    if (flag === 2)
        return paletteName === "Gray"
    return false
}

// A palette name to use: a missing or unknown palette shows Gray.
function paletteOrGray(name, knownNames) {
    if (!name || knownNames.indexOf(name) < 0)
        return "Gray"
    return name
}

// Which overlay branch draws the picture (4 plain, 5 overlap, 6 chemi only, 7 marker only).
function overlayBranch(overlayVisible, chemiOn, markerOn) {
    if (!overlayVisible || (!chemiOn && !markerOn))
        return 4
    if (chemiOn && markerOn)
        return 5
    if (chemiOn)
        return 6
    return 7
}

// Service flags of a branch; `invert` and `tableInvert` are the record's.
function branchFlags(branch, invert, tableInvert) {
    switch (branch) {
    case 5: return { invert: false, showMarker: true, showChemi: true, colorTableInvert: true }
    case 7: return { invert: false, showMarker: true, showChemi: false, colorTableInvert: true }
    default: return { invert: invert, showMarker: false, showChemi: true, colorTableInvert: tableInvert }
    }
}

// The marker window of a record; missing values give 0 … 20000.
function markerWindow(record) {
    var low = record ? record.grayLowMarker : undefined
    var high = record ? record.grayHighMarker : undefined
    low = (low === undefined || low === null || low === "") ? 0 : Number(low)
    high = (high === undefined || high === null || high === "" || Number(high) === 0) ? 20000 : Number(high)
    return { low: low, high: high }
}

// Field clamps. While typing: low below high, both within 0 … 65535.
function clampLowTyping(low, high) {
    low = Math.max(0, Math.round(low))
    if (low >= high)
        low = high === 0 ? 0 : high - 1
    return Math.min(maxGray, low)
}
function clampHighTyping(high) {
    return Math.max(0, Math.min(maxGray, Math.round(high)))
}
// On finishing the high field: above the low value.
function clampHighFinished(high, low) {
    high = clampHighTyping(high)
    if (high <= low)
        high = low === maxGray ? maxGray : low + 1
    return high
}

// The automatic window's high value: the middle of the range when asked.
function autoHigh(low, high, middle) {
    return middle ? (high - low) / 2 + low : high
}

// One step of a held "-"/"+" button: elapsed counts from 1000 ms and grows by 100 per tick.
function holdStep(elapsedMs, up) {
    var step = elapsedMs / 500
    return up ? step : -step
}
// Moves the low or the high value by `step`, keeping low < high within 0 … 65535.
function moveWindow(low, high, isLow, step) {
    if (isLow) {
        var l = low + step
        if (l < 1)
            l = 0
        if (l >= high)
            l = high - 1
        return { low: Math.round(l), high: high }
    }
    var h = high + step
    if (h > maxGray)
        h = maxGray
    if (h <= low)
        h = low + 1
    return { low: low, high: Math.round(h) }
}

// The active index after removing the entry at `removed` (−1 when the active entry goes).
function indexAfterRemove(active, removed) {
    if (active < 0 || removed === active)
        return -1
    return removed < active ? active - 1 : active
}
// The active index after inserting an entry at the front.
function indexAfterInsertFront(active) {
    return active < 0 ? -1 : active + 1
}

// Save As: file types in the dialog's order, their formats and extensions.
var saveFormats = ["tiff16", "tiff8", "tiff24", "jpeg", "png"]
function formatOfFilter(index) {
    return saveFormats[index] || "tiff16"
}
function extensionOf(format) {
    return format === "jpeg" ? "jpg" : (format === "png" ? "png" : "tif")
}
// The chosen file with the extension of the format (an existing other extension is replaced).
function targetFileName(path, format) {
    var ext = extensionOf(format)
    var slash = path.lastIndexOf("/")
    var dot = path.lastIndexOf(".")
    var base = dot > slash ? path.substring(0, dot) : path
    return base + "." + ext
}
// A Save As target may not be the open image, its marker or its thumbnail.
function isProtectedTarget(target, record) {
    if (!target || !record)
        return false
    var own = [record.imageFile, record.imageWhiteFile, record.imageThumbFile]
    for (var i = 0; i < own.length; ++i)
        if (own[i] && own[i] === target)
            return true
    return false
}

// Whether a marker file replaced by `newFile` may go: only when no catalogue row names it any
// more (`references`, -1 when unknown).
function markerFileUnused(oldFile, newFile, references) {
    return !!oldFile && oldFile !== newFile && references === 0
}

// The catalogue list (oldest first) as strip entries, newest first, each file once.
function stripOrder(images) {
    var seen = {}
    var out = []
    for (var i = images.length - 1; i >= 0; --i) {
        var file = images[i].imageFile
        if (!file || seen[file])
            continue
        seen[file] = true
        out.push(images[i])
    }
    return out
}

// ---- colour channels (1 red, 2 green, 3 blue) ----

// The fluorescence branch: the composite when the image is the file of its own channel.
function fluorBranch(colorChannel, channelFile, imageFile) {
    return colorChannel > 0 && imageFile !== "" && channelFile === imageFile ? "1.1" : "2"
}
// `files` holds the service's file of each channel at index 1 … 3. Answers which other channels
// hold `activeFile` (they are emptied) and which previous file loses `channel` (or "").
function channelChanges(channel, activeFile, files) {
    var others = []
    if (activeFile)
        for (var c = 1; c <= 3; ++c)
            if (c !== channel && files[c] === activeFile)
                others.push(c)
    var prev = files[channel]
    var previousFile = prev && prev !== activeFile ? prev : ""
    return { emptied: others, previousFile: previousFile }
}
// The window of a channel file from its catalogue record; a file without one shows 0 … 65535.
function channelWindow(record) {
    if (!record || !record.imageFile)
        return { low: 0, high: maxGray }
    var low = Number(record.grayLow || 0), high = Number(record.grayHigh || 0)
    if (high <= low)
        return { low: 0, high: maxGray }
    return { low: low, high: high }
}
function channelDotColor(channel) {
    return ["transparent", "#dd0000", "#00dd00", "#4295f5"][channel] || "transparent"
}

// ---- strip groups ----

var groupColorEnum = ["#A65959", "#58FAF4", "#F8E0F1", "#D0F5A9", "#292A0A", "#240B3B", "#0B3B0B"]
// The colour of a series: `state` {map, index} remembers the colours given so far. Ids not above
// 0 have none; a new id takes the next colour, the first "#58FAF4", wrapping after the seventh.
function groupColor(state, groupId) {
    var id = Number(groupId)
    if (!(id > 0))
        return "transparent"
    if (state.map[id] !== undefined)
        return state.map[id]
    state.index = state.index + 1 > 6 ? 0 : state.index + 1
    state.map[id] = groupColorEnum[state.index]
    return state.map[id]
}

// ---- keys and zoom ----

// The strip index after Left (−1) or Right (+1) from `active` in `count` entries (stays at the ends;
// from no entry, Right takes the first).
function stepIndex(active, count, delta) {
    if (count <= 0)
        return -1
    if (active < 0)
        return delta > 0 ? 0 : -1
    return Math.max(0, Math.min(count - 1, active + delta))
}
// The scroll position keeping its relative place when the visible part changes from `oldRatio`
// to `newRatio` of the content (position and ratios as fractions of the content).
function keptPosition(oldPosition, oldRatio, newRatio) {
    if (newRatio >= 1)
        return 0
    if (oldRatio >= 1)
        return (1 - newRatio) / 2
    return oldPosition / (1 - oldRatio) * (1 - newRatio)
}
// A dropped URL list: the first local TIFF file, or "".
function droppedTiff(urls) {
    for (var i = 0; i < urls.length; ++i) {
        var u = String(urls[i])
        if (/\.tiff?$/i.test(u))
            return u
    }
    return ""
}
