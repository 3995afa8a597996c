/*
 * Detects lanes and bands in a gray raster and adds them to the analysis model. detectLanes sums
 * the area's columns into a profile, turns it through smooth, derivatives and otsuThreshold into
 * candidate column ranges in laneCandidates, and adds the wide ones as lanes. It then builds the
 * row profile of every new lane in one pass over the rows and cuts each into bands with
 * bandSegments. detectBands does the band half for one existing lane, and both read samples only
 * through WzRasterRows inside rectangles clipped by clippedRect.
 */
#include "WzGelDetection.h"

#include "WzAnalysisArea.h"
#include "WzAnalysisMath.h"
#include "WzBand.h"
#include "WzLane.h"
#include "WzLogAnalysisModel.h"
#include "WzRasterRows.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using WzAnalysisMath::roundHalfUp;

namespace WzGelDetection {

// Index 0 stays an empty row, so each half-width 1 to 50 finds its row at its own index.
KernelTable::KernelTable() : m_rows(size_t(kMaxHalfWidth) + 1)
{
    for (int b = 1; b <= kMaxHalfWidth; ++b) {
        std::vector<double> &row = m_rows[size_t(b)];
        row.resize(size_t(2 * b + 1));
        double sum = 0.0;
        for (int n = 0; n <= 2 * b; ++n) {
            // E.g. b = 8: the two end taps give 64/64 = 1 and weigh 1/e, every inner tap gives 0
            // (49/64 truncates) and weighs 1, so 15 taps of 1 and two of about 0.368 are
            // normalised by about 15.74.
            const int q = ((n - b) * (n - b)) / (b * b); // integer quotient, not a real one
            row[size_t(n)] = 1.0 / std::exp(double(q));
            sum += row[size_t(n)];
        }
        for (double &w : row)
            w /= sum;
    }
}

const KernelTable &KernelTable::shared()
{
    // The function-local static is built on the first call only; C++ runs that initialisation once
    // even with concurrent first callers.
    static const KernelTable table;
    return table;
}

bool smooth(const std::vector<double> &profile, int halfWidth, Smoothed *out)
{
    if (halfWidth < 2 || halfWidth > kMaxHalfWidth || profile.empty() || !out)
        return false;
    const std::vector<double> &kernel = KernelTable::shared().row(halfWidth);
    const int n = int(profile.size());
    Smoothed result;
    result.values.resize(profile.size());
    const double *taps = kernel.data();
    const double *p = profile.data();
    const int taps2 = 2 * halfWidth;
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        if (i >= halfWidth && i + halfWidth < n) {
            // Inside: no index reaches past an end (the same sums in the same order).
            const double *window = p + (i - halfWidth);
            for (int k = 0; k <= taps2; ++k)
                sum += taps[k] * window[k];
        } else {
            for (int k = 0; k <= taps2; ++k) {
                // Indices past either end read the end sample, e.g. halfWidth 2 at i = 0 reads
                // p[0] three times, then p[1] and p[2].
                const int j = std::clamp(i - halfWidth + k, 0, n - 1);
                sum += taps[k] * p[j];
            }
        }
        result.values[size_t(i)] = sum;
    }
    const auto [lo, hi] = std::minmax_element(result.values.begin(), result.values.end());
    result.min = *lo;
    result.max = *hi;
    *out = std::move(result);
    return true;
}

