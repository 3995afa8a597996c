#include "WzWorkerCamera.h"

#include "WzCameraParamKeys.h"
#include "WzCameraThread.h"
#include "WzFrameProcessing.h"

#include "ImageBuffer.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {
constexpr qint64 kPassPauseMs = 10;
constexpr qint64 kStartUpPauseMs = 1000;
constexpr qint64 kCaptureInitPauseMs = 500;
constexpr qint64 kAfterFramePauseMs = 200;
constexpr qint64 kPreviewFrameWaitMs = 5000;
constexpr qint64 kFrameWaitSliceMs = 500;
constexpr qint64 kFrameWaitLimitMs = 20000;
constexpr qint64 kStartRetryMaxMs = 1000;
constexpr int kIdleTemperaturePasses = 100;
constexpr unsigned long kStopWaitMs = 5000;
constexpr int kStopAttemptsMax = 8;
} // namespace

using WzWorkerPhase::Phase;
using WzWorkerPhase::Request;

WzWorkerCamera::WzWorkerCamera(QObject *parent) : WzAbstractCamera(parent)
{
    m_displayTable.assign(WzFrameProcessing::kTableSize, 0);
    m_thread = new WzCameraThread(this);
    m_frameTimer.setInterval(10);
    connect(&m_frameTimer, &QTimer::timeout, this, &WzWorkerCamera::handleTimerFired);
}

WzWorkerCamera::~WzWorkerCamera()
{
    stopWorker();
    m_frameTimer.stop();
}

bool WzWorkerCamera::stopWorker()
{
    m_running.store(false);
    wakeWorker();
    const qint64 limit = m_stopWaitMs.load();
    if (waitForWorker(limit))
        return true;
    qWarning("Camera thread did not end within %lld ms; leaving it behind", limit);
    // Destroying a running thread object ends the process: leave it to the process's end.
    if (m_thread) {
        m_thread->setParent(nullptr);
        m_thread = nullptr;
    }
    return false;
}

bool WzWorkerCamera::waitForWorker(qint64 ms)
{
    if (!m_thread || m_manualRun.load())
        return true;
    if (!m_thread->isRunning() && !m_thread->isFinished())
        return true; // never started
    {
        // The worker's own hand-over: everything it did happens before this returns.
        std::unique_lock<std::mutex> lock(m_wakeLock);
        auto done = [this] { return m_workerDone; };
        if (ms < 0)
            m_wake.wait(lock, done);
        else if (!m_wake.wait_for(lock, std::chrono::milliseconds(ms), done))
            return false;
    }
    m_thread->wait(); // only the thread's own exit is left
    return true;
}

// ---------------------------------------------------------------------------------------------
// Requests (GUI thread)

void WzWorkerCamera::connectCamera()
{
    if (!m_thread || m_thread->isRunning() || m_manualRun.load()) {
        qInfo("connectCamera: the camera is already connected");
        return;
    }
    m_thread->wait(); // a worker that ended by itself (failed start-up) has left its loop
    {
        std::lock_guard<std::mutex> lock(m_wakeLock);
        m_workerDone = false;
    }
    m_ready.store(false);
    m_connectFailed.store(false);
    reportState(WzCameraState::Connecting);
    {
        // Set before the thread starts, so a disconnect at any moment of the start-up is seen.
        std::lock_guard<std::mutex> lock(m_listLock);
        m_phase.store(int(Phase::Connecting));
        m_running.store(true);
    }
    m_frameTimer.start();
    m_thread->start();
}

void WzWorkerCamera::connectForManualRun()
{
    if (m_thread->isRunning())
        return;
    m_manualRun.store(true);
    m_ready.store(false);
    m_connectFailed.store(false);
    reportState(WzCameraState::Connecting);
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        m_phase.store(int(Phase::Connecting));
        m_running.store(true);
    }
    m_frameTimer.start();
}

bool WzWorkerCamera::disconnectCamera()
{
    m_running.store(false);
    wakeWorker();
    return waitForWorker(kStopWaitMs);
}

void WzWorkerCamera::run()
{
    startUp();
    if (phase() != Phase::Failed) {
        while (runOnePass()) {
        }
        shutDown();
    } else {
        // Nothing to poll: the loop is not entered, and a later connect starts afresh.
        m_manualRun.store(false);
    }
    std::lock_guard<std::mutex> lock(m_wakeLock);
    m_workerDone = true;
    m_wake.notify_all();
}

