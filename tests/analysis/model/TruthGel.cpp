/*
 * Generates a random gel and its truth from one seeded generator. Lane geometry and loads are
 * drawn first, then the bands of each lane: the first lane gets the fixed marker weights, the
 * others random weights placed by the migration curve. The image is rendered next, and the truth
 * lanes are finally built from the same draws without drawing again. The order of the draws fixes
 * the output, so an added or reordered draw changes every later value for the same seed.
 */
#include "TruthGel.h"

#include "ImageBuffer.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace TruthGel {

namespace {

constexpr int kHeight = 520;
constexpr double kTopRow = 28.0, kBottomRow = 500.0; // the lanes' vertical extent

struct LaneDraw {
    double left, right, softness, load;
    struct B {
        double centre, sigma, amplitude, weight;
    };
    std::vector<B> bands;
};

// Row of a weight (10…1000): heavy bands stay near the wells, the curve bends like a real gel.
double migration(double weight)
{
    // u runs from 0 at weight 10 to 1 at weight 1000, so rows go from 480 up to 40. For example,
    // weight 100 gives u = 0.5 and row 40 + 440·0.5^1.2 ≈ 231.
    const double u = std::log(weight / 10.0) / std::log(100.0);
    return 40.0 + 440.0 * std::pow(1.0 - u, 1.2);
}

} // namespace

