#pragma once
// The virtual cabinet's time. Real time by default; tests scale it (an exposure of minutes takes
// milliseconds) or step it by hand (time moves only when advance() is called).
//
// Every timed thing of the simulator (exposures, motor moves, replies, temperature) reads this
// clock and waits on it, so a stepped test drives them all deterministically.
// Thread-safe: any thread may read, wait, advance or change the mode.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class VirtualClock {
public:
    enum class Mode { RealTime, Scaled, Stepped };

    VirtualClock();

    // Simulated milliseconds since the clock was made (or reset()).
    int64_t nowMs() const;
    double nowMsExact() const;

    // Real time: simulated time runs at 1x.
    void setRealTime();
    // Simulated time runs `factor` times faster than real time (factor > 0, else ignored).
    void setScaled(double factor);
    // Simulated time stands still until advance() moves it.
    void setStepped();
    // Moves a stepped clock forward (ignored in the other modes) and wakes every waiter.
    void advance(int64_t ms);
    // Back to 0 ms, running in `mode` (scale 1). Only for a fresh start: waiters are not adjusted.
    void reset(Mode mode = Mode::RealTime);

    // Wakes every waiter so it re-checks its condition.
    void wake();

    // Waits until simulated time reaches `simMs` or `wakeUp` (evaluated under the clock's lock,
    // after every wake()) returns true, but never longer than `realCapMs` of real time.
    // Returns true when `wakeUp` became true, false otherwise (time reached, or the cap ran out).
    bool waitUntil(double simMs, int realCapMs, const std::function<bool()> &wakeUp);
    // Waits for simulated time `simMs` unless `wakeUp` turns true; no real-time cap.
    // Returns true when woken by the condition.
    bool sleepUntil(double simMs, const std::function<bool()> &wakeUp);

private:
    using Steady = std::chrono::steady_clock;
    double nowLocked() const;

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    Mode m_mode = Mode::RealTime;
    double m_scale = 1.0;
    Steady::time_point m_anchorReal; // real instant at which simulated time was m_anchorSim
    double m_anchorSim = 0;
};
