#pragma once
// One open camera of the simulated SDK: its parameters and its acquisition (a single frame or a
// stream into a circular buffer), exposed in simulated time and rendered from the cabinet.
//
// Threads: the API thread calls everything; one acquisition thread per started acquisition
// exposes, renders into the caller's buffer and calls the end-of-frame callback. The camera's
// lock guards status, latest frame and callback; it is never held while joining the thread or
// calling the callback. stopAcquisition() returns only when the thread has ended, so no callback
// follows it.
#include "SimCameraModel.h"
#include "camera_sdk.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VirtualCabinet;

class SimCamera {
public:
    explicit SimCamera(VirtualCabinet &cabinet);
    ~SimCamera();

    // Parameters. Each returns PL_ERR_NONE or an error code.
    int getParam(uint32_t id, int16_t attribute, void *value);
    int setParam(uint32_t id, const void *value);
    int enumLength(uint32_t id, uint32_t index, uint32_t *length);
    int enumEntry(uint32_t id, uint32_t index, int32_t *value, char *desc, uint32_t length);

    // Acquisition.
    int setupSeq(uint16_t exposureCount, uint16_t regionCount, const pl_region *regions, int16_t mode,
                 uint32_t exposureMs, uint32_t *frameBytes);
    int startSeq(void *frame);
    int finishSeq();
    int setupCont(uint16_t regionCount, const pl_region *regions, int16_t mode, uint32_t exposureMs,
                  uint32_t *frameBytes, int16_t bufferMode);
    int startCont(void *buffer, uint32_t bytes);
    int stopCont();
    int abort();
    int latestFrame(void **frame);
    int checkStatus(int16_t *status, uint32_t *bytesArrived);

    int registerCallback(int32_t event, pl_callback callback, void *context);
    int deregisterCallback(int32_t event);

    // Ends any acquisition and waits for its thread (no callback after this returns).
    void stopAcquisition();

private:
    struct Setup {
        bool valid = false;
        bool continuous = false;
        int x = 0, y = 0, width = 0, height = 0, binX = 1, binY = 1;
        uint32_t exposureMs = 0;
        uint32_t frameBytes = 0;
    };
    struct ParamInfo;

    bool describe(uint32_t id, ParamInfo *info) const;
    int checkRegion(uint16_t regionCount, const pl_region *regions, Setup *setup) const;
    int setup(uint16_t regionCount, const pl_region *regions, uint32_t exposureMs, bool continuous,
              uint32_t *frameBytes);
    // A sequence still exposing or reading out, or a stream running.
    bool busy() const;
    // Ends what is left of the last acquisition and takes the readout settings for the next one.
    void beginAcquisition(bool streaming);
    void runSingle(Setup setup, uint16_t *frame, uint64_t frameIndex, double startMs);
    void runStream(Setup setup, uint8_t *buffer, uint32_t slots, double startMs);
    // Renders the exposure [startMs, startMs + exposure] into `out`; false when the frame is lost.
    bool expose(const Setup &setup, double startMs, uint16_t *out, uint64_t frameIndex);
    double readoutMs(const Setup &setup) const;
    void deliver(); // calls the callback, if any, outside the lock
    bool stopRequested() const { return m_stop.load(); }

    VirtualCabinet &m_cabinet;

    // Parameters (API thread only).
    int m_port = 0;
    int m_speed = 0;
    int m_gain = 2;
    int32_t m_pmode = PMODE_NORMAL;
    uint16_t m_clearCycles = 2;
    int32_t m_clearMode = CLEAR_PRE_EXPOSURE;
    int16_t m_ppIndex = 0;
    int16_t m_ppParamIndex = 0;
    uint32_t m_defectCorrection = 0;

    // Acquisition.
    Setup m_setup;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_deliverMutex;           // held while the callback runs
    mutable std::mutex m_mutex;          // guards the members below
    int16_t m_status = PL_STATUS_IDLE;
    uint32_t m_bytesArrived = 0;
    void *m_latest = nullptr;
    bool m_streaming = false;
    bool m_sequenceRunning = false;
    pl_callback m_callback = nullptr;
    void *m_callbackContext = nullptr;
    // Read by the acquisition thread: the readout settings at start.
    double m_readNoise = 2.0;
    double m_adcPerElectron = 1.0;
    double m_pixelTimeNs = 40;
    bool m_hideDefects = false;
};
