/*
 * Simulates the cabinet's hardware state on a virtual clock: light, filter, aperture and door,
 * three motors (lens, floor, drawer), a cooling sensor and firmware numbers, all behind one mutex.
 * Each change first advances the motor completions and scheduled door changes that have come due,
 * then records a snapshot in a time-ordered history and queues events for takeEvents.
 * exposureSegments replays that history to split an exposure window into stretches of constant
 * light, filter, aperture and door, with motor positions interpolated. Methods ending in Locked
 * expect the mutex to be held already.
 */
#include "VirtualCabinet.h"

#include "SimOptics.h"
#include "WzLogSimCabinet.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {
// History is kept at least this far back so any exposure window ending now can still be replayed.
constexpr double kHistoryKeepMs = 2.0 * 3600 * 1000; // longer than any exposure
constexpr size_t kHistoryMax = 4096;
// Caps the queue when nobody calls takeEvents.
constexpr size_t kEventsMax = 256;

double lerp(double a, double b, double t) { return a + (b - a) * t; }
} // namespace

VirtualCabinet::VirtualCabinet()
    : m_lens(0, SimGeometry::kLensMaxSteps, 0), m_floor(0, SimGeometry::kFloorMaxSteps, 0), m_drawer(0, 1, 0)
{
    // The lock is taken even in the constructor so resetLocked's precondition of a held mutex
    // holds.
    std::lock_guard<std::mutex> lock(m_mutex);
    resetLocked(false, VirtualClock::Mode::RealTime);
}

VirtualCabinet::~VirtualCabinet() = default;

VirtualCabinet &VirtualCabinet::shared()
{
    // The lambda runs once, on first use; the constructor has already loaded the default scene, so
    // a bad NIVO_SIM_SCENE leaves that one in place.
    static VirtualCabinet *cabinet = [] {
        auto *c = new VirtualCabinet; // lives until the process ends: SDK threads may still read it
        const QString scene = qEnvironmentVariable("NIVO_SIM_SCENE");
        if (!scene.isEmpty()) {
            QString error;
            if (!c->loadScene(scene, &error))
                qCWarning(wzLogSimCabinet, "Virtual cabinet: %s; using scene %s", qPrintable(error), kDefaultScene);
        }
        bool ok = false;
        const double scale = qEnvironmentVariable("NIVO_SIM_CLOCK_SCALE").toDouble(&ok);
        // Only a positive, parseable scale changes the clock.
        if (ok && scale > 0)
            c->clock().setScaled(scale);
        const QStringList lens = qEnvironmentVariable("NIVO_SIM_LENS_FIRMWARE").split('.');
        // Only an a.b.c form is used; a non-numeric part becomes 0 through toInt.
        if (lens.size() == 3)
            c->setLensFirmware(lens[0].toInt(), lens[1].toInt(), lens[2].toInt());
        qCInfo(wzLogSimCabinet, "Virtual cabinet: scene %s", qPrintable(c->scene() ? c->scene()->id : QString("none")));
        return c;
    }();
    return *cabinet;
}

void VirtualCabinet::reset(bool keepScene, VirtualClock::Mode clockMode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    resetLocked(keepScene, clockMode);
}

void VirtualCabinet::resetLocked(bool keepScene, VirtualClock::Mode clockMode)
{
    m_clock.reset(clockMode);
    // keepScene keeps only an existing scene; with none, the default is loaded again, and if that
    // fails the scene is null.
    if (!keepScene || !m_scene) {
        auto scene = std::make_shared<SimScene>();
        QString error;
        if (SimScene::loadBuiltin(kDefaultScene, scene.get(), &error))
            m_scene = scene;
        else {
            qCWarning(wzLogSimCabinet, "Virtual cabinet: %s", qPrintable(error));
            m_scene.reset();
        }
        // The renderer shares the same pointer, so it draws whatever scene() returns.
        m_renderer.setScene(m_scene);
    }
    m_light = SimLight::Off;
    m_filter = 0;
    m_aperture = 6;
    m_door = false;
    for (int i = 0; i < SimGeometry::kFilterCount; ++i)
        m_filterNm[i] = SimOptics::defaultFilterNm(i);
    m_lens.place(0);
    m_floor.place(0);
    m_drawer.place(0);
    // The sensor starts at ambient at time 0 and cools toward -25 °C from there.
    m_setPoint = -25.0;
    m_tempAnchorMs = 0;
    m_tempAnchorCelsius = kAmbientCelsius;
    m_mainFw = {{23, 6, 18}};
    m_lensFw = {{22, 4, 13}};
    m_history.clear();
    m_doorSchedule.clear();
    m_events.clear();
    // The reset state becomes the first snapshot, so the history is never empty when
    // exposureSegments indexes it.
    recordLocked(0);
}

