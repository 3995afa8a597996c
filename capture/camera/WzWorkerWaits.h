#pragma once
// Every wait of the camera worker, on one lock and condition variable: pauses, the end-of-frame
// flag, and the hand-over that tells the GUI thread the worker's loop has ended. A wake-up (a
// request, a stop, an end of frame) from any thread ends the waits whose cancel condition or
// flag it changes. Times are camera time on the given clock: a stepped clock is advanced instead
// of waited on. The clock belongs to the camera and outlives this object.
#include "WzCameraClock.h"

#include <condition_variable>
#include <functional>
#include <mutex>

class WzWorkerWaits {
public:
    enum class Result { Frame, Timeout, Cancelled };
    // Checked under the wait lock on every wake-up; true ends the wait.
    using Cancel = std::function<bool()>;

    explicit WzWorkerWaits(WzCameraClock &clock) : m_clock(clock) {}

    // Any thread: wakes the waits so they check their cancel conditions.
    void wake();
    // Any thread: sets the end-of-frame flag and wakes the worker.
    void signalEndOfFrame();
    void clearEndOfFrame();

    // Sleeps `ms` unless `cancelled` turns true; false when cancelled.
    bool sleepFor(qint64 ms, const Cancel &cancelled);
    // Waits up to `ms` for the end-of-frame flag and consumes it. `dueMs` gives the camera time at
    // which a device that knows it in advance delivers its frame (-1: it signals it itself).
    Result waitEndOfFrame(qint64 ms, const std::function<qint64()> &dueMs, const Cancel &cancelled);

    // The worker's loop has ended (true) or is about to start (false).
    void setWorkerDone(bool done);
    // Waits for the worker's loop to end, at most `ms` (negative: without limit); true when it did.
    bool waitWorkerDone(qint64 ms);

private:
    WzCameraClock &m_clock;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_endOfFrame = false; // guarded by m_lock
    bool m_workerDone = true;  // guarded by m_lock
};