int otsuThreshold(std::vector<int> &values)
{
    const int n = int(values.size());
    if (n == 0)
        return 0;
    std::vector<qint64> a(values.size());
    qint64 maxMagnitude = 0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        // Magnitudes are taken in 64 bits, where the magnitude of every int fits.
        a[size_t(i)] = std::llabs(qint64(values[size_t(i)]));
        maxMagnitude = std::max(maxMagnitude, a[size_t(i)]);
        sum += double(a[size_t(i)]);
    }
    const double mean = sum / n;
    if (maxMagnitude > 255) {
        for (int i = 0; i < n; ++i) {
            // Integer division truncates toward zero, e.g. with largest magnitude 510 the value
            // −301 becomes −150.
            values[size_t(i)] = int(qint64(values[size_t(i)]) * 255 / maxMagnitude);
            a[size_t(i)] = a[size_t(i)] * 255 / maxMagnitude;
        }
    }
    double histogram[256] = {};
    // After any rescaling every magnitude lies in 0…255, so it can index the histogram directly.
    for (qint64 v : a)
        histogram[v] += 1.0;

    double bestVariance = -1.0;
    int best = 0;
    // Threshold k splits the histogram into 0…k and k + 1…255; k stops at 254 so the upper class
    // covers at least bin 255.
    for (int k = 0; k <= 254; ++k) {
        double variance = 0.0;
        // An empty bin keeps variance 0, which the >= test still accepts while nothing larger has
        // been seen; the first k replaces the starting −1.
        if (histogram[k] > 0) {
            double w0 = 0.0, s0 = 0.0, w1 = 0.0, s1 = 0.0;
            for (int i = 0; i <= k; ++i) {
                w0 += histogram[i];
                s0 += i * histogram[i];
            }
            for (int i = k + 1; i <= 255; ++i) {
                w1 += histogram[i];
                s1 += i * histogram[i];
            }
            const double mu0 = w0 > 0 ? s0 / w0 : 99999.0;
            const double mu1 = w1 > 0 ? s1 / w1 : 255.0;
            if (mu0 == mean || mu1 == mean)
                variance = 99999.0;
            else
                variance = (w0 / n) * (mu0 - mean) * (mu0 - mean) + (w1 / n) * (mu1 - mean) * (mu1 - mean);
        }
        if (variance >= bestVariance) {
            bestVariance = variance;
            best = k;
        }
    }
    return best;
}

namespace {

// Normalises first so a rectangle given with swapped corners still intersects; the result is empty
// when it lies outside the raster.
QRect clippedRect(const WzRasterRows &raster, const QRect &rect) { return rect.normalized() & raster.bounds(); }

// Sum of row[left…right]. In 32 bits where that cannot overflow (up to 65537 samples of 65535),
// which lets the compiler add several samples per instruction.
template <typename Sample> quint64 sumOfRow(const Sample *row, int left, int right)
{
    if (right - left < 65537) {
        quint32 sum = 0;
        for (int x = left; x <= right; ++x)
            sum += row[x];
        return sum;
    }
    quint64 sum = 0;
    for (int x = left; x <= right; ++x)
        sum += row[x];
    return sum;
}

} // namespace

std::vector<double> columnProfile(const WzRasterRows &raster, const QRect &rect, bool useRawSamples)
{
    const QRect r = clippedRect(raster, rect);
    if (r.isEmpty())
        return {};
    // Raw sums first; a complemented sum is rows × full scale minus the raw one. Keeps the
    // inner loops free of branches.
    // Columns add up in 32 bits over blocks of rows that cannot overflow them (65536 × 65535 <
    // 2^32), which lets the compiler add four or more columns per instruction.
    std::vector<quint64> sums(size_t(r.width()), 0);
    std::vector<quint32> block(size_t(r.width()), 0);
    constexpr int kBlockRows = 65536;
    // E.g. 100000 rows run as one block of 65536 rows and one of 34464, each flushed into the
    // 64-bit sums.
    for (int top = r.top(); top <= r.bottom(); top += kBlockRows) {
        std::fill(block.begin(), block.end(), 0u);
        raster.forRows(top, std::min(r.bottom(), top + kBlockRows - 1), [&](int, const auto *row) {
            const auto *p = row + r.left();
            quint32 *s = block.data();
            for (int x = 0; x < r.width(); ++x)
                s[x] += p[x];
        });
        for (size_t x = 0; x < sums.size(); ++x)
            sums[x] += block[x];
    }
    std::vector<double> profile(sums.size());
    // E.g. at 8 bits, where the full scale is 255, and 10 rows: the base is 2550, so a column
    // summing 300 gives 2250.
    const quint64 complementBase = quint64(r.height()) * raster.fullScale();
    for (size_t x = 0; x < sums.size(); ++x)
        profile[x] = double(useRawSamples ? sums[x] : complementBase - sums[x]);
    return profile;
}

