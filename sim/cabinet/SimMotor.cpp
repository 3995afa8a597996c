/*
 * Advances one motor in simulated time without a timer. start() records where a move began, its
 * speed and its end time, and position() derives the current place from those. finish() must be
 * called once the end time passes, to settle the move and report how it ended.
 */
#include "SimMotor.h"

#include <algorithm>
#include <cmath>

void SimMotor::start(double now, double target, double unitsPerSecond, bool toStop, int tag, bool reply)
{
    // Reading the position first lets a new move take over from wherever the old one had got to.
    const double from = position(now);
    m_pos = from;
    m_tag = tag;
    m_reply = reply;
    m_startTime = now;
    m_startPos = from;
    m_target = std::clamp(target, m_min, m_max);
    m_endsAtStop = toStop;
    // Times are in ms, and the floor keeps the end time finite: 50 units/s over 100 units takes
    // 2000 ms.
    const double speed = std::max(1e-6, std::abs(unitsPerSecond)) / 1000.0; // units per ms
    m_velocity = m_target >= from ? speed : -speed;
    m_endTime = now + std::abs(m_target - from) / speed;
    m_moving = true;
}

void SimMotor::moveBy(double now, int direction, double steps, double unitsPerSecond, int tag, bool reply)
{
    const double from = position(now);
    const int dir = direction >= 0 ? 1 : -1;
    if (steps <= 0) {
        start(now, dir > 0 ? m_max : m_min, unitsPerSecond, true, tag, reply);
        return;
    }
    const double target = from + dir * steps;
    const bool hitsStop = target <= m_min || target >= m_max;
    start(now, target, unitsPerSecond, hitsStop, tag, reply);
}

void SimMotor::moveTo(double now, double target, double unitsPerSecond, int tag, bool reply)
{
    start(now, target, unitsPerSecond, false, tag, reply);
}

void SimMotor::stop(double now)
{
    m_pos = position(now);
    m_moving = false;
}

double SimMotor::position(double now) const
{
    if (!m_moving)
        return m_pos;
    if (now >= m_endTime)
        return m_target;
    return m_startPos + m_velocity * std::max(0.0, now - m_startTime);
}

SimMotor::Ending SimMotor::finish()
{
    if (!m_moving)
        return Ending::None;
    m_moving = false;
    m_pos = m_target;
    return m_endsAtStop ? Ending::EndStop : Ending::Done;
}

void SimMotor::place(double pos)
{
    m_moving = false;
    m_pos = std::clamp(pos, m_min, m_max);
}
