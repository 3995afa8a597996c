#pragma once
// A camera whose requests a worker loop serves: the request flags, the state sequence, the preview
// hand-over, the capture countdown, auto exposure and the processing and saving of captured frames.
// What differs between cameras (the SDK calls) sits behind the protected device steps below, which
// the loop calls on the worker thread only.
//
// Loop: startUp(), then runOnePass() while the running flag is set, then shutDown(). run() does
// exactly that on the worker thread (a failed start-up ends it at once); tests may instead drive it
// on their own thread with connectForManualRun() and a stepped clock, pass by pass, with no real
// waiting. Each pass switches on the worker's phase (WzWorkerPhase: connecting, idle, previewing,
// stopping a refused preview, capturing, finishing the last frame, lost); the GUI thread's
// requests are flags in a mailbox, each checked against the phase by WzWorkerPhase::answer.
// A stream the camera refuses to stop is stopped again with a back-off, and a camera that keeps
// refusing, or stops answering the idle temperature read, is lost: requests are refused until it
// answers again and has been connected afresh (reported as Connected).
//
// Files: this class's requests and loop in WzWorkerCamera.cpp, its preview side (and the lost
// camera) in WzWorkerCameraPreview.cpp, its capture side in WzWorkerCameraCapture.cpp; the waits in WzWorkerWaits, the preview hand-over in WzPreviewFrames,
// the saving of a frame in WzFrameSaver, the pixel work in WzFrameProcessing.
//
// Ownership and locks:
// - Request flags (running, preview request, preview reset, capture request, abort) and progress
//   values are atomics: the GUI thread sets requests, the worker clears the one-shot ones.
// - m_waits: the end-of-frame flag and every wait of the worker. The device's end-of-frame
//   notification (any thread), requests and the stop request wake the worker, so every wait ends
//   on a stop request.
// - m_preview: the preview picture and the raw copy of the last preview frame, under its own
//   image and raw locks (worker writes; copyImage, getMarkerImage and the frame saving read).
// - m_listLock (the request lock): the exposure list a request brings, and every check of a request
//   against the phase together with its write into the mailbox, so a request is either refused or
//   seen by the worker, never left behind when the worker ends or fails.
// - m_frameQueueLock: records of finished frames (worker pushes, the service takes).
// - m_factsLock: image and thumbnail file of the last frame.
// Lock order: image, raw, parameter; and the request lock before the report lock (a request's
// report is made while its check holds the request lock). No two of the others are held together.
// - Buffers are allocated and freed by the worker thread, or by the destructor after the worker
//   has ended. Concrete cameras must call stopWorker() first thing in their destructor, before any
//   of their own members go away.
#include <algorithm>
#include "WzAbstractCamera.h"
#include "WzAutoExposure.h"
#include "WzCameraClock.h"
#include "WzFrameSaver.h"
#include "WzPreviewFrames.h"
#include "WzWorkerWaits.h"
#include "WzWorkerPhase.h"

#include <QTimer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <vector>

class WzCameraThread;

class WzWorkerCamera : public WzAbstractCamera {
    Q_OBJECT
public:
    explicit WzWorkerCamera(QObject *parent = nullptr);
    ~WzWorkerCamera() override;

    void connectCamera() override;
    bool disconnectCamera() override;
    void run() override;
    QSize imageSize() override;
    int imageBytes() override;
    int copyImage(uchar *dest, int capacity, QSize *size) override;
    int enablePreview(bool enable) override;
    void resetPreview() override;
    int startCapture(const unsigned *exposureMs, int count) override;
    int startCapture(unsigned exposureMs) override;
    void abortCapture() override;
    int exposureMs() override;
    int leftExposureMs() override;
    int captureIndex() override;
    int capturedCount() override;
    QString imageFile() override;
    QString thumbFile() override;
    double temperature() override;
    int getMarkerImage(QVector<quint16> &frame, QSize *size) override;
    bool takeCapturedFrame(WzCapturedFrame &frame) override;

