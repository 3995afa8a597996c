/*
 * Pumps the backend's USB events on its own thread: while enabled, run() calls handleEventsTimeout
 * in passes of up to kEventWaitMs, and while disabled it sleeps in short waits on m_idleCond.
 * Enabling or stopping wakes that sleep through wakeIdle, while disabling or stopping also
 * interrupts a running event wait through the backend. Both flags are atomics that run() reads
 * before each pass.
 */
#include "LibusbHandleEventsThread.h"

#include "UsbBackend.h"

#include <chrono>

LibusbHandleEventsThread::LibusbHandleEventsThread(UsbBackend *backend, QObject *parent)
    : QThread(parent)
    , m_backend(backend)
{
    setObjectName(QStringLiteral("LibusbHandleEventsThread"));
}

LibusbHandleEventsThread::~LibusbHandleEventsThread()
{
    // Never free what the running loop uses.
    if (isRunning()) {
        requestStop();
        wait();
    }
    // Orders everything run() did before this destruction, also when wait() found it ended.
    std::lock_guard<std::mutex> ended(m_idleMutex);
}

void LibusbHandleEventsThread::setEventsEnabled(bool enabled)
{
    // exchange returns the previous value, so a call that repeats the current state wakes and
    // interrupts nothing.
    const bool was = m_eventsEnabled.exchange(enabled);
    if (was == enabled)
        return;
    if (enabled)
        wakeIdle();
    else
        m_backend->interruptEventHandler();
}

void LibusbHandleEventsThread::requestStop()
{
    m_stopRequested.exchange(true);
    wakeIdle();
    m_backend->interruptEventHandler();
}

void LibusbHandleEventsThread::run()
{
    while (!m_stopRequested.load()) {
        if (m_eventsEnabled.load()) {
            const int r = m_backend->handleEventsTimeout(kEventWaitMs);
            // Interrupted and Timeout are the normal ends of a pass (an interrupt from this class,
            // or no event within the second); any other negative result pauses briefly before the
            // next pass.
            if (r < 0 && r != UsbBackend::ErrorInterrupted && r != UsbBackend::ErrorTimeout)
                idleWait(kErrorBackoffMs, false);
        } else {
            idleWait(kIdleWaitMs, true);
        }
    }
    // Taking the mutex for this last write pairs with the lock in the destructor.
    std::lock_guard<std::mutex> ended(m_idleMutex);
    m_ended = true;
}

void LibusbHandleEventsThread::idleWait(int ms, bool untilEnabled)
{
    std::unique_lock<std::mutex> lock(m_idleMutex);
    m_idleCond.wait_for(lock, std::chrono::milliseconds(ms),
                        [this, untilEnabled] { return m_stopRequested.load() || (untilEnabled && m_eventsEnabled.load()); });
}

void LibusbHandleEventsThread::wakeIdle()
{
    // Taking the lock orders the flag change before a waiter's predicate check.
    std::lock_guard<std::mutex> lock(m_idleMutex);
    m_idleCond.notify_all();
}
