#include "WzEnhancedDetection.h"

#include "WzProfileFilters.h"
#include "WzRasterRows.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <type_traits>

namespace WzEnhancedDetection {

namespace {

using namespace WzProfileFilters;

constexpr double kHalfMaxToSigma = 1.1774100225154747; // sqrt(2 ln 2)

struct Edge {
    double position = 0.0; // sub-pixel column in the profile
    double strength = 0.0; // derivative at the extreme (signed)
};

// Where an edge of the derivative `d` with its extreme at `x` lies: the middle of the stretch
// where the derivative stays above half the extreme (interpolated), which is the extreme itself
// for a soft edge and the middle of a linear ramp, where the derivative is flat.
double edgeCentre(const std::vector<double> &d, int x)
{
    const int n = int(d.size());
    const double half = 0.5 * d[size_t(x)];
    const auto beyond = [&](int i) { return half > 0 ? d[size_t(i)] > half : d[size_t(i)] < half; };
    double ends[2];
    for (int side = 0; side < 2; ++side) {
        const int step = side == 0 ? -1 : 1;
        int i = x;
        while (i + step >= 0 && i + step < n && beyond(i + step))
            i += step;
        double at = i;
        if (i + step >= 0 && i + step < n) {
            const double p = d[size_t(i)] - half, q = d[size_t(i + step)] - half;
            if (p != q)
                at += step * p / (p - q);
        }
        ends[side] = at;
    }
    return 0.5 * (ends[0] + ends[1]);
}

// Sub-pixel offset of the extreme of a parabola through three samples.
double parabolaOffset(double a, double b, double c)
{
    const double d = a - 2.0 * b + c;
    if (d == 0.0)
        return 0.0;
    return qBound(-0.5, 0.5 * (a - c) / d, 0.5);
}

// Work buffers of the band search, kept between lanes and calls on one thread, so that once they
// have grown to the profile's length the search no longer allocates (and the memory is not handed
// back to the system and faulted in again for every lane).
struct BandScratch {
    std::vector<double> smoothed, diffs, work, dev, sample, base, detail, sorted, bridged, sum, count;
    std::vector<char> free, covered;
    ExtremeScratch extremes;
};

BandScratch &bandScratch()
{
    thread_local BandScratch scratch;
    return scratch;
}

// Skewness of the profile's detail (the profile less its broad trend): bands as peaks make it
// positive, bands as dips negative.
double detailSkewness(const std::vector<double> &p)
{
    if (p.size() < 16)
        return 0.0;
    const std::vector<double> trend = gaussianSmooth(p, 12.0);
    double m2 = 0.0, m3 = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const double d = p[i] - trend[i];
        m2 += d * d;
        m3 += d * d * d;
    }
    m2 /= double(p.size());
    m3 /= double(p.size());
    return m2 > 0.0 ? m3 / std::pow(m2, 1.5) : 0.0;
}

QRect clipped(const WzRasterRows &raster, const QRect &r) { return r.normalized() & raster.bounds(); }

} // namespace

QVariantMap Parameters::toVariantMap() const
{
    return {
        {QStringLiteral("method"), QStringLiteral("enhanced")},
        {QStringLiteral("laneSmoothing"), laneSmoothing},
        {QStringLiteral("edgeNoiseFactor"), edgeNoiseFactor},
        {QStringLiteral("edgeFloor"), edgeFloor},
        {QStringLiteral("minLaneWidth"), minLaneWidth},
        {QStringLiteral("minLaneWidthRatio"), minLaneWidthRatio},
        {QStringLiteral("maxLaneWidthRatio"), maxLaneWidthRatio},
        {QStringLiteral("spacingNoiseFactor"), spacingNoiseFactor},
        {QStringLiteral("innerFraction"), innerFraction},
        {QStringLiteral("bandSmoothing"), bandSmoothing},
        {QStringLiteral("baselineWindow"), baselineWindow},
        {QStringLiteral("bandNoiseFactor"), bandNoiseFactor},
        {QStringLiteral("bandProminence"), bandProminence},
        {QStringLiteral("bandFloor"), bandFloor},
        {QStringLiteral("bandWindowSigmas"), bandWindowSigmas},
        {QStringLiteral("minBandRows"), minBandRows},
        {QStringLiteral("anchorRows"), anchorRows},
        {QStringLiteral("opticalDensity"), opticalDensity},
    };
}