    // The worker's time; tests scale or step it before connecting.
    WzCameraClock &clock() { return m_clock; }
    // True between a successful start-up and the end of the run.
    bool isReady() const { return m_ready.load(); }
    bool isStreaming() const { return m_streaming.load(); }
    // The worker's progress (published by the worker; a snapshot for the GUI thread).
    WzWorkerPhase::Phase phase() const;
    // Whether the GUI thread's frame timer runs (only while a worker may deliver frames).
    bool isPolling() const { return m_frameTimer.isActive(); }
    // How long a destructor waits for the worker (default 5000 ms); tests shorten it.
    void setStopWaitMs(qint64 ms) { m_stopWaitMs.store(ms); }

    // Manual drive (tests): what connectCamera does, without starting the thread. Ignored while the
    // thread runs. Then call startUp(), runOnePass() until it returns false, and shutDown().
    void connectForManualRun();
    void startUp();
    // One pass of the loop followed by its 10 ms pause; false once the running flag is clear.
    bool runOnePass();
    void shutDown();

    // The end-of-frame notification: sets the flag and wakes the worker. Any thread.
    void signalEndOfFrame();

protected:
    // --- Device steps, worker thread only. Each logs its own failures. ---
    // SDK up, camera opened and configured. On false the device has released what it took.
    virtual bool deviceOpen() = 0;
    // Closes what is open (camera, SDK); called once at the end of every run.
    virtual void deviceClose() = 0;
    // Readout choice and continuous acquisition at the binning (1..4) and exposure; *frameSize is
    // the size of the frames it delivers.
    virtual bool previewStart(int binning, int exposureMs, bool slow, QSize *frameSize) = 0;
    virtual bool previewStop() = 0;
    // Newest complete preview frame (frameSize of the start), valid until the next device call;
    // null when the device cannot give it.
    virtual const quint16 *previewLatestFrame() = 0;
    // Readout choice for a capture; readoutMHz <= 0 means "not set". The result is only logged.
    virtual bool captureSetup(double readoutMHz) = 0;
    // Sets up and starts one frame at the binning and exposure into the device's own frame
    // buffer. `testFrame` tells auto-exposure test frames apart (log texts).
    virtual bool exposureStart(int binning, int exposureMs, bool testFrame, QSize *frameSize) = 0;
    virtual bool exposureAbort() = 0;
    virtual bool exposureFinish() = 0;
    // The frame of the last exposure (frameSize of its start); null when there is none.
    virtual const quint16 *exposureFrame() = 0;
    enum class TemperatureRead { Ok, Failed, CameraLost };
    virtual TemperatureRead readTemperature(double *celsius) = 0;
    // Camera time at which the device's pending frame becomes available, for devices that know
    // it in advance (-1: unknown; the device calls signalEndOfFrame() itself).
    virtual qint64 frameDueMs() { return -1; }

    bool imageCaptured(ImageBuffer &frame, WzCapturedFrame &facts) override;

    // Stops the worker and waits for it up to the stop wait (5000 ms); true when it ended.
    // Idempotent; safe when it never ran. A worker that does not end (a device call that never
    // returns) is logged and left behind with its thread object, so the program can still quit;
    // whatever it touches when that call returns is then no longer ours to guard.
    bool stopWorker();
    // Waits for the worker's loop to end, at most `ms` (negative: without limit); true when it did.
    bool waitForWorker(qint64 ms);

    bool postsOwnThreadReports() const override { return !m_manualRun.load(); }

private slots:
    void handleTimerFired();

private:
    // One pass of the loop sleeps this long; refused starts and stops retry after a delay that
    // doubles from it up to kRetryMaxMs.
    static constexpr qint64 kPassPauseMs = 10;
    static constexpr qint64 kRetryMaxMs = 1000;
    // Idle passes between temperature reads (the read that notices a lost camera).
    static constexpr int kIdleTemperaturePasses = 100;
    static qint64 retryDelayMs(int failures) { return std::min<qint64>(kRetryMaxMs, kPassPauseMs << std::min(failures, 7)); }

    using WaitResult = WzWorkerWaits::Result;
    // Sleeps `ms` of camera time unless `cancel` turns true (checked on every wake-up); false
    // when cancelled. Stop requests always cancel.
    bool sleepFor(qint64 ms, const std::function<bool()> &cancel = {});
    // Waits up to `ms` for the end-of-frame flag and consumes it.
    WaitResult waitEndOfFrame(qint64 ms, const std::function<bool()> &cancel);
    // Waits for the frame of a started exposure in slices up to the frame wait limit, logging
    // "<waitingText>, <ms waited>" after each empty slice; an abort request cancels.
    WaitResult waitForFrame(const char *waitingText);
    void clearEndOfFrame();
    void wakeWorker();