bool VirtualCabinet::loadScene(const QString &idOrPath, QString *error)
{
    auto scene = std::make_shared<SimScene>();
    // Parsing into a fresh object outside the lock means a failed load leaves the current scene
    // untouched.
    if (!SimScene::loadNamed(idOrPath, scene.get(), error))
        return false;
    setScene(scene);
    return true;
}

void VirtualCabinet::setScene(std::shared_ptr<const SimScene> scene)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scene = std::move(scene);
    m_renderer.setScene(m_scene);
}

std::shared_ptr<const SimScene> VirtualCabinet::scene() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scene;
}

// --- time -------------------------------------------------------------------------------------

SimOpticalState VirtualCabinet::stateAtLocked(double now) const
{
    // Discrete settings are taken as currently set; the motor positions are evaluated at `now`.
    SimOpticalState s;
    s.light = m_light;
    s.filter = m_filter;
    s.aperture = m_aperture;
    s.doorOpen = m_door;
    s.focusPosition = m_lens.position(now);
    s.floorPosition = m_floor.position(now);
    s.drawerOut = m_drawer.position(now);
    return s;
}

void VirtualCabinet::recordLocked(double now)
{
    // The history stays in time order even for a change scheduled in the past.
    if (!m_history.empty())
        now = std::max(now, m_history.back().timeMs);
    m_history.push_back(Snapshot{now, stateAtLocked(now)});
    // At least two snapshots stay, so interpolation from the oldest pair still works. The front is
    // dropped while the count is over the cap or while the second snapshot is older than the keep
    // window. The first snapshot then stays as the state in force at the window's start. Example:
    // now at 3 h, history[1] at 0.5 h is older than 1 h, so history[0] goes.
    while (m_history.size() > 2 && (m_history.size() > kHistoryMax || m_history[1].timeMs < now - kHistoryKeepMs))
        m_history.pop_front();
}

void VirtualCabinet::pushEventLocked(CabinetEvent::Type type, double timeMs, int tag, bool reply)
{
    // Every event also counts as a change and wakes the clock, as a direct state change does.
    ++m_changes;
    m_clock.wake();
    m_events.push_back(CabinetEvent{type, timeMs, tag, reply});
    while (m_events.size() > kEventsMax) // nobody is reading them (no board): keep the newest
        m_events.pop_front();
}

void VirtualCabinet::advanceLocked(double now)
{
    // Due items are handled one at a time, earliest first. That way each event and snapshot
    // carries its own due time rather than now, and a door change is applied before a later motor
    // end. `due` starts at now + 1 so that anything ending at or before now qualifies. On a tie,
    // the lower motor index wins over later motors and over the door, because the comparisons are
    // strict.
    for (;;) {
        // The earliest thing due: a motor reaching its target or a scheduled door change.
        double due = now + 1;
        int which = -1; // 0 lens, 1 floor, 2 drawer, 3 door
        const SimMotor *motors[3] = {&m_lens, &m_floor, &m_drawer};
        for (int i = 0; i < 3; ++i)
            if (motors[i]->moving() && motors[i]->endTime() <= now && motors[i]->endTime() < due) {
                due = motors[i]->endTime();
                which = i;
            }
        auto door = std::min_element(m_doorSchedule.begin(), m_doorSchedule.end(),
                                     [](const ScheduledDoor &a, const ScheduledDoor &b) { return a.timeMs < b.timeMs; });
        if (door != m_doorSchedule.end() && door->timeMs <= now && door->timeMs < due) {
            due = door->timeMs;
            which = 3;
        }
        if (which < 0)
            return;
        if (which == 3) {
            // `open` is copied before erase invalidates the iterator.
            const bool open = door->open;
            m_doorSchedule.erase(door);
            setDoorLocked(open, due);
            continue;
        }
        SimMotor &m = which == 0 ? m_lens : which == 1 ? m_floor : m_drawer;
        // Only the lens tells an end stop apart from a normal finish; the floor and the drawer
        // report Done either way.
        const SimMotor::Ending ending = m.finish();
        CabinetEvent::Type type = CabinetEvent::Type::LensDone;
        if (which == 0)
            type = ending == SimMotor::Ending::EndStop ? CabinetEvent::Type::LensEndStop : CabinetEvent::Type::LensDone;
        else if (which == 1)
            type = CabinetEvent::Type::FloorDone;
        else
            type = CabinetEvent::Type::DrawerDone;
        // The event and the snapshot are stamped with the due time, not with now.
        pushEventLocked(type, due, m.tag(), m.reply());
        recordLocked(due);
    }
}

