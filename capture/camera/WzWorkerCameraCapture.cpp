// The capture side of the camera worker: taking up a request, auto exposure, the exposures of a
// series with their countdown, each frame's hand-over to the frame saver, and the request's end.
// Worker thread only (or the test thread of a manual run); see WzWorkerCamera.h.
#include "WzLogCamera.h"
#include "WzWorkerCamera.h"

#include "WzCameraParamKeys.h"

#include "ImageBuffer.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
constexpr qint64 kCaptureInitPauseMs = 500;
constexpr qint64 kAfterFramePauseMs = 200;
constexpr qint64 kFrameWaitSliceMs = 500;
constexpr qint64 kFrameWaitLimitMs = 20000;
} // namespace

using WzWorkerPhase::Phase;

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
        qCInfo(wzLogCamera, "Check abort single capture in thread");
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
        qCInfo(wzLogCamera, "%s, %lld", waitingText, waited);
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
        qCInfo(wzLogCamera, "Auto exposure readout timeout");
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
    qCInfo(wzLogCamera, "AE ms: %lld", measured);
    bool limited = false;
    const int exposure = WzAutoExposure::workerExposureMs(measured, &limited);
    if (limited)
        qCInfo(wzLogCamera, "AE ms limited to %d", exposure);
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
    const qint64 delay = retryDelayMs(m_startFailures);
    m_nextStartAttemptAt = now + delay;
    qCWarning(wzLogCamera, "Exposure start failed, next attempt in %lld ms", delay);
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
            qCInfo(wzLogCamera, "Check abort single capture in thread");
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
            qCInfo(wzLogCamera, "Check abort single capture in thread");
            endRequestAborted(nullptr);
            return;
        }
    }
    qCInfo(wzLogCamera, "Exposure finished");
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
        qCWarning(wzLogCamera, "%s", why);
    if (m_exposureRunning) {
        exposureAbort();
        exposureFinish();
        m_exposureRunning = false;
    }
    endRequest();
    reportState(WzCameraState::CaptureAborted);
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
    request.hasMarker = m_preview.rawRange(&request.markerLow, &request.markerHigh);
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