WzWorkerPhase::Phase WzWorkerCamera::phase() const { return Phase(m_phase.load()); }

void WzWorkerCamera::setPhase(Phase phase)
{
    std::lock_guard<std::mutex> lock(m_listLock);
    m_phase.store(int(phase));
}

WzWorkerPhase::Phase WzWorkerCamera::requestPhase() const
{
    if (!m_running.load() || m_connectFailed.load())
        return Phase::Closed;
    const Phase p = phase();
    if (m_captureRequest.load() && p != Phase::Finishing && p != Phase::Lost && p != Phase::Failed)
        return Phase::Capturing;
    return p;
}

int WzWorkerCamera::enablePreview(bool enable)
{
    {
        // Checked and left in the mailbox under the request lock: a worker that fails or loses
        // the camera meanwhile either sees the request or makes it refused.
        std::lock_guard<std::mutex> lock(m_listLock);
        const int answer = WzWorkerPhase::answer(requestPhase(), enable ? Request::PreviewOn : Request::PreviewOff);
        if (answer != Accepted)
            return answer;
        if (enable) {
            reportState(WzCameraState::PreviewStarting);
            m_previewStopPending.store(false);
            m_previewRequest.store(true);
        } else {
            reportState(WzCameraState::PreviewStopping);
            m_previewRequest.store(false);
            m_previewStopPending.store(true);
        }
    }
    wakeWorker();
    return Accepted;
}

void WzWorkerCamera::resetPreview()
{
    m_resetRequest.store(true);
    wakeWorker();
}

int WzWorkerCamera::startCapture(const unsigned *exposureMs, int count)
{
    if (count <= 0 || !exposureMs)
        return EmptyRequest;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        const int answer = WzWorkerPhase::answer(requestPhase(), Request::Capture);
        if (answer != Accepted)
            return answer;
        m_pendingList.assign(exposureMs, exposureMs + count);
        m_abortRequest.store(false);
        m_captureRequest.store(true);
    }
    wakeWorker();
    return Accepted;
}

int WzWorkerCamera::startCapture(unsigned exposureMs) { return startCapture(&exposureMs, 1); }

void WzWorkerCamera::abortCapture()
{
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        if (!m_captureRequest.load() || WzWorkerPhase::answer(requestPhase(), Request::Abort) != Accepted
            || m_abortRequest.exchange(true))
            return;
        reportState(WzCameraState::CaptureAborting);
    }
    wakeWorker();
}

int WzWorkerCamera::exposureMs() { return m_currentExposureMs.load(); }
int WzWorkerCamera::leftExposureMs() { return m_timeLeftMs.load(); }
int WzWorkerCamera::captureIndex() { return m_captureIndex.load(); }
int WzWorkerCamera::capturedCount() { return m_capturedCount.load(); }
double WzWorkerCamera::temperature() { return m_temperature.load(); }

QString WzWorkerCamera::imageFile()
{
    std::lock_guard<std::mutex> lock(m_factsLock);
    return m_imageFile;
}

QString WzWorkerCamera::thumbFile()
{
    std::lock_guard<std::mutex> lock(m_factsLock);
    return m_thumbFile;
}

QSize WzWorkerCamera::imageSize()
{
    std::lock_guard<std::mutex> lock(m_imageLock);
    return m_previewSize;
}

int WzWorkerCamera::imageBytes()
{
    std::lock_guard<std::mutex> lock(m_imageLock);
    return m_previewSize.width() * m_previewSize.height();
}

int WzWorkerCamera::copyImage(uchar *dest, int capacity, QSize *size)
{
    std::lock_guard<std::mutex> lock(m_imageLock);
    if (size)
        *size = m_hasPicture ? m_previewSize : QSize();
    if (!m_hasPicture)
        return 0;
    const qint64 bytes = qint64(m_previewSize.width()) * m_previewSize.height();
    if (!dest || bytes > capacity || qint64(m_previewPicture.size()) < bytes)
        return 0;
    std::memcpy(dest, m_previewPicture.data(), size_t(bytes));
    return int(bytes);
}