std::vector<CabinetEvent> VirtualCabinet::takeEvents()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Advancing first puts completions that are already due into the queue before it is drained.
    advanceLocked(m_clock.nowMsExact());
    std::vector<CabinetEvent> events(m_events.begin(), m_events.end());
    m_events.clear();
    return events;
}

double VirtualCabinet::nextEventTimeMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns -1 when nothing is pending. Items already past due but not yet advanced are counted
    // too, since nothing is advanced here.
    double next = -1;
    auto consider = [&next](double t) {
        if (next < 0 || t < next)
            next = t;
    };
    for (const SimMotor *m : {&m_lens, &m_floor, &m_drawer})
        if (m->moving())
            consider(m->endTime());
    for (const ScheduledDoor &d : m_doorSchedule)
        consider(d.timeMs);
    return next;
}

// --- lights, filter, aperture, door -----------------------------------------------------------

#define CABINET_CHANGE(body)                         \
    std::lock_guard<std::mutex> lock(m_mutex);       \
    const double now = m_clock.nowMsExact();         \
    advanceLocked(now);                              \
    body;                                            \
    recordLocked(now);                               \
    ++m_changes;                                     \
    m_clock.wake()

void VirtualCabinet::setLight(SimLight light)
{
    // Pending completions are advanced before the change, so their snapshots come first; the new
    // state is then recorded at now.
    CABINET_CHANGE(m_light = light);
}

SimLight VirtualCabinet::light() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_light;
}

bool VirtualCabinet::setFilter(int position)
{
    // An out-of-range position is rejected with no snapshot or change count.
    if (position < 0 || position >= SimGeometry::kFilterCount)
        return false;
    CABINET_CHANGE(m_filter = position);
    return true;
}

int VirtualCabinet::filter() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_filter;
}

std::array<int, SimGeometry::kFilterCount> VirtualCabinet::filterWavelengths() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_filterNm;
}

bool VirtualCabinet::setAperture(int index)
{
    if (index < 0 || index >= SimGeometry::kApertureCount)
        return false;
    CABINET_CHANGE(m_aperture = index);
    return true;
}

int VirtualCabinet::aperture() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_aperture;
}

void VirtualCabinet::setDoorOpen(bool open)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const double now = m_clock.nowMsExact();
    // A scheduled door change that fell due earlier is applied first, so this call's event follows
    // it.
    advanceLocked(now);
    setDoorLocked(open, now);
}

void VirtualCabinet::setDoorLocked(bool open, double timeMs)
{
    // Setting the door to its current state emits no event and no snapshot.
    if (open == m_door)
        return;
    m_door = open;
    pushEventLocked(open ? CabinetEvent::Type::DoorOpened : CabinetEvent::Type::DoorClosed, timeMs, 0, true);
    recordLocked(timeMs);
}

bool VirtualCabinet::doorOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The const getter advances via const_cast so that a door change or motor end already due is
    // seen; this can queue events as a side effect.
    const_cast<VirtualCabinet *>(this)->advanceLocked(m_clock.nowMsExact());
    return m_door;
}

