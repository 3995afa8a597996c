import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../Controller/ChartRules.js" as ChartRules

// The lane profile (row means of one lane with its band spans and peaks) and the molecular-weight
// standard curve (marker points, the calibration, the other bands placed on it).
ColumnLayout {
    id: charts
    spacing: 2

    property var imageView
    // The lane to profile (-1: the active or first lane).
    property int laneIndex: -1
    property var profile: ({})
    property var curve: ({})
    property alias currentIndex: tabs.currentIndex

    function refresh() {
        profile = imageView ? imageView.laneProfile(laneIndex) : ({})
        curve = imageView ? imageView.standardCurve() : ({})
        profileCanvas.requestPaint()
        curveCanvas.requestPaint()
    }
    onLaneIndexChanged: refresh()

    TabBar {
        id: tabs
        objectName: "chartTabs"
        Layout.fillWidth: true
        TabButton { objectName: "profileTab"; text: qsTr("泳道剖面"); font.pixelSize: 12 }
        TabButton { objectName: "curveTab"; text: qsTr("标准曲线"); font.pixelSize: 12 }
    }

    StackLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        currentIndex: tabs.currentIndex

        Rectangle {
            color: "#151515"
            Label {
                anchors.centerIn: parent
                visible: !charts.profile.values
                color: "#808080"
                text: qsTr("没有泳道")
            }
            Label {
                x: 6
                y: 4
                visible: charts.profile.lane !== undefined
                color: "#b4b4b4"
                font.pixelSize: 11
                text: qsTr("泳道 %1").arg(charts.profile.lane + 1)
            }
            Canvas {
                id: profileCanvas
                objectName: "profileCanvas"
                anchors.fill: parent
                anchors.margins: 8
                anchors.topMargin: 20
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    var p = charts.profile
                    if (!p.values)
                        return
                    ctx.fillStyle = "rgba(52, 112, 222, 0.35)"
                    for (var b = 0; b < p.bands.length; ++b) {
                        var s = ChartRules.bandSpan(p.bands[b], p.firstRow, p.values.length, width)
                        ctx.fillRect(s.x0, 0, Math.max(1, s.x1 - s.x0), height)
                    }
                    var pts = ChartRules.profilePoints(p.values, p.max, width, height)
                    ctx.strokeStyle = "#dddddd"
                    ctx.lineWidth = 1
                    ctx.beginPath()
                    for (var i = 0; i < pts.length; ++i) {
                        if (i === 0)
                            ctx.moveTo(pts[i].x, pts[i].y)
                        else
                            ctx.lineTo(pts[i].x, pts[i].y)
                    }
                    ctx.stroke()
                    ctx.strokeStyle = "#ff5050"
                    for (var k = 0; k < p.bands.length; ++k) {
                        var sp = ChartRules.bandSpan(p.bands[k], p.firstRow, p.values.length, width)
                        if (sp.peak < 0)
                            continue
                        ctx.beginPath()
                        ctx.moveTo(sp.peak, 0)
                        ctx.lineTo(sp.peak, height)
                        ctx.stroke()
                    }
                }
            }
        }

        Rectangle {
            color: "#151515"
            Label {
                anchors.centerIn: parent
                visible: !charts.curve.curve
                width: parent.width - 20
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: "#808080"
                text: qsTr("设置分子量标准后显示")
            }
            Label {
                x: 6
                y: 4
                visible: !!charts.curve.curve
                color: "#b4b4b4"
                font.pixelSize: 11
                text: qsTr("分子量（对数）对迁移距离")
            }
            Canvas {
                id: curveCanvas
                objectName: "curveCanvas"
                anchors.fill: parent
                anchors.margins: 10
                anchors.topMargin: 22
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    var c = charts.curve
                    if (!c.curve)
                        return
                    // Beyond the markers the curve is extrapolated: drawn faint, and left out
                    // of the frame so that a dive there does not squeeze the measured part.
                    var parts = ChartRules.curveParts(c.curve, c.markers)
                    var f = ChartRules.curveFrame(parts.measured, c.markers, c.bands)
                    if (!f)
                        return
                    var line = function(points, colour) {
                        ctx.strokeStyle = colour
                        ctx.lineWidth = 1
                        ctx.beginPath()
                        for (var i = 0; i < points.length; ++i) {
                            var q = ChartRules.curvePoint(points[i], f, width, height)
                            if (i === 0)
                                ctx.moveTo(q.x, q.y)
                            else
                                ctx.lineTo(q.x, q.y)
                        }
                        ctx.stroke()
                    }
                    line(parts.before, "#4a4a4a")
                    line(parts.after, "#4a4a4a")
                    line(parts.measured, "#808080")
                    ctx.fillStyle = "#3470de"
                    for (var m = 0; m < c.markers.length; ++m) {
                        var mp = ChartRules.curvePoint(c.markers[m], f, width, height)
                        ctx.fillRect(mp.x - 3, mp.y - 3, 6, 6)
                    }
                    ctx.fillStyle = "#ff5050"
                    for (var b = 0; b < c.bands.length; ++b) {
                        var bp = ChartRules.curvePoint(c.bands[b], f, width, height)
                        ctx.beginPath()
                        ctx.arc(bp.x, bp.y, 2.5, 0, 2 * Math.PI)
                        ctx.fill()
                    }
                }
            }
        }
    }
}
