.pragma library

// The results as tab-separated text for the clipboard: a title line with one title per lane,
// then one line per band row; a lane without that band leaves its cell empty. The amounts are
// written as plain integers, so a spreadsheet reads them as numbers in every locale.
// lanes: the results model's grays (a list per lane of {grayAmount, ...}).
// title(i): the title of lane i (0-based).
function tabText(lanes, title) {
    if (!lanes || lanes.length === 0)
        return ""
    var titles = []
    var rows = 0
    for (var i = 0; i < lanes.length; ++i) {
        titles.push(title(i))
        rows = Math.max(rows, lanes[i].length)
    }
    var lines = [titles.join("\t")]
    for (var r = 0; r < rows; ++r) {
        var cells = []
        for (var l = 0; l < lanes.length; ++l)
            cells.push(r < lanes[l].length ? String(lanes[l][r].grayAmount) : "")
        lines.push(cells.join("\t"))
    }
    return lines.join("\n") + "\n"
}
