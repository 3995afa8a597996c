/*
 * Implements the scripted device under the worker loop. Every device step first goes through
 * stepFails, which runs the step hook, counts the call and applies the failure script. Frames are
 * then rendered into worker-side buffers by the frame source or the default gradient. Preview and
 * exposure starts record a due time on the camera clock, which frameDueMs hands to the worker's
 * wait; Never and Manual arrivals store -1 instead. Script fields are copied out under
 * m_scriptLock before hooks or sources run, so a hook may call the setters without blocking on the
 * same lock.
 */
#include "WzTestCamera.h"

#include "WzLogCamera.h"

#include <QDebug>

#include <algorithm>

WzTestCamera::WzTestCamera(QObject *parent) : WzWorkerCamera(parent) {}

WzTestCamera::~WzTestCamera() { stopWorker(); }

void WzTestCamera::setSensorSize(const QSize &size)
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    m_sensor = size;
}

QSize WzTestCamera::sensorSize() const
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    return m_sensor;
}

void WzTestCamera::failStep(Step step, int times)
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    m_failures[step] = times;
}

void WzTestCamera::setCameraLost(bool lost)
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    m_lost = lost;
}

void WzTestCamera::setSensorTemperature(double celsius)
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    m_celsius = celsius;
}

void WzTestCamera::setArrival(Arrival arrival, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    m_arrival = arrival;
    // Negative delays become 0, so an OnTime frame is never due before its exposure ends.
    m_delayMs = std::max(0, delayMs);
}

void WzTestCamera::setPreviewArrival(Arrival arrival)
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    m_previewArrival = arrival;
}

void WzTestCamera::setFrameSource(FrameSource source)
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    m_source = std::move(source);
}

void WzTestCamera::setWaitHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    m_waitHook = std::move(hook);
}

void WzTestCamera::setStartHook(std::function<void(bool testFrame)> hook)
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    m_startHook = std::move(hook);
}

void WzTestCamera::setStepHook(std::function<void(Step step)> hook)
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    m_stepHook = std::move(hook);
}

int WzTestCamera::calls(Step step) const
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    const auto it = m_calls.find(step);
    return it == m_calls.end() ? 0 : it->second;
}

QList<int> WzTestCamera::startedExposures() const
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    return m_started;
}

QList<int> WzTestCamera::startedBinnings() const
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    return m_startedBinnings;
}

bool WzTestCamera::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_scriptLock);
    return m_open;
}

void WzTestCamera::defaultFrame(const FrameRequest &request, quint16 *pixels)
{
    const int w = request.size.width();
    const int h = request.size.height();
    // Example: 10 ms at binning 2 gives a level of 20 x 10 x 4 = 800, so pixel (3, 5) holds 100 +
    // 800 + 8 = 908.
    const double level = 20.0 * request.exposureMs * request.binning * request.binning;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double v = 100.0 + level + (x + y) % 16;
            // The clip is done in double before the cast, so a long exposure saturates at 65535
            // rather than overflowing the 16-bit pixel.
            pixels[size_t(y) * w + x] = quint16(std::min(65535.0, v));
        }
}

bool WzTestCamera::stepFails(Step step)
{
    // The hook is copied and then called without the lock, so it may change the script itself; the
    // call is counted and the failure read only after it returns.
    std::function<void(Step)> hook;
    {
        std::lock_guard<std::mutex> lock(m_scriptLock);
        hook = m_stepHook;
    }
    if (hook)
        hook(step);
    std::lock_guard<std::mutex> lock(m_scriptLock);
    ++m_calls[step];
    // operator[] creates a 0 entry for an unscripted step, which never fails. A count of -1 stays
    // negative and fails every call; a positive count drops by one per failure, e.g. 2 fails two
    // calls and then lets the rest through.
    int &left = m_failures[step];
    if (left == 0)
        return false;
    if (left > 0)
        --left;
    return true;
}

void WzTestCamera::render(const FrameRequest &request, std::vector<quint16> &into)
{
    // The buffer is resized and zeroed for every frame, so a source that writes only part of it
    // leaves zeros elsewhere.
    into.assign(size_t(request.size.width()) * size_t(request.size.height()), 0);
    FrameSource source;
    {
        std::lock_guard<std::mutex> lock(m_scriptLock);
        source = m_source;
    }
    if (source)
        source(request, into.data());
    else
        defaultFrame(request, into.data());
}

bool WzTestCamera::deviceOpen()
{
    if (stepFails(Step::Open)) {
        qCWarning(wzLogCamera, "No cameras found in the system");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_scriptLock);
    m_open = true;
    return true;
}

void WzTestCamera::deviceClose()
{
    // Worker-side fields are changed without the lock; only m_open, which tests read, is guarded.
    m_previewRunning = false;
    m_exposurePending = false;
    std::lock_guard<std::mutex> lock(m_scriptLock);
    m_open = false;
}

