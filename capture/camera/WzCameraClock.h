#pragma once
// Time of the camera worker: how long it sleeps, how long it waits for frames, how exposures count
// down. Real time in the program; tests scale it (a 20 s frame wait takes milliseconds) or step it
// (time moves only when the worker sleeps or waits, so a test replays a run pass by pass without
// any real waiting).
//
// The clock only converts and keeps time; the waits themselves are made by the camera on its own
// condition variable, so a stop request ends them whatever the mode.
// Thread-safe.
#include <QtGlobal>

#include <chrono>
#include <mutex>

class WzCameraClock {
public:
    enum class Mode { RealTime, Scaled, Stepped };

    WzCameraClock();

    Mode mode() const;
    // Camera time runs `factor` times faster than real time (factor > 0; otherwise ignored).
    void setScaled(double factor);
    void setRealTime();
    // Camera time stands still except where advance() moves it.
    void setStepped();
    bool isStepped() const { return mode() == Mode::Stepped; }

    // Camera milliseconds since the clock was made.
    qint64 nowMs() const;
    // Moves a stepped clock forward (ignored in the other modes).
    void advance(qint64 ms);

    // The real time that `ms` camera milliseconds take (0 for a stepped clock).
    std::chrono::steady_clock::duration realDuration(qint64 ms) const;

private:
    using Steady = std::chrono::steady_clock;
    qint64 nowLocked() const;

    mutable std::mutex m_mutex;
    Mode m_mode = Mode::RealTime;
    double m_scale = 1.0;
    Steady::time_point m_anchorReal; // real instant at which camera time was m_anchorMs
    double m_anchorMs = 0;
};
