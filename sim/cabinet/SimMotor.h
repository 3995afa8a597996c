#pragma once
// One motor of the cabinet (lens focus, sample floor, drawer) moving at constant speed between
// two end stops in simulated time. A plain value: VirtualCabinet guards it with its lock.
#include <cstdint>

class SimMotor {
public:
    enum class Ending { None, Done, EndStop };

    SimMotor(double minPos, double maxPos, double pos) : m_min(minPos), m_max(maxPos), m_pos(pos) {}

    // Starts a move at `now`: `steps` > 0 moves that far (and ends early at an end stop),
    // `steps` == 0 runs to the end stop of `direction` (+1 up, -1 down). Replaces any running move.
    void moveBy(double now, int direction, double steps, double unitsPerSecond, int tag, bool reply);
    // Moves to an absolute position (clamped to the stops); ends as Done.
    void moveTo(double now, double target, double unitsPerSecond, int tag, bool reply);
    // Stops where it is at `now`.
    void stop(double now);

    double position(double now) const;
    bool moving() const { return m_moving; }
    // Simulated instant at which the running move ends (only while moving).
    double endTime() const { return m_endTime; }
    // Completes the running move (call when now >= endTime()); answers how it ended.
    Ending finish();
    int tag() const { return m_tag; }
    bool reply() const { return m_reply; }
    double minPos() const { return m_min; }
    double maxPos() const { return m_max; }
    // Puts the motor at `pos` without moving (reset).
    void place(double pos);

private:
    void start(double now, double target, double unitsPerSecond, bool toStop, int tag, bool reply);

    double m_min, m_max, m_pos;
    bool m_moving = false;
    double m_startTime = 0, m_startPos = 0, m_target = 0, m_velocity = 0, m_endTime = 0;
    bool m_endsAtStop = false;
    int m_tag = 0;
    bool m_reply = true;
};
