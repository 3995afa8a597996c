/*
 * Implements the worker's waits on one mutex and condition variable. Each setter changes its flag
 * under the lock and notifies all waiters, and each wait re-checks its predicate under that same
 * lock, so a notification cannot fall between a check and the sleep. The predicate is the
 * end-of-frame flag, the caller's cancel condition or the worker-done flag. With a stepped clock
 * no wait blocks: the clock is advanced by the time the wait would have taken.
 */
#include "WzWorkerWaits.h"

#include <algorithm>

void WzWorkerWaits::wake()
{
    // Taking the lock before notifying means a waiter that has just checked its cancel condition
    // is already asleep, so it cannot miss this wake-up.
    std::lock_guard<std::mutex> lock(m_lock);
    m_wake.notify_all();
}

void WzWorkerWaits::signalEndOfFrame()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_endOfFrame = true;
    m_wake.notify_all();
}

void WzWorkerWaits::clearEndOfFrame()
{
    // Drops a stale end of frame so that the next wait waits for a fresh frame.
    std::lock_guard<std::mutex> lock(m_lock);
    m_endOfFrame = false;
}

bool WzWorkerWaits::sleepFor(qint64 ms, const Cancel &cancelled)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Already cancelled: no time passes, not even on a stepped clock.
    if (cancelled())
        return false;
    if (m_clock.isStepped()) {
        m_clock.advance(ms);
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + m_clock.realDuration(ms);
    // wait_until with a predicate returns the predicate's value at the deadline, so this is true
    // only when the full time passed without a cancel.
    return !m_wake.wait_until(lock, deadline, cancelled);
}

WzWorkerWaits::Result WzWorkerWaits::waitEndOfFrame(qint64 ms, const std::function<qint64()> &dueMs,
                                                   const Cancel &cancelled)
{
    const qint64 start = m_clock.nowMs();
    const qint64 due = dueMs();
    // For example, with start 1000, due 1300 and ms 5000, 300 ≤ 5000, so the frame falls inside
    // the wait; a due of -1 never does.
    const bool dueInWait = due >= 0 && due - start <= ms;
    std::unique_lock<std::mutex> lock(m_lock);
    auto done = [&] { return m_endOfFrame || cancelled(); };

    if (m_clock.isStepped()) {
        if (!done()) {
            if (dueInWait) {
                // Stepped clock: jumps to the due time and produces the frame itself, or lets the
                // whole wait elapse as a timeout.
                m_clock.advance(due - start);
                m_endOfFrame = true;
            } else {
                m_clock.advance(ms);
            }
        }
    } else {
        using Steady = std::chrono::steady_clock;
        const Steady::time_point realStart = Steady::now();
        const Steady::time_point deadline = realStart + m_clock.realDuration(ms);
        const Steady::time_point dueAt =
            dueInWait ? realStart + m_clock.realDuration(std::max<qint64>(0, due - start)) : deadline;
        // Waits first until the due time. If that runs out with neither a frame nor a cancel, the
        // frame counts as delivered; otherwise it waits out the rest up to the deadline. When
        // nothing is due, dueAt equals the deadline.
        if (!m_wake.wait_until(lock, dueAt, done) && dueInWait)
            m_endOfFrame = true;
        else if (!done())
            m_wake.wait_until(lock, deadline, done);
    }
    // A cancel wins over a frame, and a flag that is set stays for the next wait; otherwise the
    // flag is consumed here.
    if (m_endOfFrame && !cancelled()) {
        m_endOfFrame = false;
        return Result::Frame;
    }
    return cancelled() ? Result::Cancelled : Result::Timeout;
}

void WzWorkerWaits::setWorkerDone(bool done)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_workerDone = done;
    m_wake.notify_all();
}

bool WzWorkerWaits::waitWorkerDone(qint64 ms)
{
    // The worker's own hand-over: everything it did happens before this returns true.
    std::unique_lock<std::mutex> lock(m_lock);
    auto done = [this] { return m_workerDone; };
    // A negative ms waits without limit. The flag starts true, so a wait before
    // setWorkerDone(false) returns at once.
    if (ms < 0) {
        m_wake.wait(lock, done);
        return true;
    }
    return m_wake.wait_for(lock, std::chrono::milliseconds(ms), done);
}