void VirtualCabinet::scheduleDoor(bool open, double atMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing is applied here; the change takes effect when a later call advances past atMs. A
    // time in the past is applied on the next advance, and its snapshot time is clamped to the
    // history's end.
    m_doorSchedule.push_back(ScheduledDoor{atMs, open});
    ++m_changes;
    m_clock.wake();
}

// --- motors -----------------------------------------------------------------------------------

void VirtualCabinet::lensMove(int direction, int steps, double stepsPerSecond, int tag, bool reply)
{
    // Negative step counts become a move of 0 steps.
    CABINET_CHANGE(m_lens.moveBy(now, direction, std::max(0, steps), stepsPerSecond, tag, reply));
}

void VirtualCabinet::lensMoveTo(double position, double stepsPerSecond, int tag, bool reply)
{
    CABINET_CHANGE(m_lens.moveTo(now, position, stepsPerSecond, tag, reply));
}

void VirtualCabinet::lensStop()
{
    CABINET_CHANGE(m_lens.stop(now));
}

double VirtualCabinet::lensPosition() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lens.position(m_clock.nowMsExact());
}

bool VirtualCabinet::lensMoving() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const_cast<VirtualCabinet *>(this)->advanceLocked(m_clock.nowMsExact());
    return m_lens.moving();
}

void VirtualCabinet::setLensPosition(double steps)
{
    CABINET_CHANGE(m_lens.place(steps));
}

int VirtualCabinet::focusPreset(int index) const
{
    // Returns -1 for an index outside the presets.
    return (index >= 0 && index < SimGeometry::kFocusPresetCount) ? SimGeometry::kFocusPresets[index] : -1;
}

double VirtualCabinet::bestFocusLocked() const
{
    // Best focus follows the floor's position now, shifted by the scene's focusOffset for sample
    // thickness.
    return SimOptics::bestFocusForFloor(m_floor.position(m_clock.nowMsExact())) + (m_scene ? m_scene->focusOffset : 0.0);
}

double VirtualCabinet::bestFocusPosition() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return bestFocusLocked();
}

void VirtualCabinet::floorMove(int direction, int steps, int tag)
{
    CABINET_CHANGE(m_floor.moveBy(now, direction, std::max(0, steps), kFloorStepsPerSecond, tag, true));
}

double VirtualCabinet::floorPosition() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_floor.position(m_clock.nowMsExact());
}

void VirtualCabinet::drawerMoveTo(double position, int tag)
{
    // The drawer target is clamped to 0 (in) .. 1 (out).
    CABINET_CHANGE(m_drawer.moveTo(now, std::clamp(position, 0.0, 1.0), kDrawerTravelPerSecond, tag, true));
}

double VirtualCabinet::drawerPosition() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_drawer.position(m_clock.nowMsExact());
}

void VirtualCabinet::stopSampleMotors()
{
    CABINET_CHANGE(m_floor.stop(now); m_drawer.stop(now));
}

// --- temperature, power-on, firmware ----------------------------------------------------------

double VirtualCabinet::temperatureAtLocked(double now) const
{
    // Exponential approach to the set point: after one time constant, about 37% of the starting
    // gap remains. dt is clamped at 0 so a time before the anchor gives the anchor temperature.
    const double dt = std::max(0.0, now - m_tempAnchorMs);
    return m_setPoint + (m_tempAnchorCelsius - m_setPoint) * std::exp(-dt / kCoolingTimeConstantMs);
}

void VirtualCabinet::setSensorSetPoint(double celsius)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const double now = m_clock.nowMsExact();
    // Re-anchoring at the current temperature keeps the curve continuous when the set point
    // changes mid-cooling.
    m_tempAnchorCelsius = temperatureAtLocked(now);
    m_tempAnchorMs = now;
    m_setPoint = celsius;
}

double VirtualCabinet::sensorSetPoint() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_setPoint;
}

double VirtualCabinet::sensorCelsius() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return temperatureAtLocked(m_clock.nowMsExact());
}

int64_t VirtualCabinet::powerOnMs() const
{
    return m_clock.nowMs();
}

