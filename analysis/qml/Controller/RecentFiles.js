.pragma library

// The recently opened pictures: newest first, each once, at most `max`.
function push(list, file, max) {
    var out = [file]
    for (var i = 0; i < list.length && out.length < max; ++i)
        if (list[i] !== file)
            out.push(list[i])
    return out
}

// The stored list (a JSON array of paths); anything else reads as none.
function parse(text) {
    try {
        var v = JSON.parse(text)
        if (!Array.isArray(v))
            return []
        return v.filter(function(f) { return typeof f === "string" && f !== "" })
    } catch (e) {
        return []
    }
}

// The menu text of a path: the file name, then its folder.
function title(path) {
    var p = String(path)
    var cut = Math.max(p.lastIndexOf("/"), p.lastIndexOf("\\"))
    return cut < 0 ? p : p.substring(cut + 1) + "  —  " + p.substring(0, cut)
}