std::vector<Band> bandsOfProfile(const std::vector<double> &profile, double width, int firstRow, const Parameters &params,
                                 double darkFullScale)
{
    const int n = int(profile.size());
    if (n < 3)
        return {};
    BandScratch &scratch = bandScratch();
    gaussianSmooth(profile, params.bandSmoothing, scratch.smoothed);
    const std::vector<double> &ps = scratch.smoothed;
    std::vector<double> &diffs = scratch.diffs;
    diffs.resize(size_t(n - 1));
    for (int i = 0; i + 1 < n; ++i)
        diffs[size_t(i)] = profile[size_t(i + 1)] - profile[size_t(i)];
    const double white = robustSpread(diffs, scratch.work, scratch.dev, scratch.sample, scratch.sorted) / std::sqrt(2.0) * noiseGain(params.bandSmoothing);

    int window = std::min(params.baselineWindow, n);
    if (window % 2 == 0)
        --window;
    opening(ps, std::max(1, window), scratch.base, scratch.extremes);
    const std::vector<double> &base0 = scratch.base;
    std::vector<double> &s = scratch.detail;
    s.resize(size_t(n));
    double strongest = 0.0;
    for (int i = 0; i < n; ++i) {
        s[size_t(i)] = ps[size_t(i)] - base0[size_t(i)];
        strongest = std::max(strongest, s[size_t(i)]);
    }
    if (!(strongest > 0.0))
        return {};
    // The gel's grain varies over several rows and escapes the row-to-row noise: the lower half
    // of the profile above its opening (rows without bands) shows it.
    const double upper = orderStatistic(s, size_t(n / 2), scratch.work, scratch.sorted);
    const double grain = upper - orderStatistic(s, size_t(n * 0.1587), scratch.work, scratch.sorted);
    const double noise = std::max(white, grain);
    const double threshold = std::max({params.bandNoiseFactor * noise, params.bandFloor * strongest, 1e-9});
    const double prominence = std::max(params.bandProminence * noise, 0.5 * params.bandFloor * strongest);

    // The gel's short dips (the wells' slots, the dye front) bridged over: a bump inside such a
    // dip stands over the dip's floor, but not over the gel around it, and is no band.
    closing(base0, std::max(1, 2 * window + 1), scratch.bridged, scratch.extremes);
    const std::vector<double> &bridged = scratch.bridged;

    // Local maxima above the threshold (the last row of a flat top).
    std::vector<int> peaks;
    for (int i = 1; i + 1 < n; ++i) {
        const double v = s[size_t(i)];
        if (v > threshold && v >= s[size_t(i - 1)] && v > s[size_t(i + 1)] && ps[size_t(i)] - bridged[size_t(i)] > threshold)
            peaks.push_back(i);
    }
    // Merge peaks that do not stand out over the valley between them: the lower one goes.
    const auto valley = [&](int a, int b) {
        int v = a;
        for (int i = a; i <= b; ++i) {
            if (s[size_t(i)] < s[size_t(v)])
                v = i;
        }
        return v;
    };
    std::vector<int> kept;
    for (int p : peaks) {
        bool keepNew = true;
        while (!kept.empty()) {
            const int q = kept.back();
            const double low = s[size_t(valley(q, p))];
            if (std::min(s[size_t(q)], s[size_t(p)]) - low >= prominence)
                break;
            if (s[size_t(p)] > s[size_t(q)]) {
                kept.pop_back();
            } else {
                keepNew = false;
                break;
            }
        }
        if (keepNew)
            kept.push_back(p);
    }

    std::vector<Band> bands;
    std::vector<int> valleys(kept.size() + 1);
    valleys.front() = 0;
    valleys.back() = n - 1;
    for (size_t k = 1; k < kept.size(); ++k)
        valleys[k] = valley(kept[k - 1], kept[k]);
    for (size_t k = 0; k < kept.size(); ++k) {
        const int p = kept[k];
        const double h = s[size_t(p)];
        Band band;
        band.height = h;
        band.centre = p + parabolaOffset(ps[size_t(std::max(0, p - 1))], ps[size_t(p)], ps[size_t(std::min(n - 1, p + 1))]);
        // Half width at half height on each side, interpolated.
        double halfWidths[2] = {0.0, 0.0};
        for (int side = 0; side < 2; ++side) {
            const int step = side == 0 ? -1 : 1;
            int i = p;
            while (i + step >= 0 && i + step < n && s[size_t(i + step)] > 0.5 * h)
                i += step;
            double w = std::abs(i - p);
            if (i + step >= 0 && i + step < n) {
                const double a = s[size_t(i)], b = s[size_t(i + step)];
                if (a > b)
                    w += (a - 0.5 * h) / (a - b);
            }
            halfWidths[side] = w;
        }
        band.sigma = std::max(0.5, 0.5 * (halfWidths[0] + halfWidths[1]) / kHalfMaxToSigma);
        const double half = params.bandWindowSigmas * band.sigma;
        int top = int(std::ceil(band.centre - half));
        int bottom = int(std::floor(band.centre + half));
        const int upper = k == 0 ? 0 : valleys[k] + 1;
        const int lower = valleys[k + 1];
        top = qBound(0, std::max(top, upper), n - 1);
        bottom = qBound(0, std::min(bottom, lower), n - 1);
        if (bottom - top + 1 < params.minBandRows) {
            const int r = params.minBandRows / 2;
            top = std::max(0, std::min(top, p - r));
            bottom = std::min(n - 1, std::max(bottom, p + r));
        }
        band.top = top;
        band.bottom = bottom;
        bands.push_back(band);
    }

    // The baseline: the opening, lifted by the mean residual of the rows outside every band (so
    // the noise's pull on the opening is undone), averaged over the opening's window.
    std::vector<char> &free = scratch.free;
    free.assign(size_t(n), 1);
    for (const Band &b : bands) {
        const int margin = int(std::ceil(b.sigma));
        for (int i = std::max(0, b.top - margin); i <= std::min(n - 1, b.bottom + margin); ++i)
            free[size_t(i)] = 0;
    }
    std::vector<double> &sum = scratch.sum, &count = scratch.count;
    sum.assign(size_t(n + 1), 0.0);
    count.assign(size_t(n + 1), 0.0);
    double runningSum = 0.0, runningCount = 0.0;
    for (int i = 0; i < n; ++i) {
        const bool f = free[size_t(i)] != 0;
        runningSum = runningSum + (f ? s[size_t(i)] : 0.0);
        runningCount = runningCount + (f ? 1.0 : 0.0);
        sum[size_t(i + 1)] = runningSum;
        count[size_t(i + 1)] = runningCount;
    }
    const double globalMean = count[size_t(n)] > 0 ? sum[size_t(n)] / count[size_t(n)] : 0.0;
    const int reach = std::max(1, window);
    const auto baseline = [&](int i) {
        const int a = std::max(0, i - reach), b = std::min(n, i + reach + 1);
        const double c = count[size_t(b)] - count[size_t(a)];
        const double correction = c >= 5 ? (sum[size_t(b)] - sum[size_t(a)]) / c : globalMean;
        return base0[size_t(i)] + correction;
    };
    // Under each band the baseline is the line between the profile's means just outside its
    // window, where those rows are free of bands; an end without free rows takes the opening's
    // baseline. (The opening alone sits on a noise low across a slope and would lift the base.)
    std::vector<char> &covered = scratch.covered;
    covered.assign(size_t(n), 0);
    for (const Band &b : bands) {
        for (int i = b.top; i <= b.bottom; ++i)
            covered[size_t(i)] = 1;
    }
    const int anchorRows = std::max(2, params.anchorRows);
    double anchorValue = 0.0;
    const auto anchor = [&](int from, int step, double *row) {
        double total = 0.0;
        int used = 0;
        for (int k = 0, i = from; k < anchorRows; ++k, i += step) {
            if (i < 0 || i >= n || covered[size_t(i)])
                return false;
            total += profile[size_t(i)];
            ++used;
        }
        *row = from + step * 0.5 * (anchorRows - 1);
        anchorValue = total / used;
        return used > 0;
    };
    for (Band &b : bands) {
        double topRow = b.top, bottomRow = b.bottom;
        double topBase = baseline(b.top), bottomBase = baseline(b.bottom);
        if (anchor(b.top - 1, -1, &topRow))
            topBase = anchorValue;
        else
            topRow = b.top;
        if (anchor(b.bottom + 1, 1, &bottomRow))
            bottomBase = anchorValue;
        else
            bottomRow = b.bottom;
        const double slope = bottomRow > topRow ? (bottomBase - topBase) / (bottomRow - topRow) : 0.0;
        double total = 0.0;
        const bool density = params.opticalDensity && darkFullScale > 0.0;
        for (int i = b.top; i <= b.bottom; ++i) {
            const double base = topBase + slope * (i - topRow);
            if (density) // the complement back to light: log of the light around over the light through
                total += std::log10(std::max(1.0, darkFullScale - base) / std::max(1.0, darkFullScale - profile[size_t(i)]));
            else
                total += profile[size_t(i)] - base;
        }
        b.integral = total * width;
        b.centre += firstRow;
        b.top += firstRow;
        b.bottom += firstRow;
    }
    return bands;
}

