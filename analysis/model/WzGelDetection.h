#pragma once
// Automatic lane and band detection over the gray raster.
//
// Lanes: the area's columns are summed into a horizontal profile, smoothed with half-widths 8 and
// 20, differentiated, thresholded with Otsu's method and a position-dependent level, thinned to
// one extreme per run, and rising edges are paired with falling ones. Bands: a lane's rows are
// averaged into a vertical profile, smoothed, normalised, differentiated to −10…10, and cut into
// valley-to-valley segments. Bands are peaks: with useRawSamples false each sample is replaced by
// its complement (2^bitDepth − 1) − sample. Everything works in image pixels, and every rectangle
// is clipped to the raster before a sample is read. Runs synchronously on the GUI thread.
#include <QRect>

#include <vector>

class ImageBuffer;
class WzAnalysisArea;
class WzLane;
class WzRasterRows;

namespace WzGelDetection {

constexpr int kMaxHalfWidth = 50;

// Rows 1…50 of smoothing weights. Row b has 2b + 1 taps, tap n weighing 1 / e^q with q the
// integer quotient (n − b)² div b² (so 0 inside, 1 at the two ends), normalised to sum 1.
class KernelTable {
public:
    KernelTable();
    const std::vector<double> &row(int halfWidth) const { return m_rows[size_t(halfWidth)]; }
    // The table is the same for every run; built once.
    static const KernelTable &shared();

private:
    std::vector<std::vector<double>> m_rows;
};

struct BandParameters {
    int minBandExtent = 3;        // a segment needs end − start > this (at least 5 rows)
    double derivativeScale = 10.0; // derivatives are scaled to −10…10
};

struct LaneParameters {
    int minLaneWidth = 5;    // a candidate needs more than this many columns
    int maxCandidates = 500; // edge pairs beyond this are ignored
};

struct Segment {
    int start = 0;
    int end = 0;
};

struct Smoothed {
    std::vector<double> values;
    double min = 0.0;
    double max = 0.0;
};

// Smooths with edge replication. Refuses (false, `out` untouched) a half-width outside 2…50 or an
// empty profile.
bool smooth(const std::vector<double> &profile, int halfWidth, Smoothed *out);

// Otsu's threshold of the magnitudes of `values` over 0…255. When the largest magnitude exceeds
// 255 the values are rescaled in place (truncated) to that range first; the global mean is taken
// before the rescaling. A class whose mean equals the global mean exactly wins outright, and equal
// variances go to the larger threshold.
int otsuThreshold(std::vector<int> &values);

// Sum of each column of `rect` (clipped to the raster), raw or complemented.
std::vector<double> columnProfile(const WzRasterRows &raster, const QRect &rect, bool useRawSamples);
// Mean of each row of `rect` (clipped to the raster), raw or complemented.
std::vector<double> rowProfile(const WzRasterRows &raster, const QRect &rect, bool useRawSamples);

// Lane candidates of a column profile, as column index ranges (all of them, narrow ones too).
// Fewer than two candidates mean that no lane is to be created.
std::vector<Segment> laneCandidates(const LaneParameters &params, const std::vector<double> &profile);
// Band segments of a row profile, as row index ranges (all of them, short ones too).
std::vector<Segment> bandSegments(const BandParameters &params, const std::vector<double> &profile);

// Finds lanes in `imageRect` of the area, adds those wider than the minimum to the area with
// their exact image rectangles, detects the bands of each and computes its percentages.
// Returns the number of lane candidates (lanes are created only for two or more).
int detectLanes(const LaneParameters &params, WzAnalysisArea *area, const QRect &imageRect, ImageBuffer *buffer,
                bool useRawSamples);
// Finds bands in the lane's image rectangle, adds those longer than the minimum with their exact
// image rectangles and measures them. Returns the number of segments.
int detectBands(const BandParameters &params, ImageBuffer *buffer, WzLane *lane, bool useRawSamples);

} // namespace WzGelDetection
