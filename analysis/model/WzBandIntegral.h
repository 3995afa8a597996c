#pragma once
// Integrated gray of one band region and the row of its maximum.
#include <QRect>

class WzRasterRows;

struct WzBandIntegral {
    quint64 grayAmount = 0;
    // Image row whose row sum is largest (first such row from the top); −1 when no row is summed.
    int peakRow = -1;
};

// Sums rows imageRect.top … bottom − 1 and columns left … right − 1 (the inclusive bottom row and
// right column belong to the next band or the lane's edge), clipped to the raster. Each sample v
// contributes, with F the full scale and b the background:
//   bright bands: v, or v − b above b when subtracting;
//   dark bands:   F − v, or b − v below b when subtracting.
// A negative background (none could be measured) subtracts nothing.
WzBandIntegral integrateBand(const WzRasterRows &raster, const QRect &imageRect, bool blackBand,
                             bool subtractBackground, int backgroundValue);