namespace {

// The inner columns of a lane between its half-height edges.
QRect innerColumns(const QRect &area, double leftEdge, double rightEdge, double fraction)
{
    const double w = rightEdge - leftEdge;
    const double cut = 0.5 * (1.0 - fraction) * w;
    int c0 = int(std::ceil(leftEdge + cut)), c1 = int(std::floor(rightEdge - cut));
    if (c1 < c0)
        c0 = c1 = int(std::lround(0.5 * (leftEdge + rightEdge)));
    c0 = qBound(area.left(), c0, area.right());
    c1 = qBound(area.left(), c1, area.right());
    return QRect(QPoint(c0, area.top()), QPoint(c1, area.bottom()));
}

// Row means of several column ranges in one pass over the rows.
// Every row of every profile is written: buffers of the right length are reused as they are.
void rowProfiles(const WzRasterRows &raster, const std::vector<QRect> &spans, int top, int bottom, bool darkBands,
                 std::vector<std::vector<double>> &profiles)
{
    profiles.resize(spans.size());
    for (std::vector<double> &profile : profiles)
        profile.resize(size_t(bottom - top + 1));
    const double full = raster.fullScale();
    raster.forRows(top, bottom, [&](int y, const auto *row) {
        for (size_t i = 0; i < spans.size(); ++i) {
            // A span of up to 65537 samples adds up in 32 bits (which vectorises better).
            quint64 sum = 0;
            if (spans[i].width() <= 65537) {
                quint32 narrow = 0;
                for (int x = spans[i].left(); x <= spans[i].right(); ++x)
                    narrow += row[x];
                sum = narrow;
            } else {
                for (int x = spans[i].left(); x <= spans[i].right(); ++x)
                    sum += row[x];
            }
            const double mean = double(sum) / spans[i].width();
            profiles[i][size_t(y - top)] = darkBands ? full - mean : mean;
        }
    });
}

std::vector<std::vector<double>> rowProfiles(const WzRasterRows &raster, const std::vector<QRect> &spans, int top, int bottom,
                                             bool darkBands)
{
    std::vector<std::vector<double>> profiles;
    rowProfiles(raster, spans, top, bottom, darkBands, profiles);
    return profiles;
}

// The lanes' row profiles of an analysis, kept between calls on one thread (see BandScratch).
std::vector<std::vector<double>> &laneProfileScratch()
{
    thread_local std::vector<std::vector<double>> profiles;
    return profiles;
}

} // namespace