std::vector<double> rowProfile(const WzRasterRows &raster, const QRect &rect, bool useRawSamples)
{
    const QRect r = clippedRect(raster, rect);
    if (r.isEmpty())
        return {};
    std::vector<double> profile(size_t(r.height()), 0.0);
    const quint64 complementBase = quint64(r.width()) * raster.fullScale();
    raster.forRows(r.top(), r.bottom(), [&](int y, const auto *row) {
        const quint64 sum = sumOfRow(row, r.left(), r.right());
        // Dividing by the width makes each entry a mean, e.g. 4 columns summing 400 give 100,
        // unlike the sums of columnProfile.
        profile[size_t(y - r.top())] = double(useRawSamples ? sum : complementBase - sum) / r.width();
    });
    return profile;
}

std::vector<Segment> laneCandidates(const LaneParameters &params, const std::vector<double> &profile)
{
    const int w = int(profile.size());
    if (w < 2)
        return {};
    Smoothed s8, s20;
    if (!smooth(profile, 8, &s8) || !smooth(profile, 20, &s20))
        return {};
    // A flat broad profile has no edges (and would divide by zero below).
    if (s20.max == s20.min)
        return {};

    std::vector<int> d(static_cast<size_t>(w));
    // The end derivatives are one-sided, the inner ones central differences halved, e.g. smoothed
    // values 10, 14, 20 give 5 at index 1.
    d[0] = roundHalfUp(s8.values[1] - s8.values[0]);
    d[size_t(w - 1)] = roundHalfUp(s8.values[size_t(w - 1)] - s8.values[size_t(w - 2)]);
    for (int i = 1; i <= w - 2; ++i)
        d[size_t(i)] = roundHalfUp((s8.values[size_t(i + 1)] - s8.values[size_t(i - 1)]) * 0.5);
    int e = 0;
    // The largest magnitude leaves out both end values, so after scaling an end value can exceed
    // 255; otsuThreshold then rescales d in place, and the soft threshold below reads those
    // rescaled values.
    for (int i = 1; i <= w - 2; ++i)
        e = std::max(e, std::abs(d[size_t(i)]));
    if (e > 0) {
        for (int &v : d)
            v = roundHalfUp(double(v) * 255.0 / e);
    }

    const int t = otsuThreshold(d);

    std::vector<int> a(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        // The level falls linearly from t where the broad profile is at its minimum to 0.1t where
        // it is at its maximum, e.g. t = 100 gives 100 and 10.
        const int level =
            roundHalfUp((s20.values[size_t(x)] - s20.max) * 0.9 * t / (s20.min - s20.max) + 0.1 * t);
        const int v = d[size_t(x)];
        // Magnitudes are shrunk by the level and anything within it becomes 0, e.g. level 10 maps
        // 25 to 15 and −8 to 0.
        a[size_t(x)] = v >= level ? v - level : (v <= -level ? v + level : 0);
    }

    // One extreme per run of same-signed values: the last position holding the run's extreme.
    for (int i = 0; i <= w - 2; ++i) {
        // A value is cleared once a later value of its run is at least as large, and smaller
        // followers are cleared meanwhile, e.g. 3, 5, 4, 6 becomes 0, 0, 0, 6.
        if (a[size_t(i)] > 0) {
            for (int j = i + 1; j < w && a[size_t(j)] > 0; ++j) {
                if (a[size_t(j)] >= a[size_t(i)]) {
                    a[size_t(i)] = 0;
                    break;
                }
                a[size_t(j)] = 0;
            }
        } else if (a[size_t(i)] < 0) {
            for (int j = i + 1; j < w && a[size_t(j)] < 0; ++j) {
                if (a[size_t(j)] <= a[size_t(i)]) {
                    a[size_t(i)] = 0;
                    break;
                }
                a[size_t(j)] = 0;
            }
        }
    }

    // Pair each rising edge with the last falling edge of the run of falling edges after it.
    std::vector<Segment> records;
    // The scan continues, but segments after the first maxCandidates are dropped.
    const auto keep = [&](const Segment &s) {
        if (int(records.size()) < params.maxCandidates)
            records.push_back(s);
    };
    // State 0 waits for a rising edge, 1 holds a start and waits for a falling edge, 2 extends the
    // end while falling edges follow. E.g. 0, +, 0, −, 0 yields {1, 3}; a second rising edge in
    // state 1 leaves the start unchanged.
    int state = 0;
    Segment current;
    for (int x = 0; x < w; ++x) {
        const int v = a[size_t(x)];
        if (state == 0) {
            if (v > 0) {
                current = {x, x};
                state = 1;
            }
        } else if (state == 1) {
            if (v < 0) {
                current.end = x;
                state = 2;
            }
        } else {
            if (v == 0) {
                keep(current);
                state = 0;
            } else if (v < 0) {
                current.end = x;
            } else {
                keep(current);
                current = {x, x};
                state = 1;
            }
        }
    }
    // A start still waiting for its falling edge at the end of the profile is dropped.
    if (state == 2)
        keep(current);
    return records;
}

