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
    if (step == 0) {
        for (int i = lowClamped; i < endClamped; ++i)
            table[i] = i == low ? 0 : 255;
    } else {
        // (i - low) / step, counted up instead of divided.
        int q = (lowClamped - low) / step;
        int left = step - (lowClamped - low) % step;
        for (int i = lowClamped; i < endClamped; ++i) {
            table[i] = uint8_t(std::min(255, q));
            if (--left == 0) {
                ++q;
                left = step;
            }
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
    const int end = std::max<int>(high, kPreviewMinimumTop);
    const int step = (end - low) / 254;
    qint64 i = 0;
#if defined(__SSE2__)
    if (step > 0) {
        // The table's rule computed per pixel, eight at a time in 16 bits. Below `end` the quotient
        // q = (v - low) / step is at most 507 (step = (end - low) / 254), and 0 below `low`
        // (saturating subtraction). q' = x * floor(65536 / step) >> 16 is q or q - 1; the remainder
        // x - q' x step (exact in wrapping 16-bit arithmetic, since it lies in 0..2 step) tells which.
        // From `end` up: 255. The final pack saturates 256..507 to 255.
        const __m128i lowV = _mm_set1_epi16(short(low));
        const __m128i lastBelowEnd = _mm_set1_epi16(short(end - 1));
        const __m128i stepV = _mm_set1_epi16(short(step));
        const __m128i stepLess1 = _mm_set1_epi16(short(step - 1));
        const __m128i reciprocal = _mm_set1_epi16(short(step > 1 ? 65536 / step : 0));
        const __m128i white = _mm_set1_epi16(255);
        const __m128i zero = _mm_setzero_si128();
        const bool unitStep = step == 1;
        const auto quotient = [&](__m128i v) {
            const __m128i x = _mm_subs_epu16(v, lowV);
            __m128i q = unitStep ? x : _mm_mulhi_epu16(x, reciprocal);
            const __m128i r = _mm_sub_epi16(x, _mm_mullo_epi16(q, stepV));
            q = _mm_sub_epi16(q, _mm_cmpgt_epi16(r, stepLess1)); // mask -1: q + 1
            const __m128i belowEnd = _mm_cmpeq_epi16(_mm_subs_epu16(v, lastBelowEnd), zero);
            return _mm_or_si128(_mm_and_si128(belowEnd, q), _mm_andnot_si128(belowEnd, white));
        };
        for (; i + 16 <= n; i += 16) {
            const __m128i a = quotient(_mm_loadu_si128(reinterpret_cast<const __m128i *>(frame + i)));
            const __m128i b = quotient(_mm_loadu_si128(reinterpret_cast<const __m128i *>(frame + i + 8)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(picture + i), _mm_packus_epi16(a, b));
        }
    }
#endif
    for (; i < n; ++i)
        picture[i] = table[frame[i]];
}

namespace {
// The exact rule at position k: the sum of the six reference values read as they stand now.
inline void filterAt(quint16 *v, qint64 k)
{
    const uint32_t sum = uint32_t(v[k - 3]) + v[k - 2] + v[k - 1] + v[k + 1] + v[k + 2] + v[k + 3];
    const uint32_t m = sum / 6;
    if (3 * m < v[k])
        v[k] = quint16(m);
}
} // namespace

bool hotPixelFilter(quint16 *v, qint64 n)
{
    if (n < 9)
        return false;
    // Replacements are rare. Each block is first scanned without writing for a position that could
    // be replaced (3 x floor(s / 6) < v implies s < 2v + 5, so the scan misses none); only a block
    // with one runs the exact rule in order. A block without one is left as it is, which is what the
    // rule in order would have done, so later windows see the same values either way.
    constexpr qint64 kBlock = 64;
    const qint64 last = n - 4;
    for (qint64 k = 3; k <= last; k += kBlock) {
        const qint64 end = std::min(k + kBlock, last + 1);
        uint32_t candidate = 0;
        for (qint64 j = k; j < end; ++j) {
            const uint32_t sum = uint32_t(v[j - 3]) + v[j - 2] + v[j - 1] + v[j + 1] + v[j + 2] + v[j + 3];
            candidate |= uint32_t(sum < 2u * v[j] + 5u);
        }
        if (candidate)
            for (qint64 j = k; j < end; ++j)
                filterAt(v, j);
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
    qint64 i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i *>(frame + i));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(accumulation + i));
        const __m128i v = _mm_adds_epu16(f, a); // saturates at 65535
        _mm_storeu_si128(reinterpret_cast<__m128i *>(frame + i), v);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(accumulation + i), v);
    }
#endif
    for (; i < n; ++i) {
        const quint32 s = quint32(frame[i]) + accumulation[i];
        const quint16 v = s > 65535u ? quint16(65535) : quint16(s);
        frame[i] = v;
        accumulation[i] = v;
    }
}

} // namespace WzFrameProcessing
