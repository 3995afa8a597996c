#pragma once
// The USB event pump: runs the backend's event handling so that asynchronous reads complete; their
// callbacks run on this thread.
//
// Owned by LibusbThread, which creates it on the first "libusb_init", and stops, waits for and
// deletes it before the backend's exit(). The backend must outlive it.
// The two flags are written by the worker thread (atomic exchange) and read here after every pass;
// stop and disable also interrupt a running event wait, so nothing waits out the 1 s pass.
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

class UsbBackend;

class LibusbHandleEventsThread : public QThread {
public:
    explicit LibusbHandleEventsThread(UsbBackend *backend, QObject *parent = nullptr);
    ~LibusbHandleEventsThread() override;

    void setEventsEnabled(bool enabled);
    // Ends the loop after the current pass; the caller then wait()s.
    void requestStop();

    static constexpr int kEventWaitMs = 1000;
    static constexpr int kIdleWaitMs = 100;
    // Pause after a failed pass, so that a backend that keeps failing cannot spin this thread.
    static constexpr int kErrorBackoffMs = 10;

protected:
    void run() override;

private:
    // Waits up to ms, or until stopped (or enabled, when untilEnabled).
    void idleWait(int ms, bool untilEnabled);
    void wakeIdle();

    UsbBackend *m_backend;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_eventsEnabled{false};
    std::mutex m_idleMutex;
    std::condition_variable m_idleCond;
    bool m_ended = false; // guarded by m_idleMutex; set last in run()
};
