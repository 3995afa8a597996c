/*
 * Runs the device-independent worker loop. GUI-thread requests such as connectCamera,
 * enablePreview and startCapture check the phase under m_listLock, leave their request in atomic
 * flags and wake the worker. run(), on the worker thread or on a test's thread in a manual run,
 * opens the device, repeats runOnePass until m_running is cleared, then shuts down. Each pass
 * dispatches on the phase to the preview, capture, idle and lost steps, which reach the device
 * through overridden hooks such as deviceOpen and readTemperature. A 10 ms GUI timer turns new
 * preview frames and finished captures into signals, and captured frames queue under their own
 * lock for takeCapturedFrame.
 */
#include "WzWorkerCamera.h"

#include "WzCameraParamKeys.h"
#include "WzCameraThread.h"
#include "WzFrameProcessing.h"
#include "WzLogCamera.h"

#include "ImageBuffer.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {
constexpr qint64 kStartUpPauseMs = 1000;
constexpr unsigned long kStopWaitMs = 5000;
} // namespace

using WzWorkerPhase::Phase;
using WzWorkerPhase::Request;

WzWorkerCamera::WzWorkerCamera(QObject *parent) : WzAbstractCamera(parent)
{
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
    qCWarning(wzLogCamera, "Camera thread did not end within %lld ms; leaving it behind", limit);
    // Destroying a running thread object ends the process: leave it to the process's end.
    if (m_thread) {
        // Unparenting keeps this camera's destruction from deleting the thread; with m_thread
        // null, later waits return at once and connectCamera refuses.
        m_thread->setParent(nullptr);
        m_thread = nullptr;
    }
    return false;
}

bool WzWorkerCamera::waitForWorker(qint64 ms)
{
    // A manual run has no thread to join, and without a thread there is nothing to wait for.
    if (!m_thread || m_manualRun.load())
        return true;
    if (!m_thread->isRunning() && !m_thread->isFinished())
        return true; // never started
    // The done flag is set at the end of run(), after shutDown, so the bounded wait covers the
    // loop and the close; the join below only waits out the thread's exit.
    if (!m_waits.waitWorkerDone(ms))
        return false;
    m_thread->wait(); // only the thread's own exit is left
    return true;
}

// ---------------------------------------------------------------------------------------------
// Requests (GUI thread)

void WzWorkerCamera::connectCamera()
{
    if (!m_thread || m_thread->isRunning() || m_manualRun.load()) {
        qCInfo(wzLogCamera, "connectCamera: the camera is already connected");
        return;
    }
    m_thread->wait(); // a worker that ended by itself (failed start-up) has left its loop
    // Flags left by a previous session are cleared first, so a failed start-up's m_connectFailed
    // no longer makes requestPhase answer Closed.
    m_waits.setWorkerDone(false);
    m_ready.store(false);
    m_connectFailed.store(false);
    reportState(WzCameraState::Connecting);
    {
        // Set before the thread starts, so a disconnect at any moment of the start-up is seen.
        std::lock_guard<std::mutex> lock(m_listLock);
        m_phase.store(int(Phase::Connecting));
        m_running.store(true);
    }
    // The timer starts before the worker, so no handover is missed; it stops itself once m_running
    // is false and nothing is pending.
    m_frameTimer.start();
    m_thread->start();
}

void WzWorkerCamera::connectForManualRun()
{
    // No thread is started: the loop runs on the test's thread, and waitForWorker returns at once
    // while m_manualRun is set.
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
    // Clearing m_running ends the loop after its current pass and cuts short every sleep through
    // the cancel predicate; false when the worker has not finished within 5000 ms.
    m_running.store(false);
    wakeWorker();
    return waitForWorker(kStopWaitMs);
}