std::vector<Segment> bandSegments(const BandParameters &params, const std::vector<double> &profile)
{
    const int h = int(profile.size());
    if (h < 3)
        return {};
    Smoothed s;
    if (!smooth(profile, 2, &s))
        return {};
    std::vector<double> &v = s.values;
    // Scaling divides by the maximum, not the range, e.g. a maximum of 510 maps 255 to 127.5,
    // rounded to 128.
    if (s.max > s.min) {
        for (double &x : v)
            x = roundHalfUp(x * 255.0 / s.max);
    }
    std::vector<int> d(static_cast<size_t>(h));
    d[0] = roundHalfUp(v[1] - v[0]);
    d[size_t(h - 1)] = roundHalfUp(v[size_t(h - 1)] - v[size_t(h - 2)]);
    for (int y = 1; y <= h - 2; ++y)
        d[size_t(y)] = roundHalfUp((v[size_t(y + 1)] - v[size_t(y - 1)]) * 0.5);
    int g = 0;
    for (int x : d)
        g = std::max(g, std::abs(x));
    // E.g. g = 40 and scale 10 map −12 to −3.
    if (g > 0) {
        for (int &x : d)
            x = roundHalfUp(params.derivativeScale * x / g);
    }

    std::vector<Segment> segments;
    int y = 0;
    while (y <= h - 2) {
        // A segment starts at a valley, where the derivative turns from ≤ 0 to positive, or on row
        // 0 when the profile rises from the top.
        const bool starts = (d[size_t(y)] <= 0 && d[size_t(y + 1)] > 0) || (y == 0 && d[0] > 0 && d[1] > 0);
        if (!starts) {
            ++y;
            continue;
        }
        // With no later valley the segment runs to the last row, which also ends the scan.
        int end = h - 1;
        for (int j = y + 1; j <= h - 2; ++j) {
            if (d[size_t(j)] < 0 && d[size_t(j + 1)] >= 0) {
                end = j;
                break;
            }
        }
        segments.push_back({y, end});
        // The next segment may start on the row where this one ended.
        y = end;
    }
    return segments;
}

namespace {

// Adds the bands of one lane from its row profile over `rows` (the lane's rectangle clipped to
// the raster). Returns the number of segments.
int addBandsFromProfile(const BandParameters &params, WzLane *lane, const QRect &rows, const std::vector<double> &profile)
{
    const QRect laneRect = lane->imageRect().normalized();
    const std::vector<Segment> segments = bandSegments(params, profile);
    for (const Segment &s : segments) {
        // E.g. rows 10…13 (extent 3) are skipped with the default minimum, while rows 10…14 are
        // kept.
        if (s.end - s.start <= params.minBandExtent)
            continue;
        // Rows are offset by the clipped top, while the columns take the lane's unclipped width.
        const QRect bandRect(QPoint(laneRect.left(), rows.top() + s.start), QPoint(laneRect.right(), rows.top() + s.end));
        if (WzBand *band = lane->addDetectedBand(bandRect))
            band->calcAnalysisData();
    }
    // Counts skipped and refused segments too.
    return int(segments.size());
}

bool bandRows(const WzRasterRows &raster, const WzLane *lane, QRect *rows)
{
    *rows = clippedRect(raster, lane->imageRect());
    return rows->width() >= 3 && rows->height() >= 3;
}

} // namespace