    void setPhase(WzWorkerPhase::Phase phase);
    // The phase a request is checked against (request lock held): a capture left in the mailbox
    // counts as capturing.
    WzWorkerPhase::Phase requestPhase() const;
    void previewStep();
    bool startStreaming();
    bool stopStreaming();
    // Stops the stream unless the back-off of a refused stop is still running; true once the
    // stream is stopped. Refused stops are logged once and retried less and less often; after
    // eight refusals (about 2.3 s) the camera is treated as lost.
    bool stopStreamingWithRetry();
    // The camera stopped answering: requests end and are refused until it answers again.
    void cameraLost(const char *why);
    // Lost camera: probes it now and then, and connects it again once it answers.
    void lostStep();
    void takePreviewFrame();
    void captureStep();
    void setUpRequest();
    void runAutoExposure();
    bool grabTestFrame(int binning, int exposureMs, WzAutoExposure::TestFrame *frame);
    void exposureStep();
    void countdownStep();
    void finishFrame(bool last);
    // Ends the active request: aborts a running exposure and reports CaptureAborted.
    void endRequestAborted(const char *why);
    void endRequest();
    void idleStep();
    int binningParam() const;

    WzCameraClock m_clock;
    WzCameraThread *m_thread = nullptr; // child QObject; stopped before anything is freed
    QTimer m_frameTimer;                // GUI thread, 10 ms
    std::atomic<bool> m_manualRun{false};

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_connectFailed{false}; // start-up failed: requests are refused
    std::atomic<bool> m_previewRequest{false};
    std::atomic<bool> m_previewStopPending{false};
    std::atomic<bool> m_resetRequest{false};
    std::atomic<bool> m_captureRequest{false}; // from accepted startCapture to the request's end
    std::atomic<bool> m_abortRequest{false};
    std::atomic<bool> m_newFrame{false};
    std::atomic<bool> m_captureFinishedFlag{false};
    std::atomic<int> m_timeLeftMs{0};
    std::atomic<int> m_currentExposureMs{1};
    std::atomic<double> m_temperature{0.0};
    std::atomic<bool> m_streaming{false}; // written by the worker only
    std::atomic<qint64> m_stopWaitMs{5000};
    // The phase: written by the worker under m_listLock (the request lock), so a request's check
    // and its mailbox write see one phase; read lock-free for snapshots.
    std::atomic<int> m_phase{int(WzWorkerPhase::Phase::Closed)};

    WzWorkerWaits m_waits{m_clock}; // every wait of the worker, and its end-of-loop hand-over

    WzPreviewFrames m_preview; // the picture and raw copy of the newest preview frame

    // The request lock: the exposure list an accepted request brings (the worker takes its own copy
    // at set-up), and every check-and-set of the request flags against the phase.
    std::mutex m_listLock;
    std::vector<unsigned> m_pendingList;

    std::mutex m_frameQueueLock;
    std::deque<WzCapturedFrame> m_frameQueue;

    std::mutex m_factsLock;
    QString m_imageFile;
    QString m_thumbFile;

    // Worker-only state.
    QSize m_streamSize;
    std::vector<unsigned> m_list;  // the worker's copy of the request's exposures
    bool m_setUp = false;
    bool m_aeDone = false;
    bool m_exposureRunning = false;
    bool m_exposureReported = false;
    qint64 m_exposureStartedAt = 0;
    qint64 m_countdownFrom = 0;
    qint64 m_nextStartAttemptAt = 0;
    int m_startFailures = 0;
    QSize m_frameSize;
    int m_captureBinning = 1;        // taken once when a request is set up
    bool m_restartPending = false;   // a preview reset waits for its stop
    int m_stopFailures = 0;
    qint64 m_nextStopAttemptAt = 0;
    bool m_deviceOpen = false;
    WzFrameSaver m_saver; // the series' accumulation; reset at each set-up
    int m_idlePasses = 0;
};
