#pragma once
// The camera the capture service creates: the worker loop of WzWorkerCamera over the camera SDK
// (camera_sdk.h; the simulated SDK by default, an installed one with NIVO_REAL_PVCAM).
//
// Every SDK call is made on the worker thread, except the end-of-frame notification, which the SDK
// makes on its own thread and which only sets the end-of-frame flag (signalEndOfFrame). The SDK
// promises no notification after the camera is closed, so closing the camera on the worker before
// the destructor frees anything keeps the notification off freed memory.
//
// Buffers: the circular preview buffer and the capture frame are allocated and freed by the worker
// (or by the destructor once the worker has ended); the SDK writes into them between a start and the
// matching stop, abort or finish, which the worker always calls before it frees or reallocates them.
#include "WzReadoutChoice.h"
#include "WzWorkerCamera.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class WzPvCamera : public WzWorkerCamera {
    Q_OBJECT
public:
    explicit WzPvCamera(QObject *parent = nullptr);
    ~WzPvCamera() override;

    // Sensor temperature of a raw reading in hundredths of a degree: truncated to whole degrees,
    // times 1.3 below zero, at least -30.
    static double temperatureFromRaw(int raw);

    // What the start-up read from the camera (the worker writes them; any thread reads a copy).
    QVector<WzSpeedEntry> speedTable() const;
    QSize sensorSize() const;

    // The parameter map of the base, beside the SDK parameter helpers below.
    using WzAbstractCamera::getParam;

protected:
    bool deviceOpen() override;
    void deviceClose() override;
    bool previewStart(int binning, int exposureMs, bool slow, QSize *frameSize) override;
    bool previewStop() override;
    const quint16 *previewLatestFrame() override;
    bool captureSetup(double readoutMHz) override;
    bool exposureStart(int binning, int exposureMs, bool testFrame, QSize *frameSize) override;
    bool exposureAbort() override;
    bool exposureFinish() override;
    const quint16 *exposureFrame() override;
    TemperatureRead readTemperature(double *celsius) override;

private:
    static void endOfFrameNotification(void *context);

    // Logs "<step>, Error code: <code>, Error message: <text>" and keeps the code.
    void reportError(const char *step);
    // Whether an optional parameter exists (logged when it does not).
    bool available(uint32_t paramId, const char *name);
    // One attribute of an SDK parameter; on failure logs "pl_get_param(<name>) error" with the
    // SDK's code and text and gives nothing.
    template <typename T>
    std::optional<T> getParam(uint32_t paramId, int16_t attribute, const char *name);
    // A text parameter's current value (at most PL_TEXT_PARAM_LEN bytes), logged like getParam.
    std::optional<QByteArray> getText(uint32_t paramId, const char *name);
    // Sets an SDK parameter; on failure logs "pl_set_param(<name>) error" like getParam.
    template <typename T>
    bool putParam(uint32_t paramId, const char *name, const T &value);
    bool configure();
    bool openCamera();
    bool readIdentity();
    bool readPorts(QVector<QPair<int32_t, QString>> *ports);
    bool readSpeedTable(const QVector<QPair<int32_t, QString>> &ports);
    bool readSensorSize();
    bool setClearing();
    bool readTemperatureLimits();
    void checkSmartStreaming();
    void setUpPostProcessing();
    bool applyReadout(const WzSpeedEntry &entry, bool capture);
    void shutDownSdk();
    QSize frameSizeAt(int binning) const;

    bool m_sdkUp = false;
    bool m_cameraOpen = false;
    int16_t m_handle = -1;
    int16_t m_cameraCount = 0;
    int16_t m_lastErrorCode = 0;
    bool m_frameTransfer = false;
    // Written by the worker under m_identityLock; the worker reads them without it (it is the
    // only writer), every other thread through speedTable() and sensorSize().
    mutable std::mutex m_identityLock;
    QVector<WzSpeedEntry> m_speedTable;
    uint16_t m_sensorWidth = 0;
    uint16_t m_sensorHeight = 0;

    // Circular preview buffer: m_circularBytes declared to the SDK, twice that allocated.
    std::unique_ptr<uint8_t[]> m_circular;
    uint32_t m_circularBytes = 0;

    // Capture frame of the last exposure start.
    std::unique_ptr<quint16[]> m_captureBuffer;
    uint32_t m_captureBytes = 0;
    bool m_captureStarted = false;
};
