#include "WzFrameProcessing.h"

#include <algorithm>

namespace WzFrameProcessing {

void minMax(const quint16 *frame, qint64 n, quint16 *low, quint16 *high)
{
    quint16 lo = 65535;
    quint16 hi = 0;
    for (qint64 i = 0; i < n; ++i) {
        const quint16 v = frame[i];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    *low = lo;
    *high = hi;
}

void buildDisplayTable(int low, int high, uint8_t *table)
{
    const int end = std::max(high, kPreviewMinimumTop);
    const int step = (end - low) / 254;
    const int lowClamped = std::clamp(low, 0, kTableSize);
    const int endClamped = std::clamp(end, 0, kTableSize);
    std::fill(table, table + lowClamped, uint8_t(0));
    for (int i = lowClamped; i < endClamped; ++i) {
        if (step == 0) {
            table[i] = i == low ? 0 : 255;
        } else {
            const double q = double(i - low) / double(step);
            table[i] = uint8_t(std::min(255.0, q));
        }
    }
    if (endClamped < kTableSize)
        std::fill(table + std::max(endClamped, lowClamped), table + kTableSize, uint8_t(255));
}

void convertPreview(const quint16 *frame, qint64 n, uint8_t *picture, uint8_t *table)
{
    quint16 low = 0;
    quint16 high = 0;
    minMax(frame, n, &low, &high);
    buildDisplayTable(low, high, table);
    for (qint64 i = 0; i < n; ++i)
        picture[i] = table[frame[i]];
}

bool hotPixelFilter(quint16 *v, qint64 n)
{
    if (n < 9)
        return false;
    // Sum of the six references of position k, kept up to date as k moves and values change.
    qint64 sum = qint64(v[0]) + v[1] + v[2] + v[4] + v[5] + v[6];
    for (qint64 k = 3; k <= n - 4; ++k) {
        const qint64 m = sum / 6;
        if (3 * m < v[k])
            v[k] = quint16(m);
        if (k + 4 < n)
            sum += qint64(v[k]) - v[k - 3] - v[k + 1] + v[k + 4];
    }
    for (qint64 k = 0; k < 3; ++k) {
        qint64 s = 0;
        for (qint64 j = k + 1; j <= k + 6; ++j)
            s += v[j];
        const qint64 m = s / 6;
        if (3 * m < v[k])
            v[k] = quint16(m);
    }
    for (qint64 k = n - 3; k < n; ++k) {
        qint64 s = 0;
        for (qint64 j = k - 6; j < k; ++j)
            s += v[j];
        const qint64 m = s / 6;
        if (3 * m < v[k])
            v[k] = quint16(m);
    }
    return true;
}

void accumulate(quint16 *frame, quint16 *accumulation, qint64 n)
{
    for (qint64 i = 0; i < n; ++i) {
        const quint32 s = quint32(frame[i]) + accumulation[i];
        const quint16 v = s > 65535u ? quint16(65535) : quint16(s);
        frame[i] = v;
        accumulation[i] = v;
    }
}

} // namespace WzFrameProcessing