void VirtualCabinet::setLensFirmware(int a, int b, int c)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each part keeps only its low 8 bits, so 300 becomes 44.
    m_lensFw = {{a & 0xff, b & 0xff, c & 0xff}};
}

std::array<int, 3> VirtualCabinet::mainFirmware() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mainFw;
}

std::array<int, 3> VirtualCabinet::lensFirmware() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lensFw;
}

// --- exposure ---------------------------------------------------------------------------------

SimOpticalState VirtualCabinet::opticalState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const double now = m_clock.nowMsExact();
    const_cast<VirtualCabinet *>(this)->advanceLocked(now);
    return stateAtLocked(now);
}

std::vector<SimSegment> VirtualCabinet::exposureSegments(double fromMs, double toMs) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const double now = m_clock.nowMsExact();
    const_cast<VirtualCabinet *>(this)->advanceLocked(now);
    // An empty, reversed or NaN window becomes zero-length and yields one segment of 0 ms.
    if (!(toMs > fromMs))
        toMs = fromMs;

    // The snapshot in force at time t (the latest at or before it; the oldest when t is older).
    auto indexAt = [this](double t) {
        const auto after = std::upper_bound(m_history.begin(), m_history.end(), t,
                                            [](double time, const Snapshot &s) { return time < s.timeMs; });
        // A t older than every snapshot falls on the oldest one.
        return after == m_history.begin() ? size_t(0) : static_cast<size_t>(after - m_history.begin() - 1);
    };
    // Motors move linearly between snapshots, so positions interpolate exactly.
    auto stateAt = [&](double t) {
        const size_t i = indexAt(t);
        SimOpticalState s = m_history[i].state;
        if (i + 1 < m_history.size()) {
            const Snapshot &a = m_history[i], &b = m_history[i + 1];
            // Equal snapshot times give f = 0, avoiding a division by zero.
            const double f = b.timeMs > a.timeMs ? std::clamp((t - a.timeMs) / (b.timeMs - a.timeMs), 0.0, 1.0) : 0.0;
            s.focusPosition = lerp(a.state.focusPosition, b.state.focusPosition, f);
            s.floorPosition = lerp(a.state.floorPosition, b.state.floorPosition, f);
            s.drawerOut = lerp(a.state.drawerOut, b.state.drawerOut, f);
        } else if (t >= m_history[i].timeMs) {
            s.focusPosition = m_lens.position(t);
            s.floorPosition = m_floor.position(t);
            s.drawerOut = m_drawer.position(t);
        }
        return s;
    };

    std::vector<SimSegment> segments;
    double start = fromMs;
    SimOpticalState current = stateAt(fromMs);
    // The stretch from `start` to `end`: motors at its middle, the discrete part as it was then.
    auto addSegment = [&](double end) {
        SimSegment seg;
        seg.durationMs = end - start;
        seg.state = stateAt(start + seg.durationMs / 2);
        seg.state.light = current.light;
        seg.state.filter = current.filter;
        seg.state.aperture = current.aperture;
        seg.state.doorOpen = current.doorOpen;
        segments.push_back(seg);
    };
    // Only discrete changes (light, filter, aperture, door) split the window; motor-only snapshots
    // are absorbed, since the midpoint sample covers them. Example: 0..1000 ms with the light
    // changed at 400 gives 400 ms sampled at 200 and 600 ms sampled at 700.
    for (size_t i = indexAt(fromMs) + 1; i < m_history.size() && m_history[i].timeMs < toMs; ++i) {
        if (m_history[i].timeMs <= fromMs || m_history[i].state.sameDiscrete(current))
            continue;
        addSegment(m_history[i].timeMs);
        start = m_history[i].timeMs;
        current = m_history[i].state;
    }
    // The closing segment is always added, so the result is never empty.
    addSegment(toMs);
    return segments;
}

QString VirtualCabinet::faultSpec() const
{
    QStringList parts;
    // The environment's faults come first, then the scene's, comma-joined; the result is empty
    // when neither is set.
    const QString env = qEnvironmentVariable("NIVO_SIM_FAULTS");
    if (!env.isEmpty())
        parts << env;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_scene && !m_scene->faults.isEmpty())
        parts << m_scene->faults;
    return parts.join(',');
}