int WzWorkerCamera::getMarkerImage(QVector<quint16> &frame, QSize *size)
{
    std::lock_guard<std::mutex> lock(m_rawLock);
    if (!m_rawAllocated) {
        qWarning("getMarkerImage, buffer nullptr");
        return MarkerNoBuffer;
    }
    if (!m_rawValid || m_rawFrame.empty()) {
        qWarning("getMarkerImage, buffer length 0");
        return MarkerEmpty;
    }
    frame = QVector<quint16>(m_rawFrame.begin(), m_rawFrame.end());
    if (size)
        *size = m_rawSize;
    setParam(WzCameraParamKeys::ImageWidth, m_rawSize.width());
    setParam(WzCameraParamKeys::ImageHeight, m_rawSize.height());
    return MarkerOk;
}

bool WzWorkerCamera::takeCapturedFrame(WzCapturedFrame &frame)
{
    std::lock_guard<std::mutex> lock(m_frameQueueLock);
    if (m_frameQueue.empty())
        return false;
    frame = std::move(m_frameQueue.front());
    m_frameQueue.pop_front();
    return true;
}

void WzWorkerCamera::handleTimerFired()
{
    if (m_previewRequest.load() && m_newFrame.exchange(false)) {
        emit previewImageUpdated();
    } else if (m_captureFinishedFlag.exchange(false)) {
        emit captureFinished();
    } else if (!m_running.load()) {
        m_frameTimer.stop(); // the worker has ended and nothing is left to hand over
    }
}

// ---------------------------------------------------------------------------------------------
// Waiting

void WzWorkerCamera::wakeWorker()
{
    std::lock_guard<std::mutex> lock(m_wakeLock);
    m_wake.notify_all();
}

void WzWorkerCamera::signalEndOfFrame()
{
    std::lock_guard<std::mutex> lock(m_wakeLock);
    m_endOfFrame = true;
    m_wake.notify_all();
}

void WzWorkerCamera::clearEndOfFrame()
{
    std::lock_guard<std::mutex> lock(m_wakeLock);
    m_endOfFrame = false;
}

