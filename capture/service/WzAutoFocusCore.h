#pragma once
// The decisions of auto focus, without timers: collects sharpness samples, smooths them,
// classifies the recent trend and says what the motor should do next. Deterministic; the timer
// layer (WzAutoFocus) only sequences moves and checks.
#include <QList>
#include <QMap>
#include <QVector>

class WzAutoFocusCore {
public:
    enum Trend { None = 0, Rising = 1, Flat = 2, Falling = 3 };
    enum class Action {
        Continue, // step again in the current direction
        Reverse,  // reverse, then step again
        Stop,     // stop now (flat after a rise)
        Finish,   // sharpest passed: reverse for the settle time, then stop
        GiveUp    // too many cycles without a result
    };

    static constexpr int kWindow = 7;
    static constexpr int kMoveStep = 300;
    static constexpr double kMoveTimeMs = 150.0;
    static constexpr double kCheckTimeMs = 50.0;
    // Reverse move after the peak: (check + move) × (window + 1) ms, also the step count.
    static constexpr int kReverseMs = int((kCheckTimeMs + kMoveTimeMs) * (kWindow + 1));
    // A run that has not decided after this many checks stops (a lens that never sharpens).
    static constexpr int kMaxChecks = 400;

    WzAutoFocusCore();

    // A new run: forgets the previous run's samples, best value and trend counts.
    void start();
    // Records one sharpness sample (or none when no frame was available) and decides.
    Action check(bool haveSample, qint64 sharpness);

    bool directionFar() const { return m_far; }
    Trend trend() const { return m_trend; }
    int trendCount(Trend t) const { return m_counts.value(t, 0); }
    double best() const { return m_best; }
    const QList<qint64> &raw() const { return m_raw; }
    const QList<double> &smoothed() const { return m_smoothed; }
    int checks() const { return m_checks; }

    // Kernel b (1..50): 2b + 1 normalised Gaussian weights exp(-(k/b)^2).
    const QVector<double> &kernel(int b) const { return m_kernels[b - 1]; }

private:
    void smoothAndClassify();

    QVector<QVector<double>> m_kernels;
    QList<qint64> m_raw;
    QList<double> m_smoothed;
    QMap<int, int> m_counts;
    Trend m_trend = None;
    double m_best = 0;
    bool m_far = true;
    int m_checks = 0;
};
