#include "WzProfileFilters.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace WzProfileFilters {

namespace {

constexpr double kMadToSigma = 1.4826;

// Running extreme of `p` over a centred window of 2h + 1 (clipped at the ends) into `out`, in
// linear time: block prefix and suffix extremes (van Herk / Gil-Werman) in `prefix` and `suffix`.
// The main loops count the block offsets along rather than divide them out.
template <typename Pick>
void runningExtreme(const std::vector<double> &p, int h, Pick pick, std::vector<double> &out, std::vector<double> &prefix,
                    std::vector<double> &suffix)
{
    const int n = int(p.size());
    const int block = 2 * h + 1;
    prefix.resize(p.size());
    suffix.resize(p.size());
    out.resize(p.size());
    // The running value stays in a register: reading it back from the array would wait for its store.
    // Prefixes run forwards and suffixes backwards in one loop: two independent chains overlap.
    double forward = 0.0, backward = 0.0;
    for (int i = 0, j = n - 1, offset = 0, backOffset = n > 0 ? (n - 1) % block : 0; i < n; ++i, --j) {
        forward = offset == 0 ? p[size_t(i)] : pick(forward, p[size_t(i)]);
        prefix[size_t(i)] = forward;
        if (++offset == block)
            offset = 0;
        backward = (backOffset == block - 1 || j == n - 1) ? p[size_t(j)] : pick(backward, p[size_t(j)]);
        suffix[size_t(j)] = backward;
        if (--backOffset < 0)
            backOffset = block - 1;
    }
    // [a, b] spans at most two blocks: the suffix of a's block and the prefix of b's.
    const auto clippedWindow = [&](int i) {
        const int a = std::max(0, i - h), b = std::min(n - 1, i + h);
        const int aOffset = a % block;
        const bool sameBlock = b < a - aOffset + block;
        out[size_t(i)] = sameBlock && aOffset == 0 ? prefix[size_t(b)]
            : sameBlock                           ? std::accumulate(p.begin() + a, p.begin() + b + 1, p[size_t(a)], pick)
                                                  : pick(suffix[size_t(a)], prefix[size_t(b)]);
    };
    const int firstFull = h, lastFull = n - 1 - h; // windows that fit the profile whole
    if (firstFull > lastFull) {
        for (int i = 0; i < n; ++i)
            clippedWindow(i);
        return;
    }
    for (int i = 0; i < firstFull; ++i)
        clippedWindow(i);
    for (int i = lastFull + 1; i < n; ++i)
        clippedWindow(i);
    // A whole window [a, a + block − 1] is one block when a starts a block, else the suffix of a's
    // block and the prefix of the next; block by block this is a plain loop the compiler vectorises.
    double *o = out.data() + h;
    const double *pre = prefix.data() + (block - 1), *suf = suffix.data();
    for (int start = 0; start <= n - block; start += block) {
        o[start] = pre[start];
        const int end = std::min(start + block, n - block + 1);
        for (int a = start + 1; a < end; ++a)
            o[a] = pick(suf[a], pre[a]);
    }
}

} // namespace

std::vector<double> gaussianKernel(double sigma)
{
    const int radius = std::max(1, int(std::ceil(3.0 * sigma)));
    std::vector<double> k(size_t(2 * radius + 1));
    double sum = 0.0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-0.5 * (i * i) / (sigma * sigma));
        k[size_t(i + radius)] = w;
        sum += w;
    }
    for (double &w : k)
        w /= sum;
    return k;
}

// Gaussian smoothing with edge replication, into `out` (resized; not `p` itself).
void gaussianSmooth(const std::vector<double> &p, double sigma, std::vector<double> &out)
{
    const int n = int(p.size());
    if (n == 0 || sigma <= 0.0) {
        out = p;
        return;
    }
    const std::vector<double> k = gaussianKernel(sigma);
    const int radius = int(k.size() / 2);
    out.resize(p.size());
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        if (i >= radius && i + radius < n) {
            const double *w = p.data() + (i - radius);
            for (size_t t = 0; t < k.size(); ++t)
                sum += k[t] * w[t];
        } else {
            for (int t = -radius; t <= radius; ++t)
                sum += k[size_t(t + radius)] * p[size_t(qBound(0, i + t, n - 1))];
        }
        out[size_t(i)] = sum;
    }
}

std::vector<double> gaussianSmooth(const std::vector<double> &p, double sigma)
{
    std::vector<double> out;
    gaussianSmooth(p, sigma, out);
    return out;
}

// How much Gaussian smoothing shrinks white noise (root of the sum of squared weights).
double noiseGain(double sigma)
{
    if (sigma <= 0.0)
        return 1.0;
    double s = 0.0;
    for (double w : gaussianKernel(sigma))
        s += w * w;
    return std::sqrt(s);
}

