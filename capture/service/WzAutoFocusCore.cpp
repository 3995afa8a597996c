/*
 * Keeps the raw sharpness samples of a run and smooths them with a Gaussian kernel of half-width
 * kWindow. It labels the last kWindow smoothed steps as rising, falling, flat or none, and turns
 * the counts of those labels into a motor action.
 */
#include "WzAutoFocusCore.h"

#include <algorithm>
#include <cmath>

WzAutoFocusCore::WzAutoFocusCore()
{
    // Kernel b has 2b + 1 weights that sum to 1. For b = 1 they are proportional to e^-1, 1, e^-1,
    // which is about 0.212, 0.576, 0.212.
    for (int b = 1; b <= 50; ++b) {
        QVector<double> w(2 * b + 1);
        double sum = 0;
        for (int k = -b; k <= b; ++k) {
            const double v = std::exp(-std::pow(double(k) / b, 2));
            w[k + b] = v;
            sum += v;
        }
        for (double &v : w)
            v /= sum;
        m_kernels.append(w);
    }
}

void WzAutoFocusCore::start()
{
    m_raw.clear();
    m_smoothed.clear();
    m_counts.clear();
    m_trend = None;
    m_best = 0;
    m_far = true;
    m_checks = 0;
}

void WzAutoFocusCore::smoothAndClassify()
{
    const int n = m_raw.size();
    const QVector<double> &w = kernel(kWindow);
    m_smoothed.clear();
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int k = -kWindow; k <= kWindow; ++k) {
            // Before the start, index 0 stands in. With n = 7, i = 6 and k = 3, j = 9 becomes 5.
            int j = i + k;
            // Past the end the second-to-last sample stands in: the newest frame may have been
            // exposed while the motor still moved.
            j = j < 0 ? 0 : j >= n ? n - 2 : j;
            s += w[k + kWindow] * double(m_raw[j]);
        }
        m_smoothed.append(s);
    }
    const int from = m_smoothed.size() - kWindow;
    bool rising = true, falling = true, flat = true;
    for (int i = from + 1; i < m_smoothed.size(); ++i) {
        const double d = m_smoothed[i] - m_smoothed[i - 1];
        rising = rising && d >= 0;
        falling = falling && d <= 0;
        // Flat compares each step with 0.5% of the best value from the previous call, because
        // m_best is updated only afterwards. On the first classification m_best is 0, so no step
        // counts as flat.
        flat = flat && std::abs(d) < 0.005 * m_best;
    }
    m_trend = rising ? Rising : falling ? Falling : flat ? Flat : None;
    m_counts[m_trend] += 1;
    m_best = *std::max_element(m_smoothed.begin(), m_smoothed.end());
}

WzAutoFocusCore::Action WzAutoFocusCore::check(bool haveSample, qint64 sharpness)
{
    // The counter rises before the limit test, so the 401st check gives up.
    if (++m_checks > kMaxChecks)
        return Action::GiveUp;
    if (haveSample) {
        m_raw.append(sharpness);
        if (m_raw.size() >= kWindow)
            smoothAndClassify();
    }
    switch (m_trend) {
    case Flat:
        if (trendCount(Flat) <= kWindow)
            return Action::Continue;
        if (trendCount(Rising) > 0)
            return Action::Stop;
        // A flat stretch with no earlier rise clears every count except Falling and turns the
        // motor around.
        m_counts[None] = m_counts[Rising] = m_counts[Flat] = 0;
        m_far = !m_far;
        return Action::Reverse;
    case Falling:
        if (trendCount(Rising) == 0 && trendCount(Falling) == 1) {
            m_far = !m_far;
            return Action::Reverse;
        }
        if (trendCount(Rising) > 0)
            return Action::Finish;
        return Action::Continue;
    case None:
    case Rising:
        return Action::Continue;
    }
    return Action::Continue;
}
