.pragma library

// Geometry of the lane profile and the standard curve charts (plot coordinates, y down).

// The profile as points across the width: the lane's first row at the left, the largest mean
// at the top. An empty or flat profile gives a line along the bottom.
function profilePoints(values, max, width, height) {
    var n = values.length
    var pts = []
    for (var i = 0; i < n; ++i) {
        var x = n > 1 ? i * width / (n - 1) : 0
        var y = max > 0 ? height - values[i] / max * height : height
        pts.push({ x: x, y: y })
    }
    return pts
}

// A band's span and peak along the profile's x axis.
function bandSpan(band, firstRow, count, width) {
    var step = count > 1 ? width / (count - 1) : 0
    return { x0: (band.top - firstRow) * step, x1: (band.bottom - firstRow) * step,
             peak: band.peak >= 0 ? (band.peak - firstRow) * step : -1 }
}

// The ranges of the standard-curve chart: rows (migration) and the logarithm of the weights,
// from every point it shows; a single value is widened so that nothing divides by zero.
function curveFrame(curve, markers, bands) {
    var rows = [], logs = []
    var all = [curve, markers, bands]
    for (var a = 0; a < all.length; ++a)
        for (var i = 0; i < (all[a] ? all[a].length : 0); ++i) {
            if (!(all[a][i].weight > 0))
                continue
            rows.push(all[a][i].row)
            logs.push(Math.log(all[a][i].weight) / Math.LN10)
        }
    if (rows.length === 0)
        return null
    var f = { rowMin: Math.min.apply(null, rows), rowMax: Math.max.apply(null, rows),
              logMin: Math.min.apply(null, logs), logMax: Math.max.apply(null, logs) }
    if (f.rowMax === f.rowMin) { f.rowMin -= 1; f.rowMax += 1 }
    if (f.logMax === f.logMin) { f.logMin -= 0.5; f.logMax += 0.5 }
    return f
}

// The calibration curve cut at the first and the last marker: between them it is measured, before
// and after them it is extrapolated (and a fitted curve may dive there), so the chart draws those
// parts apart and takes its frame from the measured part. Each part keeps the marker rows at its
// ends so the three join. Without markers the whole curve counts as measured.
function curveParts(curve, markers) {
    var parts = { before: [], measured: [], after: [] }
    if (!markers || markers.length === 0) {
        parts.measured = curve ? curve.slice() : []
        return parts
    }
    var rows = markers.map(function(m) { return m.row })
    var first = Math.min.apply(null, rows), last = Math.max.apply(null, rows)
    for (var i = 0; i < (curve ? curve.length : 0); ++i) {
        var p = curve[i]
        if (p.row <= first)
            parts.before.push(p)
        if (p.row >= last)
            parts.after.push(p)
        if (p.row >= first && p.row <= last)
            parts.measured.push(p)
    }
    return parts
}

// A point {row, weight} of the curve chart: migration to the right, larger weights up.
function curvePoint(p, frame, width, height) {
    var log = Math.log(p.weight) / Math.LN10
    return { x: (p.row - frame.rowMin) / (frame.rowMax - frame.rowMin) * width,
             y: height - (log - frame.logMin) / (frame.logMax - frame.logMin) * height }
}
