// The enhanced detection applied to the analysis model: lanes and bands added to an area.
#include "WzEnhancedDetection.h"
#include "WzLogAnalysisModel.h"

#include "WzAnalysisArea.h"
#include "WzBand.h"
#include "WzLane.h"
#include "WzRasterRows.h"

namespace WzEnhancedDetection {

namespace {

// Each band rectangle spans the lane's full normalised width, from its left to its right column,
// over rows b.top to b.bottom. A band the lane refuses (null) is skipped; the others are measured
// before the enhanced values are stored as dynamic properties.
void addBands(WzLane *lane, const std::vector<Band> &bands)
{
    const QRect laneRect = lane->imageRect().normalized();
    for (const Band &b : bands) {
        WzBand *band = lane->addDetectedBand(QRect(QPoint(laneRect.left(), b.top), QPoint(laneRect.right(), b.bottom)));
        if (!band)
            continue;
        band->calcAnalysisData();
        band->setProperty("enhancedIntegral", b.integral);
        band->setProperty("enhancedCentre", b.centre);
        band->setProperty("enhancedSigma", b.sigma);
    }
    // Percentages are computed once, after every band of this call has been added, even when none
    // was.
    lane->calcGrayPercent();
}

} // namespace

int detectLanes(WzAnalysisArea *area, const QRect &imageRect, ImageBuffer *buffer, bool darkBands, const Parameters &params)
{
    if (!area)
        return 0;
    const WzRasterRows raster(buffer);
    if (!raster.isValid()) {
        qCWarning(wzLogAnalysisModel, "Enhanced detectLanes, no 8/16-bit gray raster");
        return 0;
    }
    const Result result = analyse(raster, imageRect, darkBands, params);
    if (result.polarityWarning)
        qCWarning(wzLogAnalysisModel, "Enhanced detectLanes, the area looks like the other band polarity");
    // Counts only lanes the area accepted, so it can be smaller than result.lanes; the polarity
    // warning only logs and does not stop them.
    int added = 0;
    for (const Lane &l : result.lanes) {
        WzLane *lane = area->addDetectedLane(QRect(QPoint(l.left, l.top), QPoint(l.right, l.bottom)));
        if (!lane)
            continue;
        ++added;
        lane->setProperty("enhancedLeftEdge", l.leftEdge);
        lane->setProperty("enhancedRightEdge", l.rightEdge);
        addBands(lane, l.bands);
    }
    return added;
}

int detectBands(WzLane *lane, ImageBuffer *buffer, bool darkBands, const Parameters &params)
{
    if (!lane)
        return 0;
    const WzRasterRows raster(buffer);
    if (!raster.isValid()) {
        qCWarning(wzLogAnalysisModel, "Enhanced detectBands, no 8/16-bit gray raster");
        return 0;
    }
    const QRect rect = lane->imageRect().normalized();
    const QVariant l = lane->property("enhancedLeftEdge"), r = lane->property("enhancedRightEdge");
    // The width comes from the edges stored by detectLanes when both are set, e.g. 12.5 and 40.0
    // give 27.5; otherwise it is the rectangle's pixel width.
    const double width = l.isValid() && r.isValid() ? r.toDouble() - l.toDouble() : double(rect.width());
    const std::vector<Band> bands = laneBands(raster, rect, width, darkBands, params);
    addBands(lane, bands);
    // Counts every band laneBands returned, including any the lane refused.
    return int(bands.size());
}

} // namespace WzEnhancedDetection
