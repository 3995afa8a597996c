#pragma once
// The auto-exposure measurement: one or two short test frames, the brightest detail against the
// frame's mean, and the exposure that brings that detail to a fixed level. Pure apart from the
// test frames, which come from a grab function the camera worker passes in (so the measurement
// runs on synthetic frames in tests and on the camera in the program).
#include <QtGlobal>

#include <functional>
#include <vector>

namespace WzAutoExposure {

inline constexpr int kOutlierThreshold = 500;
// The worker's exposure when the measurement fails or answers 0 or less.
inline constexpr int kFallbackMs = 11111;
// Longest exposure the measurement may set (10 minutes).
inline constexpr qint64 kMaxExposureMs = 600000;

struct TestFrame {
    std::vector<quint16> pixels; // width x height values, row by row
    int width = 0;
    int height = 0;
};

// Takes one test frame at the given hardware binning and exposure; false when it could not
// (the grabber logs why; an abort or a stop request also ends it with false).
using Grab = std::function<bool(int binning, int exposureMs, TestFrame *frame)>;

// Test frame settings of each pass.
inline constexpr int kPass1Binning = 2;
inline constexpr int kPass1ExposureMs = 100;
inline constexpr int kPass2Binning = 4;
inline constexpr int kPass2ExposureMs = 5000;

// 3 x 3 outlier filter in place: a value that is larger than at least 7 of its 8 neighbours and
// whose 4c minus its four direct neighbours exceeds `threshold` takes a median-like value of its
// neighbourhood. Columns are visited from the left, each from the top; replacements are seen by
// later pixels. Edges repeat the nearest frame pixel.
void outlierFilter(quint16 *frame, int width, int height, int threshold);

struct Stats {
    qint64 maximum = 0;
    qint64 mean = 0; // sum / count, integer division
};
Stats stats(const quint16 *frame, qint64 count);

// The exposure (ms) of one pass from its frame's statistics, before a second pass is considered:
// r = 960000 / (b x D x b) for pass 2 and 192000 / (b x D x b) for pass 1, D = maximum - mean,
// answered as max(r, 1) x 40 truncated. Callers handle maximum 0 and maximum == mean first.
qint64 exposureFromDifference(int pass, int binning, qint64 difference);

// Runs pass `pass` (1 or 2) for the capture binning (clamped to 1..4). Result in ms, or -1 when
// the frame could not be taken, is black, or the second pass that a too dark first pass needs
// failed. Pass 1 with a difference of 800 or less answers 40 x the second pass's result.
qint64 measure(int pass, int captureBinning, const Grab &grab);

// What the worker exposes for a measurement result: kFallbackMs for 0 or less, at most
// kMaxExposureMs. *limited tells whether the upper limit applied.
int workerExposureMs(qint64 measured, bool *limited = nullptr);

} // namespace WzAutoExposure