Gel make(unsigned seed, int bitDepth, bool darkBands, ImageBuffer &image)
{
    std::mt19937 rng(seed);
    // Both lambdas draw from the shared rng, so each call advances the sequence.
    const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const auto logUniform = [&](double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); };

    const int laneCount = std::uniform_int_distribution<int>(8, 16)(rng);
    std::vector<LaneDraw> lanes(static_cast<size_t>(laneCount));
    double x = uniform(10, 30);
    for (LaneDraw &l : lanes) {
        l.left = x;
        l.right = x + uniform(18, 44);
        l.softness = uniform(0.8, 2.5);
        l.load = uniform(0.1, 1.0);
        x = l.right + uniform(8, 26);
    }
    // The marker lane always has full load and the weakest of the other lanes is set to 0.1, so
    // every gel spans the whole tenfold load range. At least 8 lanes exist, so the search from the
    // second lane is never empty.
    lanes.front().load = 1.0;
    std::min_element(lanes.begin() + 1, lanes.end(), [](const LaneDraw &a, const LaneDraw &b) { return a.load < b.load; })->load = 0.1;
    const int width = int(std::ceil(x + uniform(4, 20)));

    const double full = bitDepth == 16 ? 65535.0 : 255.0;
    const double peak = bitDepth == 16 ? 30000.0 : 150.0;
    const double noise = bitDepth == 16 ? 25.0 : 0.7;
    const double base = darkBands ? (bitDepth == 16 ? 52000.0 : 210.0) : (bitDepth == 16 ? 2500.0 : 25.0);
    // Across the whole width the background changes by at most 3 % of the peak, and down the
    // height by at most 2 %.
    const double gx = uniform(-0.03, 0.03) * peak / width, gy = uniform(-0.02, 0.02) * peak / kHeight;

    const double markerWeights[] = {15, 24, 38, 60, 95, 150, 240, 380, 600, 800};
    for (size_t i = 0; i < lanes.size(); ++i) {
        LaneDraw &l = lanes[i];
        // A band fits if it lies at least 4 of its sigmas inside the lanes' vertical extent. It
        // must also be farther from every band already placed than twice their summed sigmas plus
        // 2 rows.
        const auto fits = [&](double c, double s) {
            if (c < kTopRow + 4 * s || c > kBottomRow - 4 * s)
                return false;
            for (const LaneDraw::B &b : l.bands) {
                if (std::abs(b.centre - c) < 2.0 * (b.sigma + s) + 2.0)
                    return false;
            }
            return true;
        };
        // The marker bands skip the fits check and always take all ten weights.
        if (i == 0) {
            for (double w : markerWeights)
                l.bands.push_back({migration(w), uniform(1.5, 3.0), uniform(0.5, 1.0), w});
            continue;
        }
        const int count = std::uniform_int_distribution<int>(3, 9)(rng);
        // At most 200 tries, so a crowded lane can end up with fewer than count bands.
        for (int k = 0, tries = 0; k < count && tries < 200; ++tries) {
            const double w = logUniform(16, 780), s = uniform(1.5, 4.0);
            if (!fits(migration(w), s))
                continue;
            // The first accepted band has amplitude 1 and is the lane's strongest; later ones are
            // drawn down to 0.03.
            l.bands.push_back({migration(w), s, k == 0 ? 1.0 : logUniform(0.03, 1.0), w});
            ++k;
        }
    }

    image.allocate(uint32_t(width), uint32_t(kHeight), uint32_t(bitDepth));
    std::normal_distribution<double> gauss(0.0, noise);
    std::vector<double> signal(size_t(width) * kHeight, 0.0);
    for (const LaneDraw &l : lanes) {
        const double a = peak * l.load, centre = 0.5 * (l.left + l.right), half = 0.5 * (l.right - l.left);
        // Columns more than about 4 softness widths outside the edges are skipped, and the range
        // is clamped to the image.
        const int x0 = std::max(0, int(l.left - 4 * l.softness - 1)), x1 = std::min(width - 1, int(l.right + 4 * l.softness + 1));
        for (int cx = x0; cx <= x1; ++cx) {
            // across is near 1 well inside the lane and 0.5 exactly at the left and right columns.
            const double across = 0.5 * (std::erf((cx - l.left) / l.softness) - std::erf((cx - l.right) / l.softness));
            const double u = (cx - centre) / half;
            // u is −1 at the left edge and 1 at the right, so bands sit 1.5 rows lower at the
            // edges than in the centre.
            const double smile = 1.5 * u * u; // bands run a little slower at the lane's sides
            for (int y = 0; y < kHeight; ++y) {
                // inLane rises from 0 to 1 around kTopRow and falls back around kBottomRow over a
                // few rows each. The smear starts at 6 % of a unit band and decays with distance
                // from the top.
                const double inLane = 0.25 * (1 + std::erf((y - kTopRow) / 3.0)) * (1 - std::erf((y - kBottomRow) / 3.0));
                double v = inLane * 0.06 * std::exp(-(y - kTopRow) / 250.0);
                for (const LaneDraw::B &b : l.bands) {
                    const double d = (y - b.centre - smile) / b.sigma;
                    // Rows more than 8 sigma from a band are skipped, where its Gaussian is
                    // negligible.
                    if (std::abs(d) < 8)
                        v += b.amplitude * std::exp(-0.5 * d * d);
                }
                signal[size_t(y) * size_t(width) + size_t(cx)] += a * across * v;
            }
        }
    }
    for (int y = 0; y < kHeight; ++y) {
        for (int cx = 0; cx < width; ++cx) {
            const double bg = base + gx * (cx - width / 2.0) + gy * (y - kHeight / 2.0);
            const double s = signal[size_t(y) * size_t(width) + size_t(cx)];
            // One noise value is drawn per pixel in row order, after all geometry draws.
            const double v = std::clamp(std::round((darkBands ? bg - s : bg + s) + gauss(rng)), 0.0, full);
            if (bitDepth == 16)
                image.lines(uint32_t(y))[cx] = uint16_t(v);
            else
                image.lines8bit(uint32_t(y))[cx] = uint8_t(v);
        }
    }

    Gel gel;
    gel.bitDepth = bitDepth;
    gel.darkBands = darkBands;
    for (size_t i = 0; i < lanes.size(); ++i) {
        const LaneDraw &l = lanes[i];
        GelScore::TruthLane t;
        t.left = l.left;
        t.right = l.right;
        t.marker = i == 0;
        for (const LaneDraw::B &b : l.bands) {
            GelScore::TruthBand tb;
            tb.centre = b.centre;
            tb.weight = b.weight;
            // The band alone over the whole image: its Gaussian in the rows times the lane across.
            tb.integral = peak * l.load * b.amplitude * b.sigma * std::sqrt(2 * M_PI) * (l.right - l.left);
            tb.isolated = true;
            for (const LaneDraw::B &o : l.bands) {
                // Isolated means no other band of the lane within 4 times the summed sigmas, a
                // wider spacing than fits requires.
                if (&o != &b && std::abs(o.centre - b.centre) < 4.0 * (o.sigma + b.sigma))
                    tb.isolated = false;
            }
            t.bands.push_back(tb);
        }
        // Bands are sorted by row, top to bottom; the marker's weights therefore end up heaviest
        // first.
        std::sort(t.bands.begin(), t.bands.end(), [](const GelScore::TruthBand &p, const GelScore::TruthBand &q) { return p.centre < q.centre; });
        gel.lanes.push_back(t);
    }
    // The gap starts 3 softness widths past the marker's right edge and ends 3 before the second
    // lane's left edge. With a gap as small as 8 and softness up to 2.5, that can leave no
    // columns, and both ends then collapse to the midpoint.
    gel.gapLeft = int(std::ceil(lanes[0].right + 3 * lanes[0].softness));
    gel.gapRight = int(std::floor(lanes[1].left - 3 * lanes[1].softness));
    if (gel.gapRight < gel.gapLeft)
        gel.gapLeft = gel.gapRight = int(0.5 * (lanes[0].right + lanes[1].left));
    return gel;
}

} // namespace TruthGel
