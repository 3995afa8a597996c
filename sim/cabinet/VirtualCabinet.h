#pragma once
// The virtual cabinet: everything the controller board sets and the camera sees.
//
// One instance per process (shared()) is what the simulated camera SDK renders from and what the
// virtual controller board drives; tests may also make their own. State changes are stamped with
// the cabinet's clock and kept in a short history, so a frame integrates what happened during
// its exposure (a light switched off, a door opened halfway). Motor moves and scheduled door
// changes complete lazily when time is read; their endings are queued as events for the board.
//
// Thread-safe: every public method takes the cabinet's lock (never held while rendering).
#include "SimMotor.h"
#include "SimRenderer.h"
#include "SimScene.h"
#include "SimTypes.h"
#include "VirtualClock.h"

#include <QString>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct CabinetEvent {
    enum class Type { DoorOpened, DoorClosed, LensDone, LensEndStop, FloorDone, DrawerDone };
    Type type;
    double timeMs = 0;
    int tag = 0;        // what the mover asked to be echoed (the board's command byte)
    bool reply = true;  // whether the mover asked for a reply
};

class VirtualCabinet {
public:
    static constexpr double kLensStepsPerSecond = 10000;
    static constexpr double kFloorStepsPerSecond = 250;
    static constexpr double kDrawerTravelPerSecond = 0.5; // full travel in two seconds
    static constexpr double kAmbientCelsius = 22.0;
    static constexpr double kCoolingTimeConstantMs = 30000;
    static constexpr const char *kDefaultScene = "chemi_blot";

    VirtualCabinet();
    ~VirtualCabinet();
    VirtualCabinet(const VirtualCabinet &) = delete;
    VirtualCabinet &operator=(const VirtualCabinet &) = delete;

    // The process-wide cabinet. On first use it loads the scene named by NIVO_SIM_SCENE (a builtin
    // id or a file path; default "chemi_blot"), scales its clock by NIVO_SIM_CLOCK_SCALE and takes
    // the lens firmware version from NIVO_SIM_LENS_FIRMWARE ("22.4.13"). Failures to inject are
    // read from NIVO_SIM_FAULTS by the camera SDK and the controller (see SimFaults.h).
    static VirtualCabinet &shared();

    // Back to power-on: default scene, lights off, motors home, door closed, history and events
    // cleared, clock at 0 in real time (or stepped, for tests). The scene stays when `keepScene`.
    void reset(bool keepScene = true, VirtualClock::Mode clockMode = VirtualClock::Mode::RealTime);

    VirtualClock &clock() { return m_clock; }
    SimRenderer &renderer() { return m_renderer; }

    // Scene (sample in the drawer).
    bool loadScene(const QString &idOrPath, QString *error = nullptr);
    void setScene(std::shared_ptr<const SimScene> scene);
    std::shared_ptr<const SimScene> scene() const;

    // Lights (exclusive: switching one on switches the others off).
    void setLight(SimLight light);
    SimLight light() const;

    // Filter wheel position 0..7 and the wheel's filters (centre wavelength, 0 = empty slot).
    bool setFilter(int position);
    int filter() const;
    std::array<int, SimGeometry::kFilterCount> filterWavelengths() const;

    // Aperture index 0 (darkest) .. 6 (brightest).
    bool setAperture(int index);
    int aperture() const;

    // Lens focus motor (0 = near end stop .. kLensMaxSteps = far end stop).
    // direction +1 far, -1 near; steps 0 runs to the end stop.
    void lensMove(int direction, int steps, double stepsPerSecond, int tag, bool reply);
    void lensMoveTo(double position, double stepsPerSecond, int tag, bool reply);
    void lensStop();
    double lensPosition() const;
    bool lensMoving() const;
    void setLensPosition(double steps);            // places it (tests), no event
    int focusPreset(int index) const;
    // Lens position at which the current sample is sharp.
    double bestFocusPosition() const;

    // Sample floor motor (0 .. kFloorMaxSteps); direction +1 up.
    void floorMove(int direction, int steps, int tag);
    double floorPosition() const;

    // Sample drawer: 0 = in, 1 = out.
    void drawerMoveTo(double position, int tag);
    double drawerPosition() const;
    // Stops the floor and the drawer where they are.
    void stopSampleMotors();

    // Door. Opening or closing queues an event for the board.
    void setDoorOpen(bool open);
    bool doorOpen() const;
    void scheduleDoor(bool open, double atMs);

    // Sensor cooling: the temperature moves towards the set-point along an exponential curve.
    void setSensorSetPoint(double celsius);
    double sensorSetPoint() const;
    double sensorCelsius() const;

    // Milliseconds since power-on (the cabinet's creation or last reset()).
    int64_t powerOnMs() const;

    // Firmware versions reported by the board (three numbers each; also the date 2000+a-b-c).
    void setLensFirmware(int a, int b, int c);
    std::array<int, 3> mainFirmware() const;
    std::array<int, 3> lensFirmware() const;

    // Optical state now, and the exposure between two simulated instants as segments.
    SimOpticalState opticalState() const;
    std::vector<SimSegment> exposureSegments(double fromMs, double toMs) const;

    // Events that happened up to now, oldest first; taking them empties the queue.
    std::vector<CabinetEvent> takeEvents();
    // Simulated instant of the next event due to happen (motor ending, scheduled door), or -1.
    double nextEventTimeMs() const;
    // Grows with every change that queues an event or moves the next one; lock-free, so a waiter
    // on the clock can test it in its wake-up condition.
    uint64_t changeCount() const { return m_changes.load(); }

    // Failure injection text of the environment (NIVO_SIM_FAULTS) and of the scene, joined.
    QString faultSpec() const;

private:
    struct Snapshot {
        double timeMs;
        SimOpticalState state;
    };
    struct ScheduledDoor {
        double timeMs;
        bool open;
    };

    void resetLocked(bool keepScene, VirtualClock::Mode clockMode);
    void advanceLocked(double now);
    SimOpticalState stateAtLocked(double now) const;
    void recordLocked(double now);
    // Opens or closes the door at `timeMs`, queueing its event; nothing when it already is so.
    void setDoorLocked(bool open, double timeMs);
    void pushEventLocked(CabinetEvent::Type type, double timeMs, int tag, bool reply);
    double temperatureAtLocked(double now) const;
    double bestFocusLocked() const;

    mutable std::mutex m_mutex;
    VirtualClock m_clock;
    SimRenderer m_renderer;
    std::shared_ptr<const SimScene> m_scene;

    // Power-on values come from resetLocked(), which the constructor runs.
    SimLight m_light = SimLight::Off;
    int m_filter = 0;
    int m_aperture = 0;
    bool m_door = false;
    std::array<int, SimGeometry::kFilterCount> m_filterNm{};
    SimMotor m_lens;
    SimMotor m_floor;
    SimMotor m_drawer;

    double m_setPoint = 0;
    double m_tempAnchorMs = 0;
    double m_tempAnchorCelsius = 0;

    std::array<int, 3> m_mainFw{};
    std::array<int, 3> m_lensFw{};

    std::deque<Snapshot> m_history;
    std::vector<ScheduledDoor> m_doorSchedule;
    std::deque<CabinetEvent> m_events;
    std::atomic<uint64_t> m_changes{0};
};