Result analyse(const WzRasterRows &raster, const QRect &area, bool darkBands, const Parameters &params)
{
    Result result;
    if (!raster.isValid())
        return result;
    const QRect r = clipped(raster, area);
    if (r.width() < 3 || r.height() < 3)
        return result;
    const int w = r.width(), h = r.height();

    // Column and row means in one pass.
    // Columns add up in 32 bits over blocks of rows that cannot overflow them (65536 rows of
    // 16-bit samples), which the compiler vectorises; the blocks add up in 64 bits.
    std::vector<quint64> columns(size_t(w), 0);
    std::vector<quint32> block(size_t(w), 0);
    std::vector<double> rows(size_t(h), 0.0);
    constexpr int kBlockRows = 65536;
    const int rowStride = std::max(1, w / 256);
    for (int top = r.top(); top <= r.bottom(); top += kBlockRows) {
        const int bottom = std::min(r.bottom(), top + kBlockRows - 1);
        std::fill(block.begin(), block.end(), 0u);
        quint32 *acc = block.data();
        // Rows are added four at a time (their sum fits 32 bits), so the column sums are read
        // and written once per four rows.
        const void *held[3] = {nullptr, nullptr, nullptr};
        int heldRows = 0;
        raster.forRows(top, bottom, [&](int y, const auto *row) {
            using Sample = std::remove_cv_t<std::remove_pointer_t<decltype(row)>>;
            const Sample *p = row + r.left();
            if (heldRows < 3 && y < bottom) {
                held[heldRows++] = p;
                return;
            }
            const Sample *a = static_cast<const Sample *>(held[0]), *b = static_cast<const Sample *>(held[1]),
                         *c = static_cast<const Sample *>(held[2]);
            switch (heldRows) {
            case 3:
                for (int x = 0; x < w; ++x)
                    acc[x] += (quint32(a[x]) + b[x]) + (quint32(c[x]) + p[x]);
                break;
            case 2:
                for (int x = 0; x < w; ++x)
                    acc[x] += quint32(a[x]) + b[x] + p[x];
                break;
            case 1:
                for (int x = 0; x < w; ++x)
                    acc[x] += quint32(a[x]) + p[x];
                break;
            default:
                for (int x = 0; x < w; ++x)
                    acc[x] += p[x];
            }
            // The row means only judge the polarity: every few columns are enough. Taken once the
            // column sums have brought the rows in, in order.
            for (int j = 0; j <= heldRows; ++j) {
                const Sample *q = j < heldRows ? static_cast<const Sample *>(held[j]) : p;
                quint64 total = 0;
                int used = 0;
                for (int x = 0; x < w; x += rowStride, ++used)
                    total += q[x];
                rows[size_t(y - heldRows + j - r.top())] = double(total) / used;
            }
            heldRows = 0;
        });
        for (int x = 0; x < w; ++x)
            columns[size_t(x)] += block[size_t(x)];
    }
    const double full = raster.fullScale();
    std::vector<double> c(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        const double mean = double(columns[size_t(x)]) / h;
        c[size_t(x)] = darkBands ? full - mean : mean;
    }
    if (darkBands) {
        for (double &v : rows)
            v = full - v;
    }
    result.polarityWarning = detailSkewness(rows) < -0.5;

    const std::vector<double> s = gaussianSmooth(c, params.laneSmoothing);
    std::vector<double> d(size_t(w), 0.0);
    for (int x = 1; x + 1 < w; ++x)
        d[size_t(x)] = 0.5 * (s[size_t(x + 1)] - s[size_t(x - 1)]);
    // A gradient across the gel is the derivative's common level.
    const double slope = median(std::vector<double>(d.begin() + 1, d.end() - 1));
    double strongest = 0.0;
    for (int x = 1; x + 1 < w; ++x) {
        d[size_t(x)] -= slope;
        strongest = std::max(strongest, std::abs(d[size_t(x)]));
    }
    if (!(strongest > 0.0))
        return result;
    // The derivative's noise: the column means' own noise (from their steps, which the lanes'
    // edges hardly touch) through the smoothing and the central difference.
    std::vector<double> steps(size_t(w - 1));
    for (int x = 0; x + 1 < w; ++x)
        steps[size_t(x)] = c[size_t(x + 1)] - c[size_t(x)];
    const double noise = robustSpread(steps) / std::sqrt(2.0) * derivativeGain(params.laneSmoothing);
    const double threshold = std::max({params.edgeNoiseFactor * noise, params.edgeFloor * strongest, 1e-9});

    // Extremes of the derivative beyond the threshold, one per run of the same sign.
    std::vector<Edge> edges;
    for (int x = 1; x + 1 < w; ++x) {
        const double v = d[size_t(x)], a = d[size_t(x - 1)], b = d[size_t(x + 1)];
        const bool rising = v > threshold && v >= a && v > b;
        const bool falling = v < -threshold && v <= a && v < b;
        if (!rising && !falling)
            continue;
        const Edge e{edgeCentre(d, x), v};
        if (!edges.empty() && (edges.back().strength > 0) == (v > 0)) {
            if (std::abs(v) > std::abs(edges.back().strength))
                edges.back() = e;
        } else {
            edges.push_back(e);
        }
    }
    if (edges.empty())
        return result;
    // A lane cut by the area's border keeps the border as its edge.
    if (edges.front().strength < 0)
        edges.insert(edges.begin(), Edge{0.0, 1.0});
    if (edges.back().strength > 0)
        edges.push_back(Edge{double(w - 1), -1.0});

    struct Span {
        double left, right;
    };
    std::vector<Span> spans;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        if (edges[i].strength > 0 && edges[i + 1].strength < 0) {
            const double width = edges[i + 1].position - edges[i].position;
            if (width >= params.minLaneWidth)
                spans.push_back({edges[i].position + r.left(), edges[i + 1].position + r.left()});
        }
    }
    if (spans.empty())
        return result;
    std::vector<double> widths;
    for (const Span &sp : spans)
        widths.push_back(sp.right - sp.left);
    const double typical = median(widths);
    std::vector<Span> kept, wide, tentative;
    for (const Span &sp : spans) {
        // Lanes of a gel are much alike: far narrower ones are noise, far wider ones are the
        // space between two lanes. One about two lanes wide may be two faint neighbours whose
        // inner edges stay under the threshold: the spacing below decides.
        const double width = sp.right - sp.left;
        if (width >= params.minLaneWidthRatio * typical && width <= params.maxLaneWidthRatio * typical)
            (width > 1.7 * typical ? wide : kept).push_back(sp);
    }
    if (kept.size() < 2) {
        kept.insert(kept.end(), wide.begin(), wide.end());
        wide.clear();
        std::sort(kept.begin(), kept.end(), [](const Span &a, const Span &b) { return a.left < b.left; });
    }
    // Lanes are loaded at a regular spacing: where the spacing leaves room for a lane that the
    // threshold missed (a lightly loaded one), look for its edges with a lower threshold.
    if (kept.size() >= 2) {
        std::vector<double> centres, diffs;
        for (const Span &sp : kept)
            centres.push_back(0.5 * (sp.left + sp.right) - r.left());
        for (size_t i = 1; i < centres.size(); ++i)
            diffs.push_back(centres[i] - centres[i - 1]);
        const double shortest = *std::min_element(diffs.begin(), diffs.end());
        std::vector<double> regular;
        for (double v : diffs) {
            if (v < 1.5 * shortest)
                regular.push_back(v);
        }
        const double pitch = median(regular);
        const double low = params.spacingNoiseFactor * noise;
        std::vector<double> places;
        for (size_t i = 1; i < centres.size(); ++i) {
            const double gap = centres[i] - centres[i - 1];
            const int missing = gap >= 1.7 * pitch ? int(std::lround(gap / pitch)) - 1 : 0;
            for (int j = 1; j <= missing; ++j)
                places.push_back(centres[i - 1] + gap * j / (missing + 1));
        }
        for (double c = centres.front() - pitch; c - 0.5 * typical >= 0; c -= pitch)
            places.push_back(c);
        for (double c = centres.back() + pitch; c + 0.5 * typical <= w - 1; c += pitch)
            places.push_back(c);
        const double reach = 0.25 * pitch;
        for (double c : places) {
            // The strongest rising and falling extremes near the slot's expected edges.
            int rise = -1, fall = -1;
            for (int x = std::max(1, int(c - 0.5 * typical - reach)); x <= std::min(w - 2, int(c - 0.5 * typical + reach)); ++x) {
                if (d[size_t(x)] > low && (rise < 0 || d[size_t(x)] > d[size_t(rise)]))
                    rise = x;
            }
            for (int x = std::max(1, int(c + 0.5 * typical - reach)); x <= std::min(w - 2, int(c + 0.5 * typical + reach)); ++x) {
                if (d[size_t(x)] < -low && (fall < 0 || d[size_t(x)] < d[size_t(fall)]))
                    fall = x;
            }
            const double left = rise < 0 ? 0.0 : edgeCentre(d, rise), right = fall < 0 ? 0.0 : edgeCentre(d, fall);
            if (rise >= 0 && fall >= 0 && right - left >= 0.7 * typical && right - left <= 1.3 * typical) {
                kept.push_back({left + r.left(), right + r.left()});
            } else {
                // Edges too faint over the whole area: the slot is tried as a lane, which stays
                // only if its bands show it (see below).
                tentative.push_back({c - 0.5 * typical + r.left(), c + 0.5 * typical + r.left()});
            }
        }
        // A wide span that the spacing filled with lanes was their pair; one left alone is a lane.
        for (const Span &sp : wide) {
            const bool split = std::any_of(kept.begin(), kept.end(), [&](const Span &k) {
                return k.left >= sp.left - 0.25 * typical && k.right <= sp.right + 0.25 * typical;
            });
            if (!split)
                kept.push_back(sp);
        }
        std::sort(kept.begin(), kept.end(), [](const Span &a, const Span &b) { return a.left < b.left; });
    }
    std::vector<char> trial(kept.size(), 0);
    for (const Span &sp : tentative) {
        const auto at = std::upper_bound(kept.begin(), kept.end(), sp, [](const Span &a, const Span &b) { return a.left < b.left; });
        trial.insert(trial.begin() + (at - kept.begin()), 1);
        kept.insert(at, sp);
    }
    std::vector<QRect> inner;
    for (const Span &sp : kept) {
        Lane lane;
        lane.leftEdge = sp.left;
        lane.rightEdge = sp.right;
        lane.left = qBound(r.left(), int(std::lround(sp.left)), r.right());
        lane.right = qBound(r.left(), int(std::lround(sp.right)), r.right());
        lane.top = r.top();
        lane.bottom = r.bottom();
        result.lanes.push_back(lane);
        inner.push_back(innerColumns(r, sp.left, sp.right, params.innerFraction));
    }
    std::vector<std::vector<double>> &profiles = laneProfileScratch();
    rowProfiles(raster, inner, r.top(), r.bottom(), darkBands, profiles);
    const double darkFull = darkBands ? full : 0.0;
    for (size_t i = 0; i < result.lanes.size(); ++i) {
        Lane &lane = result.lanes[i];
        lane.bands = bandsOfProfile(profiles[i], lane.rightEdge - lane.leftEdge, r.top(), params, darkFull);
    }
    // A lightly loaded lane has faint edges over the whole area; over the rows of its bands alone
    // they stand out, so every lane's edges are placed again there, and a lane whose edges moved
    // is measured anew.
    std::vector<char> drop(result.lanes.size(), 0);
    for (size_t i = 0; i < result.lanes.size(); ++i) {
        Lane &lane = result.lanes[i];
        drop[i] = trial[i];
        if (lane.bands.empty())
            continue;
        const double reach = 0.3 * (lane.rightEdge - lane.leftEdge);
        const int x0 = std::max(r.left(), int(std::floor(lane.leftEdge - reach)));
        const int x1 = std::min(r.right(), int(std::ceil(lane.rightEdge + reach)));
        if (x1 - x0 < 8)
            continue;
        // Column sums over the bands' rows: 32-bit sums over up to 65536 rows at a time, then
        // added into 64 bits.
        std::vector<quint64> sums(static_cast<size_t>(x1 - x0 + 1), 0);
        std::vector<quint32> partial(sums.size(), 0);
        quint64 rows = 0;
        int pending = 0;
        const auto flush = [&] {
            for (size_t k = 0; k < sums.size(); ++k) {
                sums[k] += partial[k];
                partial[k] = 0;
            }
            pending = 0;
        };
        for (const Band &b : lane.bands) {
            raster.forRows(b.top, b.bottom, [&](int, const auto *row) {
                const auto *p = row + x0;
                quint32 *q = partial.data();
                for (int k = 0; k <= x1 - x0; ++k)
                    q[k] += p[k];
                if (++pending == 65536)
                    flush();
            });
            rows += quint64(b.bottom - b.top + 1);
        }
        flush();
        std::vector<double> local(sums.size());
        for (size_t k = 0; k < sums.size(); ++k)
            local[k] = darkBands ? full - double(sums[k]) / rows : double(sums[k]) / rows;
        const std::vector<double> ls = gaussianSmooth(local, params.laneSmoothing);
        std::vector<double> ld(ls.size(), 0.0);
        for (size_t k = 1; k + 1 < ls.size(); ++k)
            ld[k] = 0.5 * (ls[k + 1] - ls[k - 1]);
        const int mid = int(std::lround(0.5 * (lane.leftEdge + lane.rightEdge))) - x0;
        int rise = 1, fall = int(ld.size()) - 2;
        for (int k = 1; k < mid; ++k) {
            if (ld[size_t(k)] > ld[size_t(rise)])
                rise = k;
        }
        for (int k = mid; k + 1 < int(ld.size()); ++k) {
            if (ld[size_t(k)] < ld[size_t(fall)])
                fall = k;
        }
        if (!(ld[size_t(rise)] > 0.0) || !(ld[size_t(fall)] < 0.0))
            continue;
        const double left = edgeCentre(ld, rise) + x0, right = edgeCentre(ld, fall) + x0;
        if (right - left < params.minLaneWidth)
            continue;
        if (trial[i]) {
            // A tried slot is a lane when both edges stand out of the noise of these rows and
            // it is about as wide as the others.
            std::vector<double> localSteps(local.size() - 1);
            for (size_t k = 0; k + 1 < local.size(); ++k)
                localSteps[k] = local[k + 1] - local[k];
            const double localNoise = robustSpread(localSteps) / std::sqrt(2.0) * derivativeGain(params.laneSmoothing);
            const double need = params.edgeNoiseFactor * localNoise;
            const double width = right - left, typicalWidth = lane.rightEdge - lane.leftEdge;
            if (!(ld[size_t(rise)] > need && -ld[size_t(fall)] > need && width >= 0.7 * typicalWidth && width <= 1.3 * typicalWidth))
                continue;
            drop[i] = 0;
            lane.leftEdge = left;
            lane.rightEdge = right;
            lane.left = qBound(r.left(), int(std::lround(left)), r.right());
            lane.right = qBound(r.left(), int(std::lround(right)), r.right());
            const QRect columns = innerColumns(r, left, right, params.innerFraction);
            lane.bands = bandsOfProfile(rowProfiles(raster, {columns}, r.top(), r.bottom(), darkBands).front(), right - left,
                                        r.top(), params, darkFull);
            continue;
        }
        if (std::abs(left - lane.leftEdge) <= 1.0 && std::abs(right - lane.rightEdge) <= 1.0)
            continue;
        const double oldWidth = lane.rightEdge - lane.leftEdge;
        lane.leftEdge = left;
        lane.rightEdge = right;
        lane.left = qBound(r.left(), int(std::lround(left)), r.right());
        lane.right = qBound(r.left(), int(std::lround(right)), r.right());
        // Columns already measured well inside the lane keep their profile; only the width changes.
        const double margin = 0.05 * (right - left);
        if (inner[i].left() >= left + margin && inner[i].right() <= right - margin) {
            for (Band &b : lane.bands)
                b.integral *= (right - left) / oldWidth;
            continue;
        }
        const QRect columns = innerColumns(r, left, right, params.innerFraction);
        lane.bands = bandsOfProfile(rowProfiles(raster, {columns}, r.top(), r.bottom(), darkBands).front(), right - left,
                                    r.top(), params, darkFull);
    }
    for (size_t i = result.lanes.size(); i-- > 0;) {
        if (drop[i])
            result.lanes.erase(result.lanes.begin() + long(i));
    }
    // Lanes never overlap. A saturated lane's flat top shows edges inside the lane, a slot the
    // spacing left open can land on a lane, and edges placed again can reach a neighbour: of two
    // overlapping lanes the one further from the typical width goes.
    std::sort(result.lanes.begin(), result.lanes.end(), [](const Lane &a, const Lane &b) { return a.leftEdge < b.leftEdge; });
    const auto offTypical = [typical](const Lane &l) { return std::abs(l.rightEdge - l.leftEdge - typical); };
    std::vector<Lane> separate;
    for (Lane &lane : result.lanes) {
        bool keep = true;
        while (!separate.empty() && (lane.leftEdge < separate.back().rightEdge || lane.left <= separate.back().right)) {
            if (offTypical(lane) < offTypical(separate.back())) {
                separate.pop_back();
            } else {
                keep = false;
                break;
            }
        }
        if (keep)
            separate.push_back(std::move(lane));
    }
    result.lanes = std::move(separate);
    return result;
}

