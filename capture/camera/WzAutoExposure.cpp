/*
 * Measures an exposure time from test frames taken through the grab function. measure filters
 * isolated bright outliers from a frame, takes its maximum and integer mean, and turns their
 * difference into milliseconds with exposureFromDifference. A first pass whose difference is 800
 * or less runs a second, longer pass and multiplies its answer by 40. workerExposureMs then maps
 * any result, including -1 for failure, onto the exposure the worker uses.
 */
#include "WzAutoExposure.h"

#include "WzLogCamera.h"

#include <QDebug>

#include <algorithm>
#include <array>

namespace WzAutoExposure {

namespace {

struct Sorted3 {
    int low, mid, high;
};

Sorted3 sort3(int a, int b, int c)
{
    std::array<int, 3> v{a, b, c};
    std::sort(v.begin(), v.end());
    return {v[0], v[1], v[2]};
}

int median3(int a, int b, int c) { return sort3(a, b, c).mid; }

} // namespace

void outlierFilter(quint16 *frame, int width, int height, int threshold)
{
    if (width <= 0 || height <= 0)
        return;
    // The padded copy is one pixel larger on each side, with its edges repeating the nearest frame
    // pixel. It is held as int so the comparisons and the Laplacian need no casts. Filtering reads
    // and writes only this copy, and the frame is written back at the end.
    const int pw = width + 2;
    const int ph = height + 2;
    std::vector<int> p(size_t(pw) * size_t(ph));
    for (int y = 0; y < ph; ++y) {
        const int sy = std::clamp(y - 1, 0, height - 1);
        for (int x = 0; x < pw; ++x) {
            const int sx = std::clamp(x - 1, 0, width - 1);
            p[size_t(y) * pw + x] = frame[size_t(sy) * width + sx];
        }
    }
    auto at = [&](int x, int y) -> int & { return p[size_t(y) * pw + x]; };
    for (int x = 1; x <= width; ++x) {
        for (int y = 1; y <= height; ++y) {
            const int c = at(x, y);
            int smaller = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && at(x + dx, y + dy) < c)
                        ++smaller;
            if (smaller < 7)
                continue;
            // long long keeps 4c minus the four direct neighbours exact: with c at 4000 and each
            // neighbour at 100 it is 15600, well above a threshold of 500.
            const long long laplace =
                4LL * c - at(x, y - 1) - at(x, y + 1) - at(x - 1, y) - at(x + 1, y);
            if (laplace <= threshold)
                continue;
            const Sorted3 a = sort3(at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1));
            const Sorted3 r = sort3(at(x - 1, y), at(x, y), at(x + 1, y));
            const Sorted3 b = sort3(at(x - 1, y + 1), at(x, y + 1), at(x + 1, y + 1));
            // h and l bound the result, taken from the row maxima and the row minima; the lower
            // row's value decides when it is the smaller maximum or the larger minimum. The pixel
            // becomes the median of h, the median of the three row medians, and l.
            const int h = r.high <= b.high ? std::min(a.high, r.high) : b.high;
            const int l = r.low >= b.low ? std::max(a.low, r.low) : b.low;
            at(x, y) = median3(h, median3(a.mid, r.mid, b.mid), l);
        }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame[size_t(y) * width + x] = quint16(at(x + 1, y + 1));
}

Stats stats(const quint16 *frame, qint64 count)
{
    Stats s;
    if (count <= 0)
        return s;
    qint64 sum = 0;
    qint64 maximum = 0;
    for (qint64 i = 0; i < count; ++i) {
        sum += frame[i];
        maximum = std::max<qint64>(maximum, frame[i]);
    }
    s.maximum = maximum;
    s.mean = sum / count;
    return s;
}

qint64 exposureFromDifference(int pass, int binning, qint64 difference)
{
    // Example: pass 1, binning 2 and difference 1000 give k 4000, r 48 and 1920 ms. Pass 2 with
    // the same numbers gives r 240 and 9600 ms.
    const qint64 k = qint64(binning) * difference * binning;
    const double r = (pass == 2 ? 960000.0 : 192000.0) / double(k);
    return qint64((r <= 0 ? 1.0 : r) * 40.0);
}

qint64 measure(int pass, int captureBinning, const Grab &grab)
{
    const int b = std::clamp(captureBinning, 1, 4);
    const int passBinning = pass == 2 ? kPass2Binning : kPass1Binning;
    const int passExposure = pass == 2 ? kPass2ExposureMs : kPass1ExposureMs;

    TestFrame frame;
    if (!grab || !grab(passBinning, passExposure, &frame))
        return -1;
    const qint64 count = qint64(frame.width) * frame.height;
    if (count <= 0 || qint64(frame.pixels.size()) < count)
        return -1;

    outlierFilter(frame.pixels.data(), frame.width, frame.height, kOutlierThreshold);
    qCInfo(wzLogCamera) << "AE, fend";
    const Stats s = stats(frame.pixels.data(), count);
    qCInfo(wzLogCamera).nospace() << "AE, m: " << s.maximum << ", a: " << s.mean;
    // A black frame has nothing to measure. A flat frame, where maximum equals mean, answers 1
    // before its zero difference reaches the division.
    if (s.maximum == 0)
        return -1;
    if (s.maximum == s.mean)
        return 1;

    const qint64 d = s.maximum - s.mean;
    if (pass == 2) {
        qCInfo(wzLogCamera) << "AE-C: " << 4;
        return exposureFromDifference(2, b, d);
    }
    if (d > 800) {
        qCInfo(wzLogCamera) << "AE-C: " << 2;
        return exposureFromDifference(1, b, d);
    }
    qCInfo(wzLogCamera) << "AE-C: " << 3;
    // The second pass reuses the clamped capture binning. Its answer times 40 can exceed
    // kMaxExposureMs, which workerExposureMs then caps.
    const qint64 second = measure(2, b, grab);
    if (second < 0)
        return -1; // the scene proved too dark: let the worker's fallback apply, not 40 ms
    return (second <= 0 ? 1 : second) * 40;
}

int workerExposureMs(qint64 measured, bool *limited)
{
    if (limited)
        *limited = false;
    // -1 from measure and every other value of 0 or less select the fallback.
    if (measured <= 0)
        return kFallbackMs;
    if (measured > kMaxExposureMs) {
        if (limited)
            *limited = true;
        return int(kMaxExposureMs);
    }
    return int(measured);
}

} // namespace WzAutoExposure