int detectLanes(const LaneParameters &params, WzAnalysisArea *area, const QRect &imageRect, ImageBuffer *buffer,
                bool useRawSamples)
{
    if (!area)
        return 0;
    const WzRasterRows raster(buffer);
    if (!raster.isValid()) {
        qCWarning(wzLogAnalysisModel, "detectLanes, no 8/16-bit gray raster");
        return 0;
    }
    const QRect r = clippedRect(raster, imageRect);
    if (r.width() < 2 || r.height() < 2)
        return 0;
    const std::vector<Segment> candidates = laneCandidates(params, columnProfile(raster, r, useRawSamples));
    const int count = int(candidates.size());
    if (count < 2)
        return count;
    QList<WzLane *> lanes;
    for (const Segment &c : candidates) {
        // The width is inclusive, e.g. columns 0…4 are 5 wide and are skipped with the default
        // minimum of 5.
        if (c.end - c.start + 1 <= params.minLaneWidth)
            continue;
        const QRect laneRect(QPoint(r.left() + c.start, r.top()), QPoint(r.left() + c.end, r.bottom()));
        if (WzLane *lane = area->addDetectedLane(laneRect))
            lanes.append(lane);
    }
    if (lanes.isEmpty())
        return count;

    // The row profiles of all new lanes in one pass over the rows (lane by lane, every row
    // would be fetched once per lane). Every lane spans the area's rows.
    std::vector<QRect> spans(size_t(lanes.size()));
    std::vector<std::vector<double>> profiles(size_t(lanes.size()));
    std::vector<bool> usable(size_t(lanes.size()));
    for (int i = 0; i < lanes.size(); ++i) {
        usable[size_t(i)] = bandRows(raster, lanes.at(i), &spans[size_t(i)]);
        if (usable[size_t(i)])
            profiles[size_t(i)].assign(size_t(spans[size_t(i)].height()), 0.0);
    }
    const quint64 full = raster.fullScale();
    // Rows outside a lane's span are skipped for that lane; each profile entry is the row's mean
    // over the span, raw or complemented as in rowProfile.
    raster.forRows(r.top(), r.bottom(), [&](int y, const auto *row) {
        for (size_t i = 0; i < spans.size(); ++i) {
            const QRect &span = spans[i];
            if (!usable[i] || y < span.top() || y > span.bottom())
                continue;
            const quint64 sum = sumOfRow(row, span.left(), span.right());
            const quint64 value = useRawSamples ? sum : quint64(span.width()) * full - sum;
            profiles[i][size_t(y - span.top())] = double(value) / span.width();
        }
    });
    for (int i = 0; i < lanes.size(); ++i) {
        if (usable[size_t(i)])
            addBandsFromProfile(BandParameters(), lanes.at(i), spans[size_t(i)], profiles[size_t(i)]);
        // Percentages are computed for every new lane, including ones too small for bands.
        lanes.at(i)->calcGrayPercent();
    }
    // Returns the candidate count, not the number of lanes added.
    return count;
}

int detectBands(const BandParameters &params, ImageBuffer *buffer, WzLane *lane, bool useRawSamples)
{
    if (!lane)
        return 0;
    const WzRasterRows raster(buffer);
    if (!raster.isValid()) {
        qCWarning(wzLogAnalysisModel, "detectBands, no 8/16-bit gray raster");
        return 0;
    }
    QRect rows;
    if (!bandRows(raster, lane, &rows))
        return 0;
    return addBandsFromProfile(params, lane, rows, rowProfile(raster, rows, useRawSamples));
}

} // namespace WzGelDetection