bool WzTestCamera::previewStart(int binning, int exposureMs, bool, QSize *frameSize)
{
    if (stepFails(Step::PreviewStart))
        return false;
    const QSize sensor = sensorSize();
    m_previewBinning = binning;
    m_previewExposure = exposureMs;
    // Integer division: a 672 x 550 sensor at binning 4 gives a 168 x 137 frame.
    m_previewSize = QSize(sensor.width() / binning, sensor.height() / binning);
    m_previewRunning = true;
    Arrival arrival;
    {
        std::lock_guard<std::mutex> lock(m_scriptLock);
        arrival = m_previewArrival;
    }
    // Only an OnTime preview schedules a frame, one exposure from now.
    m_previewNextDue = arrival == Arrival::OnTime ? clock().nowMs() + exposureMs : -1;
    *frameSize = m_previewSize;
    return true;
}

bool WzTestCamera::previewStop()
{
    if (stepFails(Step::PreviewStop))
        return false;
    m_previewRunning = false;
    m_previewNextDue = -1;
    return true;
}

const quint16 *WzTestCamera::previewLatestFrame()
{
    if (!m_previewRunning || stepFails(Step::PreviewFrame))
        return nullptr;
    FrameRequest request;
    request.binning = m_previewBinning;
    request.exposureMs = m_previewExposure;
    request.preview = true;
    request.size = m_previewSize;
    // The counter is shared with exposures, so a frame source sees one sequence across preview and
    // captured frames.
    request.sequence = m_sequence++;
    render(request, m_previewFrame);
    if (m_previewNextDue >= 0)
        m_previewNextDue = std::max(m_previewNextDue + m_previewExposure, clock().nowMs());
    return m_previewFrame.data();
}

bool WzTestCamera::captureSetup(double) { return !stepFails(Step::CaptureSetup); }

bool WzTestCamera::exposureStart(int binning, int exposureMs, bool testFrame, QSize *frameSize)
{
    if (stepFails(Step::ExposureStart))
        return false;
    const QSize sensor = sensorSize();
    // Reset to defaults, so preview stays false and nothing from the previous exposure carries
    // over.
    m_exposure = FrameRequest();
    m_exposure.binning = binning;
    m_exposure.exposureMs = exposureMs;
    m_exposure.testFrame = testFrame;
    m_exposure.size = QSize(sensor.width() / binning, sensor.height() / binning);
    m_exposure.sequence = m_sequence++;
    m_exposurePending = true;
    // The previous captured frame stops being readable until exposureFinish renders the new one.
    m_captureValid = false;
    Arrival arrival;
    int delay;
    {
        std::lock_guard<std::mutex> lock(m_scriptLock);
        arrival = m_arrival;
        delay = m_delayMs;
        m_started.append(exposureMs);
        m_startedBinnings.append(binning);
    }
    // Example: 100 ms with a 50 ms delay, started at clock 1000, is due at 1150.
    m_exposureDue = arrival == Arrival::OnTime ? clock().nowMs() + exposureMs + delay : -1;
    *frameSize = m_exposure.size;
    std::function<void(bool)> hook;
    {
        std::lock_guard<std::mutex> lock(m_scriptLock);
        hook = m_startHook;
    }
    if (hook)
        hook(testFrame);
    return true;
}

bool WzTestCamera::exposureAbort()
{
    if (stepFails(Step::ExposureAbort))
        return false;
    m_exposurePending = false;
    m_exposureDue = -1;
    return true;
}

bool WzTestCamera::exposureFinish()
{
    if (stepFails(Step::ExposureFinish))
        return false;
    // Rendering happens only here and only for a pending exposure, so a finish after an abort
    // succeeds but exposureFrame then returns nullptr.
    if (m_exposurePending) {
        render(m_exposure, m_captureFrame);
        m_captureValid = true;
    }
    m_exposurePending = false;
    m_exposureDue = -1;
    return true;
}

const quint16 *WzTestCamera::exposureFrame() { return m_captureValid ? m_captureFrame.data() : nullptr; }

WzWorkerCamera::TemperatureRead WzTestCamera::readTemperature(double *celsius)
{
    if (stepFails(Step::Temperature))
        return TemperatureRead::Failed;
    std::lock_guard<std::mutex> lock(m_scriptLock);
    // A lost camera is reported only once the step has passed the failure script, and *celsius is
    // then left untouched.
    if (m_lost)
        return TemperatureRead::CameraLost;
    *celsius = m_celsius;
    return TemperatureRead::Ok;
}

qint64 WzTestCamera::frameDueMs()
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(m_scriptLock);
        hook = m_waitHook;
    }
    if (hook)
        hook();
    // A pending exposure takes precedence over a running preview when both are set.
    if (m_exposurePending)
        return m_exposureDue;
    if (m_previewRunning)
        return m_previewNextDue;
    return -1;
}
