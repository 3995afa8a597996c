#pragma once
// Filters and robust statistics of one-dimensional profiles (row or column means) used by the
// enhanced detection: Gaussian smoothing, exact order statistics, robust noise spreads and
// morphological opening and closing. Pure functions; the work buffers passed in are the caller's
// and are reused between calls, so repeated calls on profiles of one length allocate nothing.
#include <cstddef>
#include <vector>

namespace WzProfileFilters {

// Normalised Gaussian weights over ±3 sigma (at least ±1).
std::vector<double> gaussianKernel(double sigma);
// Gaussian smoothing with edge replication, into `out` (resized; not `p` itself).
void gaussianSmooth(const std::vector<double> &p, double sigma, std::vector<double> &out);
std::vector<double> gaussianSmooth(const std::vector<double> &p, double sigma);
// How much Gaussian smoothing shrinks white noise.
double noiseGain(double sigma);
// How much Gaussian smoothing followed by the central difference passes white noise.
double derivativeGain(double sigma);

// The middle value of `v`, which it reorders; 0 for an empty vector.
double medianInPlace(std::vector<double> &v);
double median(std::vector<double> v);
// The k-th smallest value of `v` (k < v.size()), exactly. `sample` and `middle` are work buffers.
double orderStatistic(const std::vector<double> &v, size_t k, std::vector<double> &sample, std::vector<double> &middle);
// Robust spread (standard deviation of Gaussian noise) of `all` around its median; 0 when empty.
// The vectors after the first are work buffers.
double robustSpread(const std::vector<double> &all, std::vector<double> &work, std::vector<double> &dev,
                    std::vector<double> &sample, std::vector<double> &middle);
double robustSpread(const std::vector<double> &all);

// Work buffers of the running extremes.
struct ExtremeScratch {
    std::vector<double> between, prefix, suffix;
};
// Running minimum then maximum over `window` samples (centred, clipped at the ends), into `out`.
void opening(const std::vector<double> &p, int window, std::vector<double> &out, ExtremeScratch &scratch);
// Running maximum then minimum over `window` samples: fills dips narrower than the window.
void closing(const std::vector<double> &p, int window, std::vector<double> &out, ExtremeScratch &scratch);

} // namespace WzProfileFilters
