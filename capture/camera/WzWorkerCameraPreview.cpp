// The preview side of the camera worker: starting and stopping the stream (a refused stop again
// with a back-off, and at last as a lost camera), taking its frames, restarting it with fresh
// settings, and a lost camera's probe and reconnection. Worker thread only (or the test thread of
// a manual run); see WzWorkerCamera.h.
#include "WzLogCamera.h"
#include "WzWorkerCamera.h"

#include "WzCameraParamKeys.h"

#include <QDebug>

#include <algorithm>

namespace {
constexpr qint64 kPreviewFrameWaitMs = 5000;
constexpr int kStopAttemptsMax = 8;
} // namespace

using WzWorkerPhase::Phase;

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
    m_preview.streamStarted();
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
            qCInfo(wzLogCamera, "Preview stopped after %d refused attempts", m_stopFailures);
        m_stopFailures = 0;
        return true;
    }
    ++m_stopFailures;
    if (m_stopFailures >= kStopAttemptsMax) {
        cameraLost("The camera refused to stop the preview; it is treated as lost");
        return false;
    }
    if (m_stopFailures == 1)
        qCWarning(wzLogCamera, "The camera refused to stop the preview; trying again");
    const qint64 delay = retryDelayMs(m_stopFailures);
    m_nextStopAttemptAt = now + delay;
    setPhase(Phase::StoppingPreview);
    return false;
}

void WzWorkerCamera::cameraLost(const char *why)
{
    qCWarning(wzLogCamera, "%s", why);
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
        qCInfo(wzLogCamera, "The camera answers again; connecting it afresh");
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
    m_preview.take(frame, m_streamSize);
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
        if (r == WaitResult::Timeout) {
            qCWarning(wzLogCamera, "waiting for preview data timeout");
            // The idle temperature check never runs while streaming: a stream that stops
            // delivering is asked here whether its camera still answers.
            double celsius = 0;
            if (readTemperature(&celsius) == TemperatureRead::CameraLost) {
                cameraLost("The camera does not answer");
                return;
            }
        } else if (r == WaitResult::Frame)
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
