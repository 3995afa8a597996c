/*
 * Out-of-line half of the coordinate conversions and of roundHalfUp. Each conversion widens to 64
 * bits before it multiplies, and each rectangle conversion maps its two corners separately.
 */
#include "WzAnalysisMath.h"

#include <climits>
#include <cmath>

namespace WzAnalysisMath {

int roundHalfUpOutOfRange(double value)
{
    if (std::isnan(value))
        return 0;
    const double lower = std::floor(value);
    // value - floor(value) is exact in double arithmetic.
    const double rounded = (value - lower >= 0.5) ? lower + 1.0 : lower;
    // Saturation: 3e9 gives INT_MAX and −3e9 gives INT_MIN, where casting such a double straight
    // to int would be undefined.
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    return int(rounded);
}

int viewFromImage(int imageCoord, int zoom)
{
    if (zoom <= 0)
        return imageCoord;
    // The 64-bit product keeps a value such as 30000 × 400 from overflowing; at zoom 150, image 7
    // gives 1050 / 100 = 10.
    return int(qint64(imageCoord) * zoom / 100);
}

int imageFromView(int viewCoord, int zoom)
{
    if (zoom <= 0)
        return viewCoord;
    return int(qint64(viewCoord) * 100 / zoom);
}

QRect viewRectFromImage(const QRect &r, int zoom)
{
    if (r.isNull())
        return r;
    return QRect(QPoint(viewFromImage(r.left(), zoom), viewFromImage(r.top(), zoom)),
                 QPoint(viewFromImage(r.right(), zoom), viewFromImage(r.bottom(), zoom)));
}

QRect imageRectFromView(const QRect &r, int zoom)
{
    if (r.isNull())
        return r;
    return QRect(QPoint(imageFromView(r.left(), zoom), imageFromView(r.top(), zoom)),
                 QPoint(imageFromView(r.right(), zoom), imageFromView(r.bottom(), zoom)));
}

} // namespace WzAnalysisMath