void WzWorkerCamera::run()
{
    startUp();
    // Only a failed open skips the loop; a start-up cut short by a stop request leaves the phase
    // at Connecting and still goes through one pass and shutDown.
    if (phase() != Phase::Failed) {
        while (runOnePass()) {
        }
        shutDown();
    } else {
        // Nothing to poll: the loop is not entered, and a later connect starts afresh.
        m_manualRun.store(false);
    }
    // Set last, so a waiter returns only once the device is closed and every state is reported.
    m_waits.setWorkerDone(true);
}

WzWorkerPhase::Phase WzWorkerCamera::phase() const { return Phase(m_phase.load()); }

void WzWorkerCamera::setPhase(Phase phase)
{
    // Stored under m_listLock, so a request's phase check and its mailbox write, made under the
    // same lock, never straddle a phase change.
    std::lock_guard<std::mutex> lock(m_listLock);
    m_phase.store(int(phase));
}

WzWorkerPhase::Phase WzWorkerCamera::requestPhase() const
{
    // A stopped or failed worker counts as Closed; a capture request reports Capturing before the
    // worker has picked it up, unless the worker is finishing, lost or failed.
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
        // WzWorkerPhase::answer decides from the phase; any answer other than Accepted is returned
        // as it stands and no flag is touched.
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
    // Taken without the request lock or a phase check; the flag is simply left for the worker, and
    // a failed start-up clears it.
    m_resetRequest.store(true);
    wakeWorker();
}

int WzWorkerCamera::startCapture(const unsigned *exposureMs, int count)
{
    // A null list or a count of 0 or less is refused before the phase is checked.
    if (count <= 0 || !exposureMs)
        return EmptyRequest;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        const int answer = WzWorkerPhase::answer(requestPhase(), Request::Capture);
        if (answer != Accepted)
            return answer;
        // The list is copied, so the caller's array need not outlive the call; an abort left from
        // an earlier capture is cleared.
        m_pendingList.assign(exposureMs, exposureMs + count);
        m_abortRequest.store(false);
        m_captureRequest.store(true);
    }
    wakeWorker();
    return Accepted;
}

// The parameter only lives for this call, which the copy in the list overload allows.
int WzWorkerCamera::startCapture(unsigned exposureMs) { return startCapture(&exposureMs, 1); }

