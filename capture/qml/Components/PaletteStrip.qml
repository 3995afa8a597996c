import QtQuick 2.15

// A palette drawn left (lowest) to right (highest) from its 256 {R, G, B} entries.
Canvas {
    id: root
    property var table: []
    onTableChanged: requestPaint()
    onWidthChanged: requestPaint()
    onPaint: {
        var ctx = getContext("2d")
        ctx.clearRect(0, 0, width, height)
        if (!table || table.length === 0)
            return
        for (var x = 0; x < width; ++x) {
            var c = table[Math.min(table.length - 1, Math.floor(x * table.length / width))]
            ctx.fillStyle = Qt.rgba(c.R / 255, c.G / 255, c.B / 255, 1)
            ctx.fillRect(x, 0, 1, height)
        }
    }
}