bool WzWorkerCamera::sleepFor(qint64 ms, const std::function<bool()> &cancel)
{
    auto cancelled = [&] { return !m_running.load() || (cancel && cancel()); };
    std::unique_lock<std::mutex> lock(m_wakeLock);
    if (cancelled())
        return false;
    if (m_clock.isStepped()) {
        m_clock.advance(ms);
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + m_clock.realDuration(ms);
    return !m_wake.wait_until(lock, deadline, cancelled);
}

WzWorkerCamera::WaitResult WzWorkerCamera::waitEndOfFrame(qint64 ms, const std::function<bool()> &cancel)
{
    auto cancelled = [&] { return !m_running.load() || (cancel && cancel()); };
    const qint64 start = m_clock.nowMs();
    // A device that knows when its frame comes (-1: it signals the end of frame itself).
    const qint64 due = frameDueMs();
    const bool dueInWait = due >= 0 && due - start <= ms;
    std::unique_lock<std::mutex> lock(m_wakeLock);
    auto done = [&] { return m_endOfFrame || cancelled(); };

    if (m_clock.isStepped()) {
        if (!done()) {
            if (dueInWait) {
                m_clock.advance(due - start);
                m_endOfFrame = true;
            } else {
                m_clock.advance(ms);
            }
        }
    } else {
        using Steady = std::chrono::steady_clock;
        const Steady::time_point realStart = Steady::now();
        const Steady::time_point deadline = realStart + m_clock.realDuration(ms);
        const Steady::time_point dueAt =
            dueInWait ? realStart + m_clock.realDuration(std::max<qint64>(0, due - start)) : deadline;
        if (!m_wake.wait_until(lock, dueAt, done) && dueInWait)
            m_endOfFrame = true;
        else if (!done())
            m_wake.wait_until(lock, deadline, done);
    }
    if (m_endOfFrame && !cancelled()) {
        m_endOfFrame = false;
        return WaitResult::Frame;
    }
    return cancelled() ? WaitResult::Cancelled : WaitResult::Timeout;
}

// ---------------------------------------------------------------------------------------------
// The loop (worker thread, or the test thread in a manual run)

void WzWorkerCamera::startUp()
{
    sleepFor(kStartUpPauseMs);
    m_ready.store(false);
    reportState(WzCameraState::Connecting);
    if (!m_running.load())
        return;
    if (!deviceOpen()) {
        bool preview = false;
        bool capture = false;
        {
            // From here on requests are refused; those left while connecting are answered.
            std::lock_guard<std::mutex> lock(m_listLock);
            m_phase.store(int(Phase::Failed));
            m_connectFailed.store(true);
            m_running.store(false);
            preview = m_previewRequest.exchange(false) || m_previewStopPending.exchange(false);
            capture = m_captureRequest.load();
            m_resetRequest.store(false);
        }
        reportState(WzCameraState::CameraNotFound);
        if (preview)
            reportState(WzCameraState::PreviewStopped);
        if (capture)
            endRequestAborted("Capture refused: the camera could not be connected");
        return;
    }
    m_deviceOpen = true;
    m_ready.store(true);
    setPhase(Phase::Idle);
    reportState(WzCameraState::Connected);
}

bool WzWorkerCamera::runOnePass()
{
    if (m_ready.load() && m_running.load()) {
        switch (phase()) {
        case Phase::Closed:
        case Phase::Connecting:
        case Phase::Failed:
            break;
        case Phase::Lost:
            lostStep();
            break;
        case Phase::Idle:
        case Phase::Previewing:
        case Phase::StoppingPreview:
            previewStep();
            captureStep();
            idleStep();
            break;
        case Phase::Capturing:
        case Phase::Finishing:
            previewStep(); // answers a preview stop
            captureStep();
            break;
        }
    }
    sleepFor(kPassPauseMs);
    return m_running.load();
}

void WzWorkerCamera::shutDown()
{
    if (m_exposureRunning) {
        exposureAbort();
        exposureFinish();
        m_exposureRunning = false;
    }
    if (m_captureRequest.load()) {
        endRequest();
        reportState(WzCameraState::CaptureAborted);
    }
    if (m_streaming.load() && !stopStreaming())
        qWarning("The preview could not be stopped; closing the camera ends it");
    m_previewRequest.store(false);
    m_resetRequest.store(false);
    m_ready.store(false);
    setPhase(Phase::Closed);
    reportState(WzCameraState::Disconnecting);
    // No pause here: the loop only ends on a stop request, and a stop request ends every wait.
    reportState(WzCameraState::Disconnected);
    deviceClose();
    m_deviceOpen = false;
    m_streaming.store(false);
    m_manualRun.store(false);
}

int WzWorkerCamera::binningParam() const
{
    return std::clamp(param(WzCameraParamKeys::Binning, 0).toInt(), 1, 4);
}

// --- Preview

bool WzWorkerCamera::startStreaming()
{
    const int binning = binningParam();
    const int exposure = std::max(1, param(WzCameraParamKeys::ExposureMs, 1).toInt());
    const bool slow = param(WzCameraParamKeys::IsSlowPreview, false).toBool();
    m_resetRequest.store(false);
    clearEndOfFrame();
    QSize size;
    if (!previewStart(binning, exposure, slow, &size) || size.isEmpty()) {
        m_streaming.store(false);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_rawLock);
        m_rawAllocated = true;
        m_rawValid = false;
    }
    m_streamSize = size;
    m_streaming.store(true);
    m_stopFailures = 0;
    setPhase(Phase::Previewing);
    return true;
}

bool WzWorkerCamera::stopStreaming()
{
    m_newFrame.store(false);
    clearEndOfFrame();
    if (!previewStop())
        return false;
    m_streaming.store(false);
    if (phase() == Phase::Previewing || phase() == Phase::StoppingPreview)
        setPhase(Phase::Idle);
    return true;
}

bool WzWorkerCamera::stopStreamingWithRetry()
{
    if (!m_streaming.load())
        return true;
    const qint64 now = m_clock.nowMs();
    if (m_stopFailures > 0 && now < m_nextStopAttemptAt)
        return false;
    if (stopStreaming()) {
        if (m_stopFailures > 0)
            qInfo("Preview stopped after %d refused attempts", m_stopFailures);
        m_stopFailures = 0;
        return true;
    }
    ++m_stopFailures;
    if (m_stopFailures >= kStopAttemptsMax) {
        cameraLost("The camera refused to stop the preview; it is treated as lost");
        return false;
    }
    if (m_stopFailures == 1)
        qWarning("The camera refused to stop the preview; trying again");
    const qint64 delay = std::min<qint64>(kStartRetryMaxMs, kPassPauseMs << std::min(m_stopFailures, 7));
    m_nextStopAttemptAt = now + delay;
    setPhase(Phase::StoppingPreview);
    return false;
}

