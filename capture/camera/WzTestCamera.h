#pragma once
// A camera without hardware: the worker loop of every camera over a scripted device. Tests drive
// it frame by frame (stepped clock, manual run) or on its thread (scaled clock), choose what each
// frame holds, when or whether it arrives, and which device step fails. It reports the same states
// in the same order as the SDK camera and saves its frames through the same naming and processing.
// The capture service never creates it.
//
// The script (failures, frame source, arrival) is guarded by its own lock: tests may change it
// while the worker runs. Frame buffers belong to the worker side.
#include "WzWorkerCamera.h"

#include <QList>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

class WzTestCamera : public WzWorkerCamera {
    Q_OBJECT
public:
    enum class Step { Open, PreviewStart, PreviewStop, PreviewFrame, CaptureSetup, ExposureStart, ExposureAbort,
                      ExposureFinish, Temperature };
    enum class Arrival {
        OnTime, // the frame arrives when its exposure ends (plus the set delay)
        Never,  // the frame is lost
        Manual  // the frame arrives when the test calls signalEndOfFrame()
    };
    struct FrameRequest {
        int binning = 1;
        int exposureMs = 0;
        bool preview = false;
        bool testFrame = false; // an auto-exposure test frame
        QSize size;
        int sequence = 0;       // frames made so far
    };
    using FrameSource = std::function<void(const FrameRequest &request, quint16 *pixels)>;

    explicit WzTestCamera(QObject *parent = nullptr);
    ~WzTestCamera() override;

    // Full sensor size at binning 1 (default 672 x 550); frames are this divided by the binning.
    void setSensorSize(const QSize &size);
    QSize sensorSize() const;
    // Fails the next `times` calls of the step (-1: every call, 0: none).
    void failStep(Step step, int times = -1);
    // The temperature read reports a camera that stopped answering.
    void setCameraLost(bool lost);
    void setSensorTemperature(double celsius);
    // Arrival of captured and test frames; `delayMs` after the exposure's end for OnTime.
    void setArrival(Arrival arrival, int delayMs = 0);
    // Arrival of preview frames (OnTime: one per preview exposure).
    void setPreviewArrival(Arrival arrival);
    // What frames hold; the default is a gradient whose level grows with exposure and binning.
    void setFrameSource(FrameSource source);

    // Run on the worker each time it starts waiting for a frame, and at each successful exposure
    // start, so a test can act at exactly that moment (abort, disconnect, deliver a frame).
    void setWaitHook(std::function<void()> hook);
    void setStartHook(std::function<void(bool testFrame)> hook);
    // Run on the worker at every device step, before the step acts.
    void setStepHook(std::function<void(Step step)> hook);

    int calls(Step step) const;
    // Exposure of every exposure start that succeeded, in order (test frames included).
    QList<int> startedExposures() const;
    QList<int> startedBinnings() const;
    bool isOpen() const;

    // The default frame: bias 100 plus 20 x exposure x binning^2 units per ms, and a small
    // gradient, clipped at 65535.
    static void defaultFrame(const FrameRequest &request, quint16 *pixels);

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
    qint64 frameDueMs() override;

private:
    // Counts the call and tells whether the script makes it fail.
    bool stepFails(Step step);
    void render(const FrameRequest &request, std::vector<quint16> &into);

    mutable std::mutex m_scriptLock; // guards everything down to m_open
    QSize m_sensor{672, 550};
    std::map<Step, int> m_failures;
    std::map<Step, int> m_calls;
    bool m_lost = false;
    double m_celsius = -30.0;
    Arrival m_arrival = Arrival::OnTime;
    int m_delayMs = 0;
    Arrival m_previewArrival = Arrival::OnTime;
    FrameSource m_source;
    std::function<void()> m_waitHook;
    std::function<void(bool)> m_startHook;
    std::function<void(Step)> m_stepHook;
    QList<int> m_started;
    QList<int> m_startedBinnings;
    bool m_open = false;

    // Worker side.
    bool m_previewRunning = false;
    int m_previewBinning = 1;
    int m_previewExposure = 1;
    QSize m_previewSize;
    qint64 m_previewNextDue = -1;
    std::vector<quint16> m_previewFrame;
    bool m_exposurePending = false;
    FrameRequest m_exposure;
    qint64 m_exposureDue = -1;
    std::vector<quint16> m_captureFrame;
    bool m_captureValid = false;
    int m_sequence = 0;
};
