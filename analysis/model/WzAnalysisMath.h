#pragma once
// Exact integer coordinate conversions and the rounding used by detection.
// View coordinates are image pixels × zoom / 100; both directions truncate toward zero.
#include <QRect>

namespace WzAnalysisMath {

// roundHalfUp for NaN and values outside the int range: saturated, NaN gives 0.
int roundHalfUpOutOfRange(double value);

// Nearest integer, exact halves toward positive infinity (2.5 → 3, −2.5 → −2). Computed from
// floor() and the exact fractional part, so 0.49999999999999994 stays 0. Saturates at the int
// range; NaN gives 0. Inline: detection rounds every sample of its profiles.
inline int roundHalfUp(double value)
{
    // In the int range the floor comes from truncation, without a call into the maths library.
    if (value > -2147483648.0 && value < 2147483647.0) {
        int lower = int(value);
        if (double(lower) > value)
            --lower; // negative non-integers truncate upward
        // value - lower is exact here; a rounded-up INT_MAX - 1 + 0.5 still fits.
        return value - double(lower) >= 0.5 ? lower + 1 : lower;
    }
    return roundHalfUpOutOfRange(value);
}

// trunc(v × zoom / 100) and trunc(v × 100 / zoom) in integer arithmetic, so a zoom such as 29
// maps image 100 to view 29 and not 28 as a product with 0.29 would. A zoom ≤ 0 leaves v as is.
int viewFromImage(int imageCoord, int zoom);
int imageFromView(int viewCoord, int zoom);
// Each of left, top, right and bottom converted on its own (QRect edges are inclusive).
QRect viewRectFromImage(const QRect &imageRect, int zoom);
QRect imageRectFromView(const QRect &viewRect, int zoom);

} // namespace WzAnalysisMath
