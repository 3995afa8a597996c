/*
 * Keeps camera time as an anchor value plus, unless stepped, the real time elapsed since the
 * anchor instant times the scale. Every mode change re-anchors at the current camera time under
 * the mutex, so switching modes makes camera time continue from where it stood rather than jump.
 */
#include "WzCameraClock.h"

WzCameraClock::WzCameraClock() : m_anchorReal(Steady::now()) {}

WzCameraClock::Mode WzCameraClock::mode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mode;
}

qint64 WzCameraClock::nowLocked() const
{
    if (m_mode == Mode::Stepped)
        return qint64(m_anchorMs);
    const double realMs = std::chrono::duration<double, std::milli>(Steady::now() - m_anchorReal).count();
    return qint64(m_anchorMs + realMs * m_scale);
}

qint64 WzCameraClock::nowMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return nowLocked();
}

void WzCameraClock::setScaled(double factor)
{
    // !(factor > 0) also rejects NaN.
    if (!(factor > 0))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_anchorMs = double(nowLocked());
    m_anchorReal = Steady::now();
    m_mode = Mode::Scaled;
    m_scale = factor;
}

void WzCameraClock::setRealTime()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_anchorMs = double(nowLocked());
    m_anchorReal = Steady::now();
    m_mode = Mode::RealTime;
    m_scale = 1.0;
}

void WzCameraClock::setStepped()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_anchorReal and m_scale are left as they are; a later setScaled or setRealTime re-anchors
    // both.
    m_anchorMs = double(nowLocked());
    m_mode = Mode::Stepped;
}

void WzCameraClock::advance(qint64 ms)
{
    // Steps of zero or less are ignored, so a stepped clock never runs backward.
    if (ms <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mode == Mode::Stepped)
        m_anchorMs += double(ms);
}

std::chrono::steady_clock::duration WzCameraClock::realDuration(qint64 ms) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mode == Mode::Stepped || ms <= 0)
        return Steady::duration::zero();
    // Example: scaled by 1000, a 20000 ms wait takes 20 real ms.
    return std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double, std::milli>(double(ms) / m_scale));
}
