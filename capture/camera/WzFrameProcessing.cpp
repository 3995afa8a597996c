#include "WzFrameProcessing.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace WzFrameProcessing {

void minMax(const quint16 *frame, qint64 n, quint16 *low, quint16 *high)
{
    quint16 lo = 65535;
    quint16 hi = 0;
    qint64 i = 0;
#if defined(__SSE2__)
    // Eight values at a time. SSE2 compares 16-bit values as signed: flip the top bit first.
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    __m128i vlo = _mm_set1_epi16(short(0x7FFF));
    __m128i vhi = _mm_set1_epi16(short(0x8000));
    for (; i + 8 <= n; i += 8) {
        const __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(frame + i)), flip);
        vlo = _mm_min_epi16(vlo, x);
        vhi = _mm_max_epi16(vhi, x);
    }
    alignas(16) quint16 los[8];
    alignas(16) quint16 his[8];
    _mm_store_si128(reinterpret_cast<__m128i *>(los), _mm_xor_si128(vlo, flip));
    _mm_store_si128(reinterpret_cast<__m128i *>(his), _mm_xor_si128(vhi, flip));
    if (i > 0)
        for (int j = 0; j < 8; ++j) {
            lo = std::min(lo, los[j]);
            hi = std::max(hi, his[j]);
        }
#endif
    for (; i < n; ++i) {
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
    qint64 i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint8_t a = table[frame[i]];
        const uint8_t b = table[frame[i + 1]];
        const uint8_t c = table[frame[i + 2]];
        const uint8_t d = table[frame[i + 3]];
        picture[i] = a;
        picture[i + 1] = b;
        picture[i + 2] = c;
        picture[i + 3] = d;
    }
    for (; i < n; ++i)
        picture[i] = table[frame[i]];
}

bool hotPixelFilter(quint16 *v, qint64 n)
{
    if (n < 9)
        return false;
    // Each window is summed afresh: replacements are rare, so the passes do not wait on each other
    // (a running sum would chain every pixel to the one before). Sums stay below 6 x 65536.
    for (qint64 k = 3; k <= n - 4; ++k) {
        const uint32_t sum = uint32_t(v[k - 3]) + v[k - 2] + v[k - 1] + v[k + 1] + v[k + 2] + v[k + 3];
        const uint32_t m = sum / 6;
        if (3 * m < v[k])
            v[k] = quint16(m);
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