std::vector<Band> laneBands(const WzRasterRows &raster, const QRect &lane, double halfHeightWidth, bool darkBands,
                            const Parameters &params)
{
    if (!raster.isValid())
        return {};
    const QRect r = clipped(raster, lane);
    if (r.width() < 1 || r.height() < 3)
        return {};
    const double centre = 0.5 * (r.left() + r.right());
    const QRect inner = innerColumns(r, centre - 0.5 * r.width(), centre + 0.5 * r.width(), params.innerFraction);
    const auto profiles = rowProfiles(raster, {inner}, r.top(), r.bottom(), darkBands);
    return bandsOfProfile(profiles.front(), halfHeightWidth, r.top(), params, darkBands ? double(raster.fullScale()) : 0.0);
}

double molecularWeight(const std::vector<double> &markerRows, const std::vector<double> &weights, double row, bool fit)
{
    const size_t n = std::min(markerRows.size(), weights.size());
    if (n < 2 || !std::isfinite(row))
        return 0.0;
    for (size_t i = 0; i < n; ++i) {
        if (!(weights[i] > 0.0) || (i > 0 && !(markerRows[i] > markerRows[i - 1])))
            return 0.0;
    }
    if (row < markerRows.front() || row > markerRows[n - 1])
        return 0.0;
    if (fit) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t i = 0; i < n; ++i) {
            const double x = markerRows[i], y = std::log(weights[i]);
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double den = n * sxx - sx * sx;
        if (den == 0.0)
            return 0.0;
        const double b = (n * sxy - sx * sy) / den, a = (sy - b * sx) / n;
        return std::exp(a + b * row);
    }
    size_t j = 1;
    while (j < n - 1 && row > markerRows[j])
        ++j;
    const double t = (row - markerRows[j - 1]) / (markerRows[j] - markerRows[j - 1]);
    return std::exp(std::log(weights[j - 1]) + t * (std::log(weights[j]) - std::log(weights[j - 1])));
}

} // namespace WzEnhancedDetection