void WzWorkerCamera::cameraLost(const char *why)
{
    qWarning("%s", why);
    bool capture = false;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        m_phase.store(int(Phase::Lost));
        m_previewRequest.store(false);
        m_previewStopPending.store(false);
        m_resetRequest.store(false);
        capture = m_captureRequest.load();
    }
    m_restartPending = false;
    m_newFrame.store(false);
    if (capture)
        endRequestAborted(nullptr);
    setPhase(Phase::Lost); // the request's end leaves the camera lost
    m_idlePasses = 0;
    if (state() != WzCameraState::Disconnected)
        reportState(WzCameraState::Disconnected);
}

void WzWorkerCamera::lostStep()
{
    if (++m_idlePasses < kIdleTemperaturePasses)
        return;
    m_idlePasses = 0;
    if (m_deviceOpen) {
        double celsius = 0;
        if (readTemperature(&celsius) != TemperatureRead::Ok)
            return;
        m_temperature.store(celsius);
        qInfo("The camera answers again; connecting it afresh");
        // Closing ends whatever the camera still ran (a stream it would not stop).
        deviceClose();
        m_deviceOpen = false;
        m_streaming.store(false);
        m_stopFailures = 0;
    }
    if (!deviceOpen())
        return; // tried again at the next probe
    m_deviceOpen = true;
    setPhase(Phase::Idle);
    reportState(WzCameraState::Connected);
}

void WzWorkerCamera::takePreviewFrame()
{
    const quint16 *frame = previewLatestFrame();
    if (!frame)
        return;
    const qint64 n = qint64(m_streamSize.width()) * m_streamSize.height();
    {
        std::lock_guard<std::mutex> imageLock(m_imageLock);
        std::lock_guard<std::mutex> rawLock(m_rawLock);
        // The device's frame is read once, straight away: the picture is made from our copy.
        m_rawFrame.assign(frame, frame + n);
        m_rawSize = m_streamSize;
        m_rawValid = true;
        m_previewPicture.resize(size_t(n));
        WzFrameProcessing::convertPreview(m_rawFrame.data(), n, m_previewPicture.data(), m_displayTable.data());
        m_previewSize = m_streamSize;
        m_hasPicture = true;
    }
    m_newFrame.store(true);
}

void WzWorkerCamera::previewStep()
{
    if (m_previewRequest.load() && !m_streaming.load()) {
        if (!startStreaming()) {
            m_previewRequest.store(false);
            m_previewStopPending.store(false);
            reportState(WzCameraState::PreviewStopped);
            return;
        }
        reportState(WzCameraState::PreviewStarted);
    } else if (m_previewRequest.load() && m_streaming.load()) {
        if (!m_restartPending && phase() == Phase::StoppingPreview) {
            // Wanted again before the refused stop went through: the stream simply goes on.
            m_stopFailures = 0;
            setPhase(Phase::Previewing);
        }
        const WaitResult r = waitEndOfFrame(kPreviewFrameWaitMs, [this] {
            return !m_previewRequest.load() || m_captureRequest.load() || m_resetRequest.load();
        });
        if (r == WaitResult::Timeout)
            qWarning("waiting for preview data timeout");
        else if (r == WaitResult::Frame)
            takePreviewFrame();
        if (m_running.load() && m_previewRequest.load() && m_resetRequest.exchange(false))
            m_restartPending = true;
        // A stream that did not stop is never started again over the buffer it still fills.
        if (m_running.load() && m_previewRequest.load() && m_restartPending && stopStreamingWithRetry()) {
            m_restartPending = false;
            double celsius = 0;
            if (readTemperature(&celsius) == TemperatureRead::Ok)
                m_temperature.store(celsius);
            if (!startStreaming()) {
                // The stream is gone: say so rather than leave it marked as running.
                m_previewRequest.store(false);
                m_previewStopPending.store(false);
                reportState(WzCameraState::PreviewStopped);
            }
        }
    }
    if (phase() == Phase::Lost)
        return;
    if (!m_previewRequest.load() && m_streaming.load()) {
        m_restartPending = false;
        if (stopStreamingWithRetry()) {
            m_previewStopPending.store(false);
            reportState(WzCameraState::PreviewStopped);
        }
    } else if (!m_previewRequest.load() && !m_streaming.load() && m_previewStopPending.exchange(false)) {
        reportState(WzCameraState::PreviewStopped);
    }
}

