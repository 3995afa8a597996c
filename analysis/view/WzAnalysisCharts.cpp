/*
 * Builds the QVariantMaps for the profile chart and the standard-curve chart, from the first
 * analysis area only. laneProfile picks its lane through profileLane and reads row means over the
 * lane's rectangle clipped to the raster. It then adds each band's rows. standardCurve combines
 * the quantifier's calibration with the marker lane's bands and the calibrated bands of the other
 * lanes. Each function returns an empty map when its inputs are missing.
 */
#include "WzAnalysisCharts.h"

#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisQuantifier.h"
#include "WzBand.h"
#include "WzGelDetection.h"
#include "WzLane.h"
#include "WzRasterRows.h"

#include <algorithm>

namespace WzAnalysisCharts {

const WzLane *profileLane(const WzAnalysisAreaList *list, int index)
{
    const WzAnalysisArea *area = list ? list->firstArea() : nullptr;
    if (!area || area->lanes().isEmpty())
        return nullptr;
    // An out-of-range index, such as −1, falls through to the first active lane, then to the first
    // lane.
    if (index >= 0 && index < area->lanes().size())
        return area->lanes().at(index);
    for (const WzLane *lane : area->lanes()) {
        if (lane->isActive())
            return lane;
    }
    return area->lanes().first();
}

QVariantMap laneProfile(const WzAnalysisAreaList *list, int index, ImageBuffer *buffer, bool darkBands)
{
    QVariantMap out;
    const WzLane *lane = profileLane(list, index);
    if (!lane || !buffer)
        return out;
    const WzRasterRows raster(buffer);
    // Clipping keeps a lane drawn partly off the picture from reading outside it.
    const QRect rect = lane->imageRect().normalized().intersected(raster.bounds());
    if (!raster.isValid() || rect.isEmpty())
        return out;
    // Dark bands are read from the complement, so that every band is a peak.
    const std::vector<double> profile = WzGelDetection::rowProfile(raster, rect, !darkBands);
    QVariantList values;
    // max starts at 0, so it is never reported below 0.
    double max = 0.0;
    for (double v : profile) {
        values << v;
        max = std::max(max, v);
    }
    QVariantList bands;
    for (const WzBand *band : lane->bands()) {
        const QRect r = band->imageRect().normalized();
        bands << QVariantMap{{"top", r.top()}, {"bottom", r.bottom()}, {"peak", band->peakRow()}};
    }
    const WzAnalysisArea *area = list->firstArea();
    // This is the index of the lane actually chosen, which differs from `index` when profileLane
    // fell back. const_cast only matches indexOf's parameter type.
    out.insert("lane", int(area->lanes().indexOf(const_cast<WzLane *>(lane))));
    out.insert("firstRow", rect.top());
    out.insert("values", values);
    out.insert("max", max);
    out.insert("bands", bands);
    return out;
}

QVariantMap standardCurve(const WzAnalysisAreaList *list, const WzAnalysisQuantifier &quantifier)
{
    QVariantMap out;
    const WzAnalysisArea *area = list ? list->firstArea() : nullptr;
    if (!area || quantifier.calibration.isEmpty() || !quantifier.molecularQuantityEnabled)
        return out;
    const int markerLane = quantifier.molecularLaneIndex;
    QVariantList markers;
    if (markerLane >= 0 && markerLane < area->lanes().size()) {
        const QList<WzBand *> &bands = area->lanes().at(markerLane)->bands();
        // Only the first bands pair with the entered molecular numbers: 5 bands and 3 numbers give
        // 3 candidate markers. Each is kept only when its peak row has a calibrated weight.
        const int n = std::min<int>(int(bands.size()), int(quantifier.molecularNumbers.size()));
        for (int k = 0; k < n; ++k) {
            const int row = bands.at(k)->peakRow();
            if (row >= 0 && quantifier.calibration.contains(row))
                markers << QVariantMap{{"row", row}, {"weight", quantifier.calibration.value(row)}};
        }
    }
    // The calibration holds one weight per row: every fourth row is plenty for a small chart.
    QVariantList curve;
    int i = 0;
    for (auto it = quantifier.calibration.constBegin(); it != quantifier.calibration.constEnd(); ++it, ++i) {
        // With 10 entries this keeps i = 0, 4, 8 and the last one, 9, so the curve always reaches
        // its final calibrated entry.
        if (i % 4 == 0 || std::next(it) == quantifier.calibration.constEnd())
            curve << QVariantMap{{"row", it.key()}, {"weight", it.value()}};
    }
    QVariantList placed;
    // A markerLane of −1 or out of range skips no lane.
    for (int l = 0; l < area->lanes().size(); ++l) {
        if (l == markerLane)
            continue;
        for (const WzBand *band : area->lanes().at(l)->bands()) {
            // Bands whose weight is 0 or less are left off the chart.
            if (band->molecularQuantity() > 0.0)
                placed << QVariantMap{{"row", band->peakRow()}, {"weight", band->molecularQuantity()}, {"lane", l}};
        }
    }
    out.insert("markers", markers);
    out.insert("curve", curve);
    out.insert("bands", placed);
    return out;
}

} // namespace WzAnalysisCharts
