/*
 * Renders SyntheticGel gels. render first accumulates, for each lane, an error-function column
 * profile times a Gaussian row profile per band into a double signal. It then adds that signal to
 * the background, or subtracts it for dark bands, adds seeded noise, and rounds and clamps each
 * pixel into the buffer. bandIntegral sums the same separable product over the whole image, so
 * measured amounts can be compared with it. evenLanes only lays out equal lanes, copying the bands
 * into each; the other Gel fields keep their defaults.
 */
#include "SyntheticGel.h"

#include "ImageBuffer.h"

#include <cmath>
#include <random>
#include <vector>

namespace SyntheticGel {

namespace {

// Share of pixel column x inside a lane whose edges lie at left − 0.5 and right + 0.5.
double laneShare(const Gel &gel, const Lane &lane, int x)
{
    // Dividing by softness·√2 turns erf into the cumulative Gaussian of sigma edgeSoftness. The
    // difference of the two edge terms is near 1 well inside the lane and 0.5 at left − 0.5 and
    // right + 0.5.
    const double s = gel.edgeSoftness * std::sqrt(2.0);
    const double a = (x - (lane.left - 0.5)) / s;
    const double b = (x - (lane.right + 0.5)) / s;
    return 0.5 * (std::erf(a) - std::erf(b));
}

double bandShare(const Band &band, int y)
{
    const double d = (y - band.centreRow) / band.sigma;
    return band.amplitude * std::exp(-0.5 * d * d);
}

} // namespace

void render(const Gel &gel, ImageBuffer &buffer)
{
    buffer.allocate(uint32_t(gel.width), uint32_t(gel.height), uint32_t(gel.bitDepth));
    std::vector<double> signal(size_t(gel.width) * size_t(gel.height), 0.0);
    for (const Lane &lane : gel.lanes) {
        // Only columns within 8 of the lane are rendered, clamped to the image; with the default
        // softness of 0.5, the share beyond that is negligible.
        for (int x = qMax(0, lane.left - 8); x <= qMin(gel.width - 1, lane.right + 8); ++x) {
            const double share = laneShare(gel, lane, x);
            for (const Band &band : lane.bands) {
                for (int y = 0; y < gel.height; ++y)
                    signal[size_t(y) * size_t(gel.width) + size_t(x)] += share * bandShare(band, y);
            }
        }
    }
    std::mt19937 random(gel.seed);
    // A non-positive sigma is replaced by 1 only so the distribution can be built; it is never
    // sampled in that case.
    std::normal_distribution<double> noise(0.0, gel.noiseSigma > 0 ? gel.noiseSigma : 1.0);
    const double full = gel.bitDepth == 16 ? 65535.0 : 255.0;
    for (int y = 0; y < gel.height; ++y) {
        for (int x = 0; x < gel.width; ++x) {
            const double s = signal[size_t(y) * size_t(gel.width) + size_t(x)];
            double v = gel.darkBands ? gel.background - s : gel.background + s;
            if (gel.noiseSigma > 0)
                v += noise(random);
            // Rounded and clamped to 0…full, so strong bands saturate instead of wrapping around
            // in the integer cast.
            const double clipped = std::min(full, std::max(0.0, std::round(v)));
            if (gel.bitDepth == 16)
                buffer.lines(uint32_t(y))[x] = uint16_t(clipped);
            else
                buffer.lines8bit(uint32_t(y))[x] = uint8_t(clipped);
        }
    }
}

double bandIntegral(const Gel &gel, int laneIndex, int bandIndex)
{
    const Lane &lane = gel.lanes.at(laneIndex);
    const Band &band = lane.bands.at(bandIndex);
    double columns = 0.0;
    // Sums the lane's share over every column and the band over every row. Because the signal is
    // separable, their product is the band's total before noise and rounding.
    for (int x = 0; x < gel.width; ++x)
        columns += laneShare(gel, lane, x);
    double rows = 0.0;
    for (int y = 0; y < gel.height; ++y)
        rows += bandShare(band, y);
    return columns * rows;
}

Gel evenLanes(int laneCount, int laneWidth, int gap, int margin, const QList<Band> &bands)
{
    Gel gel;
    // For example, 4 lanes of 40 with gaps of 20 and a margin of 30 give width 60 + 160 + 60 =
    // 280, with lanes starting at columns 30, 90, 150 and 210.
    gel.width = 2 * margin + laneCount * laneWidth + (laneCount - 1) * gap;
    for (int i = 0; i < laneCount; ++i) {
        Lane lane;
        lane.left = margin + i * (laneWidth + gap);
        lane.right = lane.left + laneWidth - 1;
        lane.bands = bands;
        gel.lanes.append(lane);
    }
    return gel;
}

} // namespace SyntheticGel