// --- Capture

void WzWorkerCamera::captureStep()
{
    if (!m_captureRequest.load() || phase() == Phase::Lost)
        return;
    if (m_streaming.load()) {
        m_restartPending = false;
        // Reported once, when the capture ends a preview still wanted; a stop already asked for
        // has been reported by its request.
        if (m_previewRequest.exchange(false))
            reportState(WzCameraState::PreviewStopping);
        if (m_abortRequest.load()) {
            endRequestAborted(nullptr);
            return;
        }
        // A capture never starts while the stream runs.
        if (!stopStreamingWithRetry())
            return;
        m_previewStopPending.store(false);
        reportState(WzCameraState::PreviewStopped);
    }
    if (!m_setUp) {
        setUpRequest();
        if (!m_running.load())
            return;
    }
    if (param(WzCameraParamKeys::AutoExposure, false).toBool() && !m_aeDone && !m_abortRequest.load())
        runAutoExposure();
    if (m_abortRequest.load()) {
        qInfo("Check abort single capture in thread");
        endRequestAborted(nullptr);
        return;
    }
    if (!m_running.load())
        return;
    exposureStep();
    countdownStep();
}

void WzWorkerCamera::setUpRequest()
{
    setPhase(Phase::Capturing);
    reportState(WzCameraState::CaptureInit);
    sleepFor(kCaptureInitPauseMs, [this] { return m_abortRequest.load(); });
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        m_list = m_pendingList;
    }
    if (m_list.empty())
        m_list.push_back(1);
    // An exposure of 0 ms is taken (and recorded) as 1 ms; auto exposure never stores less either,
    // so the entries are used as they stand from here on.
    for (unsigned &e : m_list)
        e = std::max(1u, e);
    m_exposureCount.store(int(m_list.size()));
    m_captureIndex.store(0);
    m_capturedCount.store(0);
    m_currentExposureMs.store(int(m_list[0]));
    m_timeLeftMs.store(int(m_list[0]));
    // A series starts from nothing, whatever an earlier (perhaps aborted) one left.
    m_saver.reset();
    // The request's binning, fixed for all its frames: a preview asked for meanwhile sets its own.
    m_captureBinning = binningParam();
    captureSetup(param(WzCameraParamKeys::ReadoutFrequency, 0.0).toDouble());
    m_setUp = true;
    m_aeDone = false;
    m_exposureRunning = false;
    m_exposureReported = false;
    m_startFailures = 0;
    m_nextStartAttemptAt = 0;
}

WzWorkerCamera::WaitResult WzWorkerCamera::waitForFrame(const char *waitingText)
{
    WaitResult r = WaitResult::Timeout;
    for (qint64 waited = 0; waited < kFrameWaitLimitMs; waited += kFrameWaitSliceMs) {
        r = waitEndOfFrame(kFrameWaitSliceMs, [this] { return m_abortRequest.load(); });
        if (r != WaitResult::Timeout)
            break;
        qInfo("%s, %lld", waitingText, waited);
    }
    return r;
}

bool WzWorkerCamera::grabTestFrame(int binning, int exposureMs, WzAutoExposure::TestFrame *frame)
{
    clearEndOfFrame();
    QSize size;
    if (!exposureStart(binning, exposureMs, true, &size))
        return false;
    m_exposureRunning = true;
    const WaitResult r = waitForFrame("Waiting for the Eof flag");
    if (r == WaitResult::Cancelled)
        exposureAbort();
    const bool finished = exposureFinish();
    m_exposureRunning = false;
    if (!finished)
        return false;
    if (r != WaitResult::Frame) {
        qInfo("Auto exposure readout timeout");
        return false;
    }
    const quint16 *data = exposureFrame();
    if (!data || size.isEmpty())
        return false;
    frame->width = size.width();
    frame->height = size.height();
    frame->pixels.assign(data, data + qint64(size.width()) * size.height());
    return true;
}

