/*
 * For each pixel of the clipped rectangle, sums the difference to its right neighbour, and the
 * difference between that neighbour and the pixel below, whenever the difference reaches a tenth
 * of the brighter pixel of the pair.
 */
#include "WzFocusMeasure.h"

#include <algorithm>
#include <cstdlib>

namespace WzFocusMeasure {

qint64 sharpness(const uint8_t *picture, QSize size, const QRect &rect)
{
    if (!picture || size.isEmpty())
        return 0;
    const QRect r = rect.intersected(QRect(QPoint(0, 0), size));
    if (r.isEmpty())
        return 0;
    const int w = size.width();
    qint64 sum = 0;
    // Rows top .. bottom - 2 and columns left .. right - 2: every neighbour read stays inside r.
    for (int y = r.top(); y <= r.bottom() - 2; ++y) {
        // A 64-bit offset keeps y × width from overflowing int on large frames.
        const uint8_t *row = picture + qint64(y) * w;
        const uint8_t *below = row + w;
        for (int x = r.left(); x <= r.right() - 2; ++x) {
            const int p = row[x], right = row[x + 1], b = below[x];
            const int d1 = std::abs(p - right);
            // For example, 100 and 109: 90 < 109, not counted; 100 and 112: 120 ≥ 112, adds 12.
            if (d1 * 10 >= std::max(p, right))
                sum += d1;
            const int d2 = std::abs(right - b);
            if (d2 * 10 >= std::max(right, b))
                sum += d2;
        }
    }
    return sum;
}

} // namespace WzFocusMeasure
