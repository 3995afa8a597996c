/*
 * Simulated time is derived from an anchor pair (a simulated millisecond value and the real steady
 * instant it held) plus a scale, and stepped mode simply freezes at the anchor. Each mode change
 * re-anchors at the current simulated time, so time never jumps, then notifies the condition
 * variable. Every waiter in waitUntil then re-checks its condition and recomputes its real-time
 * deadline.
 */
#include "VirtualClock.h"

#include <algorithm>
#include <cmath>

VirtualClock::VirtualClock() : m_anchorReal(Steady::now()) {}

// Caller holds m_mutex. In real or scaled mode, elapsed real ms are multiplied by the scale:
// anchor 1000, scale 60 and 50 real ms later give 4000.
double VirtualClock::nowLocked() const
{
    if (m_mode == Mode::Stepped)
        return m_anchorSim;
    const double realMs = std::chrono::duration<double, std::milli>(Steady::now() - m_anchorReal).count();
    return m_anchorSim + realMs * m_scale;
}

int64_t VirtualClock::nowMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int64_t>(std::floor(nowLocked()));
}

double VirtualClock::nowMsExact() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return nowLocked();
}

void VirtualClock::setRealTime()
{
    setScaled(1.0); // a scale of 1 is real time
}

void VirtualClock::setScaled(double factor)
{
    // Zero, negatives, NaN (which fails factor > 0) and infinity leave the clock untouched.
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Re-anchoring before the scale changes keeps simulated time continuous; the new factor
        // applies only from this instant.
        m_anchorSim = nowLocked();
        m_anchorReal = Steady::now();
        m_scale = factor;
        // A factor of exactly 1 reports RealTime, matching setRealTime().
        m_mode = factor == 1.0 ? Mode::RealTime : Mode::Scaled;
    }
    m_cond.notify_all();
}

void VirtualClock::setStepped()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_anchorReal is left alone because nowLocked() ignores it while stepped.
        m_anchorSim = nowLocked();
        m_mode = Mode::Stepped;
    }
    m_cond.notify_all();
}

void VirtualClock::advance(int64_t ms)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Outside stepped mode, and for zero or negative ms, nothing moves and no waiter is woken.
        if (m_mode != Mode::Stepped || ms <= 0)
            return;
        m_anchorSim += static_cast<double>(ms);
    }
    m_cond.notify_all();
}

void VirtualClock::reset(Mode mode)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A reset never starts scaled: the scale returns to 1, so Scaled becomes RealTime.
        m_mode = mode == Mode::Scaled ? Mode::RealTime : mode;
        m_scale = 1.0;
        m_anchorSim = 0;
        m_anchorReal = Steady::now();
    }
    m_cond.notify_all();
}

void VirtualClock::wake()
{
    // Taking the lock orders the wake after any waiter's condition check.
    { std::lock_guard<std::mutex> lock(m_mutex); }
    m_cond.notify_all();
}

bool VirtualClock::waitUntil(double simMs, int realCapMs, const std::function<bool()> &wakeUp)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto realDeadline = Steady::now() + std::chrono::milliseconds(std::max(0, realCapMs));
    for (;;) {
        if (wakeUp && wakeUp())
            return true;
        const double now = nowLocked();
        if (now >= simMs)
            return false;
        const auto realNow = Steady::now();
        if (realNow >= realDeadline)
            return false;
        auto until = realDeadline;
        if (m_mode != Mode::Stepped) {
            // For example, 100 simulated ms at scale 10 need 10 real ms, so the wait is 10050 µs.
            const double realMsNeeded = (simMs - now) / m_scale;
            // A little past the instant so the next check sees the time reached. Bounded by the
            // real cap before converting: a far (or infinite) target must not overflow.
            const double capUs = std::chrono::duration<double, std::micro>(realDeadline - realNow).count();
            double needUs = realMsNeeded * 1000.0 + 50.0;
            // A false comparison also catches an infinite or NaN need, which then falls back to
            // the cap.
            if (!(needUs < capUs))
                needUs = capUs;
            const auto due = realNow + std::chrono::microseconds(static_cast<int64_t>(std::max(0.0, needUs)));
            until = std::min(until, due);
        }
        // In stepped mode only a notify or the cap ends this wait; spurious wake-ups just loop
        // back to the checks.
        m_cond.wait_until(lock, until);
    }
}

bool VirtualClock::sleepUntil(double simMs, const std::function<bool()> &wakeUp)
{
    // Long caps keep the loop simple; a mode change or wake() ends each slice early.
    for (;;) {
        // Returns false only when simulated time was really reached; an expired one-second slice
        // just starts another.
        if (waitUntil(simMs, 1000, wakeUp))
            return true;
        if (nowMsExact() >= simMs)
            return false;
    }
}
