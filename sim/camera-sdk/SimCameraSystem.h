#pragma once
// The simulated SDK as a whole: initialisation, the open cameras, the last error and the injected
// failures. One per process (instance()); the C functions of camera_sdk.h forward to it.
//
// Locking: the system lock guards initialisation, the camera table and the fault set; it is
// never held while an acquisition thread is joined (stopping a camera happens after its entry has
// been taken out under the lock). Faults and counters the acquisition threads read are atomics.
#include "SimCamera.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

class VirtualCabinet;

class SimCameraSystem {
public:
    static SimCameraSystem &instance();

    VirtualCabinet &cabinet();

    // Error reporting: every failing call stores its code here.
    bool fail(int code);
    int16_t lastError() const { return m_lastError.load(); }
    static const char *message(int code);

    int init();
    int uninit();
    int total(int16_t *count);
    int name(int16_t index, char *name);
    int open(const char *name, int16_t *handle, int16_t mode);
    int close(int16_t handle);
    // The open camera of `handle` (null with `error` set when there is none or it stopped answering).
    std::shared_ptr<SimCamera> camera(int16_t handle, int *error);

    // Faults.
    void resetFaults();
    void setNoCamera(bool value) { m_noCamera = value; }
    void setStopsAnswering(bool value) { m_stopsAnswering = value; }
    void setStopsAnsweringAt(double simMs) { m_stopsAnsweringAt = simMs; }
    bool notResponding();
    void setParameterAvailable(uint32_t id, bool available);
    bool parameterAvailable(uint32_t id);
    void setFramesNeverArrive(int count) { m_framesNeverArrive = count; }
    // Whether the frame about to complete is lost (consumes one of the counted losses).
    bool takeFrameLoss();
    void setDoorOpensDuringExposure(bool value) { m_doorOpens = value; }
    bool doorOpensDuringExposure() const { return m_doorOpens; }
    // Seed of the sensor noise: the same state and frame number give the same frame.
    uint64_t noiseSeed() const { return kNoiseSeed; }
    uint64_t nextFrameIndex() { return m_frameIndex++; }

    std::atomic<uint64_t> framesCompleted{0};
    std::atomic<uint64_t> callbacks{0};
    std::atomic<uint64_t> framesLost{0};

    bool initialized();
    int openCount();

private:
    SimCameraSystem() = default;

    static constexpr uint64_t kNoiseSeed = 0x51u;

    std::mutex m_mutex;
    bool m_initialized = false;
    std::map<int16_t, std::shared_ptr<SimCamera>> m_cameras;
    int16_t m_nextHandle = 1;
    std::set<uint32_t> m_unavailable;

    std::atomic<int16_t> m_lastError{0};
    std::atomic<bool> m_noCamera{false};
    std::atomic<bool> m_stopsAnswering{false};
    std::atomic<double> m_stopsAnsweringAt{-1};
    std::atomic<int> m_framesNeverArrive{0};
    std::atomic<bool> m_doorOpens{false};
    std::atomic<uint64_t> m_frameIndex{0};
};