void WzWorkerCamera::runAutoExposure()
{
    m_aeDone = true;
    reportState(WzCameraState::AutoExposure);
    const int binning = m_captureBinning;
    const qint64 measured = WzAutoExposure::measure(
        1, binning, [this](int b, int ms, WzAutoExposure::TestFrame *f) { return grabTestFrame(b, ms, f); });
    if (m_abortRequest.load() || !m_running.load())
        return; // the abort check ends the request; no result is stored
    qInfo("AE ms: %lld", measured);
    bool limited = false;
    const int exposure = WzAutoExposure::workerExposureMs(measured, &limited);
    if (limited)
        qInfo("AE ms limited to %d", exposure);
    m_list[0] = unsigned(exposure);
    m_currentExposureMs.store(exposure);
    m_timeLeftMs.store(exposure);
    reportState(WzCameraState::AutoExposureFinished);
    m_saver.reset();
    captureSetup(param(WzCameraParamKeys::ReadoutFrequency, 0.0).toDouble());
}

void WzWorkerCamera::exposureStep()
{
    if (!m_setUp || m_exposureRunning)
        return;
    const qint64 now = m_clock.nowMs();
    if (m_exposureReported && now < m_nextStartAttemptAt)
        return;
    const int index = m_captureIndex.load();
    const int exposure = int(m_list[size_t(index)]);
    if (!m_exposureReported) {
        m_exposureReported = true;
        m_countdownFrom = now;
        reportState(WzCameraState::Exposure);
    }
    clearEndOfFrame();
    if (exposureStart(m_captureBinning, exposure, false, &m_frameSize)) {
        m_exposureRunning = true;
        m_exposureStartedAt = now;
        m_startFailures = 0;
        return;
    }
    // Try again, less and less often, while the exposure's time runs down.
    ++m_startFailures;
    const qint64 delay = std::min<qint64>(kStartRetryMaxMs, kPassPauseMs << std::min(m_startFailures, 7));
    m_nextStartAttemptAt = now + delay;
    qWarning("Exposure start failed, next attempt in %lld ms", delay);
}

void WzWorkerCamera::countdownStep()
{
    if (!m_setUp || !m_exposureReported)
        return;
    const int index = m_captureIndex.load();
    const qint64 exposure = m_list[size_t(index)];
    const qint64 from = m_exposureRunning ? m_exposureStartedAt : m_countdownFrom;
    // The pause that ends this pass counts as well, as it always has.
    const qint64 left = exposure - (m_clock.nowMs() - from) - kPassPauseMs;
    if (left > 0) {
        m_timeLeftMs.store(int(left));
        return;
    }
    m_timeLeftMs.store(0);
    if (!m_exposureRunning) {
        endRequestAborted("Exposure could not be started, capture aborted");
        return;
    }
    const bool last = index + 1 >= int(m_list.size());
    reportState(WzCameraState::Image);

    const WaitResult r = waitForFrame("Waiting for the Eof flage");
    if (r == WaitResult::Cancelled) {
        if (m_abortRequest.load())
            qInfo("Check abort single capture in thread");
        endRequestAborted(m_abortRequest.load() ? nullptr : "Capture ended by disconnect");
        return;
    }
    if (r != WaitResult::Frame) {
        // Nothing to save: a frame that never came is not processed as if it were real.
        endRequestAborted("No frame arrived within 20000 ms, capture aborted");
        return;
    }
    if (last) {
        // From here an abort is too late: the frame is saved and the request finishes. An abort
        // that came in before this point still ends it, and the frame is not kept.
        bool aborted = false;
        {
            std::lock_guard<std::mutex> lock(m_listLock);
            aborted = m_abortRequest.load();
            if (!aborted)
                m_phase.store(int(Phase::Finishing));
        }
        if (aborted) {
            qInfo("Check abort single capture in thread");
            endRequestAborted(nullptr);
            return;
        }
    }
    qInfo("Exposure finished");
    exposureFinish(); // a failure is only logged
    m_exposureRunning = false;
    finishFrame(last);
}