void WzWorkerCamera::abortCapture()
{
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        // Ignored without a capture request, when the phase refuses an abort, or when an abort is
        // already pending: exchange sets the flag and returns its old value, so CaptureAborting is
        // reported once per capture.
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

QSize WzWorkerCamera::imageSize() { return m_preview.pictureSize(); }

int WzWorkerCamera::imageBytes()
{
    const QSize size = m_preview.pictureSize();
    // Width times height, e.g. 672 x 550 gives 369600.
    return size.width() * size.height();
}

int WzWorkerCamera::copyImage(uchar *dest, int capacity, QSize *size) { return m_preview.copyPicture(dest, capacity, size); }

int WzWorkerCamera::getMarkerImage(QVector<quint16> &frame, QSize *size)
{
    QSize rawSize;
    switch (m_preview.copyRaw(frame, &rawSize)) {
    case WzPreviewFrames::Marker::NoBuffer:
        qCWarning(wzLogCamera, "getMarkerImage, buffer nullptr");
        return MarkerNoBuffer;
    case WzPreviewFrames::Marker::Empty:
        qCWarning(wzLogCamera, "getMarkerImage, buffer length 0");
        return MarkerEmpty;
    case WzPreviewFrames::Marker::Ok:
        break;
    }
    // size may be null; the raw size is also stored in the ImageWidth and ImageHeight parameters.
    if (size)
        *size = rawSize;
    setParam(WzCameraParamKeys::ImageWidth, rawSize.width());
    setParam(WzCameraParamKeys::ImageHeight, rawSize.height());
    return MarkerOk;
}

bool WzWorkerCamera::takeCapturedFrame(WzCapturedFrame &frame)
{
    std::lock_guard<std::mutex> lock(m_frameQueueLock);
    // Frames are handed out oldest first; false when none is waiting.
    if (m_frameQueue.empty())
        return false;
    frame = std::move(m_frameQueue.front());
    m_frameQueue.pop_front();
    return true;
}

void WzWorkerCamera::handleTimerFired()
{
    // At most one signal per tick, preview first: while new preview frames keep arriving, a
    // finished capture waits for a tick without one. Each exchange clears its flag as it is
    // signalled.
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

void WzWorkerCamera::wakeWorker() { m_waits.wake(); }
void WzWorkerCamera::signalEndOfFrame() { m_waits.signalEndOfFrame(); }
void WzWorkerCamera::clearEndOfFrame() { m_waits.clearEndOfFrame(); }

bool WzWorkerCamera::sleepFor(qint64 ms, const std::function<bool()> &cancel)
{
    // Every sleep also ends once m_running is cleared, so a stop request cuts short any pause; the
    // caller's cancel is checked alongside.
    return m_waits.sleepFor(ms, [&] { return !m_running.load() || (cancel && cancel()); });
}

WzWorkerCamera::WaitResult WzWorkerCamera::waitEndOfFrame(qint64 ms, const std::function<bool()> &cancel)
{
    // frameDueMs is passed as a callback, so the wait can read the device's due time again while
    // it waits.
    return m_waits.waitEndOfFrame(
        ms, [this] { return frameDueMs(); }, [&] { return !m_running.load() || (cancel && cancel()); });
}

// ---------------------------------------------------------------------------------------------
// The loop (worker thread, or the test thread in a manual run)

void WzWorkerCamera::startUp()
{
    // A disconnect can cut the start-up pause short; the check below then returns before the
    // device is touched.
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
            // The exchanges clear the preview request and the pending stop under the lock, so each
            // is answered here once, with PreviewStopped.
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
    // A first reading at once: a preview started right after connecting keeps the idle readings from
    // running, and the page would show 0 °C for as long as it streams.
    double celsius = 0;
    // A failed or lost reading is ignored here; the idle readings deal with a camera that stops
    // answering.
    if (readTemperature(&celsius) == TemperatureRead::Ok)
        m_temperature.store(celsius);
    m_ready.store(true);
    setPhase(Phase::Idle);
    reportState(WzCameraState::Connected);
}

bool WzWorkerCamera::runOnePass()
{
    // Until startUp has succeeded m_ready is false, and a pass only pauses.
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
    // The pause runs even after an empty pass; it ends early on a stop request.
    sleepFor(kPassPauseMs);
    return m_running.load();
}

void WzWorkerCamera::shutDown()
{
    // A running exposure is aborted and then finished, so the device is out of the exposure before
    // the preview stops and the device closes.
    if (m_exposureRunning) {
        exposureAbort();
        exposureFinish();
        m_exposureRunning = false;
    }
    // A capture still requested at shutdown is ended and reported aborted.
    if (m_captureRequest.load()) {
        endRequest();
        reportState(WzCameraState::CaptureAborted);
    }
    if (m_streaming.load() && !stopStreaming())
        qCWarning(wzLogCamera, "The preview could not be stopped; closing the camera ends it");
    m_previewRequest.store(false);
    m_resetRequest.store(false);
    m_ready.store(false);
    // The phase goes to Closed and Disconnected is reported before deviceClose runs.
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
    // A missing or 0 parameter becomes 1 and anything above 4 becomes 4, e.g. 6 gives 4.
    return std::clamp(param(WzCameraParamKeys::Binning, 0).toInt(), 1, 4);
}

void WzWorkerCamera::idleStep()
{
    // Any request or stream resets the count, so the temperature is read only after
    // kIdleTemperaturePasses passes in a row with nothing to do.
    if (m_previewRequest.load() || m_captureRequest.load() || m_streaming.load()) {
        m_idlePasses = 0;
        return;
    }
    if (++m_idlePasses < kIdleTemperaturePasses)
        return;
    m_idlePasses = 0;
    double celsius = 0;
    // A failed read keeps the last temperature; only a camera that does not answer moves the
    // worker to the lost path.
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