// The middle value of `v`, which it reorders.
double medianInPlace(std::vector<double> &v)
{
    if (v.empty())
        return 0.0;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + long(mid), v.end());
    return v[mid];
}

double median(std::vector<double> v) { return medianInPlace(v); }

// The k-th smallest value of `v` (k < v.size()), exactly. On a long vector most values are set
// aside by one pass against bounds taken from an even sample around the rank, and only those
// between the bounds are selected from; when the rank falls outside them, from all values.
// `sample` and `middle` are work buffers.
double orderStatistic(const std::vector<double> &v, size_t k, std::vector<double> &sample, std::vector<double> &middle)
{
    const size_t n = v.size();
    constexpr size_t kSample = 128, kReach = 12;
    if (n >= 8 * kSample) {
        const size_t stride = n / kSample;
        sample.resize(kSample);
        for (size_t i = 0; i < kSample; ++i)
            sample[i] = v[i * stride];
        std::sort(sample.begin(), sample.end());
        const size_t at = k * kSample / n;
        const double lo = sample[at > kReach ? at - kReach : 0];
        const double hi = sample[std::min(kSample - 1, at + kReach)];
        middle.resize(n);
        size_t below = 0, kept = 0;
        for (size_t i = 0; i < n; ++i) {
            const double x = v[i];
            below += x < lo;
            middle[kept] = x;
            kept += x >= lo && x <= hi;
        }
        if (k >= below && k < below + kept) {
            std::nth_element(middle.begin(), middle.begin() + long(k - below), middle.begin() + long(kept));
            return middle[k - below];
        }
    }
    middle.assign(v.begin(), v.end());
    std::nth_element(middle.begin(), middle.begin() + long(k), middle.end());
    return middle[k];
}

// Robust spread (standard deviation of Gaussian noise) of `all` around its median; a long
// profile is sampled evenly (a spread needs no more than a few thousand values). The vectors
// after the first are work buffers.
double robustSpread(const std::vector<double> &all, std::vector<double> &work, std::vector<double> &dev,
                    std::vector<double> &sample, std::vector<double> &middle)
{
    if (all.empty())
        return 0.0;
    const size_t stride = all.size() / 1024 + 1;
    work.clear();
    for (size_t i = 0; i < all.size(); i += stride)
        work.push_back(all[i]);
    const double m = orderStatistic(work, work.size() / 2, sample, middle);
    dev.resize(work.size());
    for (size_t i = 0; i < work.size(); ++i)
        dev[i] = std::abs(work[i] - m);
    return kMadToSigma * orderStatistic(dev, dev.size() / 2, sample, middle);
}

double robustSpread(const std::vector<double> &all)
{
    std::vector<double> work, dev, sample, middle;
    return robustSpread(all, work, dev, sample, middle);
}

// How much Gaussian smoothing followed by the central difference passes white noise.
double derivativeGain(double sigma)
{
    const std::vector<double> k = gaussianKernel(sigma);
    const int n = int(k.size());
    double s = 0.0;
    for (int j = -1; j <= n; ++j) {
        const double a = j - 1 >= 0 && j - 1 < n ? k[size_t(j - 1)] : 0.0;
        const double b = j + 1 >= 0 && j + 1 < n ? k[size_t(j + 1)] : 0.0;
        s += 0.25 * (a - b) * (a - b);
    }
    return std::sqrt(s);
}

// Running minimum then maximum over `window` rows (centred, clipped at the ends), into `out`.
void opening(const std::vector<double> &p, int window, std::vector<double> &out, ExtremeScratch &scratch)
{
    const int h = std::max(0, window / 2);
    const auto lower = [](double a, double b) { return std::min(a, b); };
    const auto upper = [](double a, double b) { return std::max(a, b); };
    runningExtreme(p, h, lower, scratch.between, scratch.prefix, scratch.suffix);
    runningExtreme(scratch.between, h, upper, out, scratch.prefix, scratch.suffix);
}

// Running maximum then minimum over `window` rows: fills dips narrower than the window.
void closing(const std::vector<double> &p, int window, std::vector<double> &out, ExtremeScratch &scratch)
{
    const int h = std::max(0, window / 2);
    const auto lower = [](double a, double b) { return std::min(a, b); };
    const auto upper = [](double a, double b) { return std::max(a, b); };
    runningExtreme(p, h, upper, scratch.between, scratch.prefix, scratch.suffix);
    runningExtreme(scratch.between, h, lower, out, scratch.prefix, scratch.suffix);
}

} // namespace WzProfileFilters