void WzWorkerCamera::finishFrame(bool last)
{
    const int index = m_captureIndex.load();
    const quint16 *data = exposureFrame();
    auto frame = std::make_unique<ImageBuffer>();
    if (!data || m_frameSize.isEmpty()
        || !frame->allocate(uint32_t(m_frameSize.width()), uint32_t(m_frameSize.height()), 16)) {
        endRequestAborted("The captured frame could not be taken over, capture aborted");
        return;
    }
    std::memcpy(frame->data16, data, size_t(m_frameSize.width()) * size_t(m_frameSize.height()) * 2);
    frame->exposureMs = m_list[size_t(index)];

    WzCapturedFrame facts;
    if (!imageCaptured(*frame, facts)) {
        endRequestAborted("The captured frame could not be saved, capture aborted");
        return;
    }
    m_capturedCount.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(m_frameQueueLock);
        m_frameQueue.push_back(facts);
    }
    if (last) {
        endRequest();
        m_captureFinishedFlag.store(true);
    }
    reportState(WzCameraState::CaptureFinished);
    sleepFor(kAfterFramePauseMs);
    if (!last && m_setUp) {
        const int next = index + 1;
        m_captureIndex.store(next);
        m_currentExposureMs.store(int(m_list[size_t(next)]));
        m_timeLeftMs.store(int(m_list[size_t(next)]));
        m_exposureReported = false;
        m_startFailures = 0;
        m_nextStartAttemptAt = 0;
    }
}

void WzWorkerCamera::endRequest()
{
    m_setUp = false;
    m_aeDone = false;
    m_exposureReported = false;
    std::lock_guard<std::mutex> lock(m_listLock);
    m_abortRequest.store(false);
    m_captureRequest.store(false);
    const Phase p = phase();
    if (p == Phase::Capturing || p == Phase::Finishing)
        m_phase.store(int(m_streaming.load() ? Phase::Previewing : Phase::Idle));
}

void WzWorkerCamera::endRequestAborted(const char *why)
{
    if (why)
        qWarning("%s", why);
    if (m_exposureRunning) {
        exposureAbort();
        exposureFinish();
        m_exposureRunning = false;
    }
    endRequest();
    reportState(WzCameraState::CaptureAborted);
}

void WzWorkerCamera::idleStep()
{
    if (m_previewRequest.load() || m_captureRequest.load() || m_streaming.load()) {
        m_idlePasses = 0;
        return;
    }
    if (++m_idlePasses < kIdleTemperaturePasses)
        return;
    m_idlePasses = 0;
    double celsius = 0;
    switch (readTemperature(&celsius)) {
    case TemperatureRead::Ok:
        m_temperature.store(celsius);
        break;
    case TemperatureRead::CameraLost:
        cameraLost("The camera does not answer");
        break;
    case TemperatureRead::Failed:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Frame processing and saving (worker thread; the frame is the worker's own copy)

bool WzWorkerCamera::imageCaptured(ImageBuffer &frame, WzCapturedFrame &facts)
{
    namespace K = WzCameraParamKeys;
    const QDateTime now = QDateTime::currentDateTime();
    setParam(K::CaptureDateTime, now);
    setParam(K::ImageWidth, int(frame.width));
    setParam(K::ImageHeight, int(frame.height));

    WzFrameSaver::Settings settings;
    settings.accumulate = param(K::GrayAccumulate, false).toBool();
    settings.accumulateAddExposure = param(K::GrayAccumulateAddExposure, false).toBool();
    settings.accumulateList = param(K::GrayAccumulateList, false).toBool();
    settings.accumulateCount = param(K::GrayAccumulateCount, 0).toInt();
    settings.removeFluorCircle = param(K::RemoveFluorCircle, false).toBool();
    settings.storageWhite = param(K::StorageWhite, false).toBool();
    settings.thumbNegative = param(K::IsThumbNegative, true).toBool();
    settings.sampleName = param(K::SampleName).toString();

    WzFrameSaver::Request request;
    request.index = m_captureIndex.load();
    request.count = m_exposureCount.load();
    request.time = now;
    {
        std::lock_guard<std::mutex> lock(m_rawLock);
        if (m_rawValid && !m_rawFrame.empty()) {
            request.hasMarker = true;
            WzFrameProcessing::minMax(m_rawFrame.data(), qint64(m_rawFrame.size()), &request.markerLow,
                                      &request.markerHigh);
        }
    }
    const QString dir = imageDir(now.date());
    const auto nameFor = [&](int exposureMs) { return imageFileName(dir, now, exposureMs); };
    if (!m_saver.save(frame, settings, request, nameFor, facts))
        return false;
    if (facts.hasMarkerGray) {
        setParam(K::MarkerMinGray, facts.markerMinGray);
        setParam(K::MarkerMaxGray, facts.markerMaxGray);
    }
    std::lock_guard<std::mutex> lock(m_factsLock);
    m_imageFile = facts.imageFile;
    m_thumbFile = facts.thumbFile;
    return true;
}
