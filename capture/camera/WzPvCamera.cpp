/*
 * Drives the camera SDK for the worker hooks of WzWorkerCamera. deviceOpen() initializes the SDK,
 * counts cameras and runs configure(). deviceClose() and shutDownSdk() undo that, guarded by
 * m_cameraOpen and m_sdkUp so each step is undone once. Preview runs continuous acquisition into
 * m_circular, and a capture runs a single-frame sequence into m_captureBuffer; both pick their
 * readout from the speed table filled at start-up. reportError keeps the SDK's last error code,
 * which readTemperature uses to tell a lost camera from a failed read.
 */
#include "WzPvCamera.h"

#include "WzCameraParamKeys.h"
#include "WzLogCamera.h"
#include "camera_sdk.h"

#include <QDebug>

#include <algorithm>
#include <new>

namespace {
constexpr int16_t kTemperatureSetPoint = -3000; // hundredths of a degree: -30.00 C
constexpr uint32_t kCircularFrames = 5;         // frames declared to the SDK
// Ten frames' bytes are allocated, while the size declared to the SDK covers five.
constexpr uint32_t kCircularAllocatedFrames = 10;

// A region over the whole sensor with the same binning on both axes; the end coordinates are
// inclusive, and readSensorSize guarantees at least 4 pixels, so width - 1 does not wrap.
pl_region fullSensor(uint16_t width, uint16_t height, int binning)
{
    pl_region r;
    r.serialStart = 0;
    r.serialEnd = uint16_t(width - 1);
    r.serialBin = uint16_t(binning);
    r.parallelStart = 0;
    r.parallelEnd = uint16_t(height - 1);
    r.parallelBin = uint16_t(binning);
    return r;
}
} // namespace

WzPvCamera::WzPvCamera(QObject *parent) : WzWorkerCamera(parent)
{
    setParam(WzCameraParamKeys::ExposureMs, 10);
    setParam(WzCameraParamKeys::Binning, 4);
}

WzPvCamera::~WzPvCamera()
{
    // The worker calls into this object and the SDK writes into its buffers: end both first.
    stopWorker();
}

double WzPvCamera::temperatureFromRaw(int raw)
{
    // raw / 100 is integer division: -2550 gives -25, times 1.3 is -32.5, clamped to -30; 2599
    // gives 25.
    double t = raw / 100; // whole degrees, truncated toward zero
    if (t < 0)
        t *= 1.3;
    return std::max(t, -30.0);
}

QVector<WzSpeedEntry> WzPvCamera::speedTable() const
{
    std::lock_guard<std::mutex> lock(m_identityLock);
    return m_speedTable;
}

QSize WzPvCamera::sensorSize() const
{
    std::lock_guard<std::mutex> lock(m_identityLock);
    return QSize(m_sensorWidth, m_sensorHeight);
}

// Runs on the SDK's thread; context is the this pointer that configure() registered.
void WzPvCamera::endOfFrameNotification(void *context) { static_cast<WzPvCamera *>(context)->signalEndOfFrame(); }

void WzPvCamera::reportError(const char *step)
{
    const int16_t code = pl_error_code();
    char message[PL_ERROR_MSG_LEN] = {0};
    // If the text cannot be fetched the message stays empty; the last byte is forced to zero so
    // the log never reads past the buffer.
    if (!pl_error_message(code, message))
        message[0] = 0;
    message[PL_ERROR_MSG_LEN - 1] = 0;
    m_lastErrorCode = code;
    qCWarning(wzLogCamera, "%s, Error code: %d, Error message: %s", step, int(code), message);
}

QSize WzPvCamera::frameSizeAt(int binning) const
{
    // Integer division drops the remainder: 1340 columns at binning 3 give 446.
    return QSize(m_sensorWidth / binning, m_sensorHeight / binning);
}

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down

bool WzPvCamera::deviceOpen()
{
    // Cleared so a code from an earlier session cannot be taken for this one's.
    m_lastErrorCode = 0;
    if (!pl_pvcam_init()) {
        reportError("pl_pvcam_init() error");
        // m_sdkUp is not yet set, so shutDownSdk returns at once: a failed init leaves nothing to
        // uninitialize.
        shutDownSdk();
        return false;
    }
    m_sdkUp = true;
    qCInfo(wzLogCamera, "PVCAM initialized");
    if (!pl_cam_get_total(&m_cameraCount)) {
        reportError("pl_cam_get_total() error");
        shutDownSdk();
        return false;
    }
    // Zero cameras also shuts the SDK down, so a later deviceOpen starts from an uninitialized
    // SDK.
    if (m_cameraCount <= 0) {
        qCWarning(wzLogCamera, "No cameras found in the system");
        shutDownSdk();
        return false;
    }
    qCInfo(wzLogCamera, "Number of cameras found: %d", int(m_cameraCount));

    if (!configure()) {
        // A half-configured camera would serve requests with an empty speed table and a 0 x 0
        // sensor: release it and serve nothing.
        deviceClose();
        return false;
    }
    // Sent after configure() because it needs the opened camera's handle.
    putParam(PARAM_TEMP_SETPOINT, "PARAM_TEMP_SETPOINT", kTemperatureSetPoint); // only logged
    return true;
}

void WzPvCamera::shutDownSdk()
{
    if (!m_sdkUp)
        return;
    if (pl_pvcam_uninit()) {
        qCInfo(wzLogCamera, "PVCAM uninitializated");
    } else {
        reportError("pl_pvcam_uninit() error");
    }
    m_sdkUp = false;
    // Also clears m_cameraOpen, so a later deviceClose does not call pl_cam_close once the SDK is
    // down.
    m_cameraOpen = false;
}

void WzPvCamera::deviceClose()
{
    // The camera is closed before the SDK is shut down; m_cameraOpen is cleared even when the
    // close fails.
    if (m_cameraOpen) {
        if (pl_cam_close(m_handle))
            qCInfo(wzLogCamera, "Camera closed");
        else
            reportError("pl_cam_close() error");
        m_cameraOpen = false;
    }
    shutDownSdk();
    // With m_captureStarted cleared, exposureFrame() returns null until the next successful start.
    m_captureStarted = false;
}

// ---------------------------------------------------------------------------------------------
// Readout, preview, capture

bool WzPvCamera::applyReadout(const WzSpeedEntry &entry, bool capture)
{
    // Port first, then speed index, then gain: the speed indices were read per port, so an index
    // only means the entry's speed once its port is set.
    if (!pl_set_param(m_handle, PARAM_READOUT_PORT, &entry.portValue)) {
        reportError("Readout port could not be set");
        return false;
    }
    if (capture)
        qCInfo(wzLogCamera, "Setting readout port to %s, frequency: %g", qPrintable(entry.portName), double(entry.readoutMHz));
    else
        qCInfo(wzLogCamera, "Setting readout port to %s", qPrintable(entry.portName));
    if (!pl_set_param(m_handle, PARAM_SPDTAB_INDEX, &entry.speedIndex)) {
        reportError("Readout port could not be set");
        return false;
    }
    qCInfo(wzLogCamera, "Setting readout speed index to %d", int(entry.speedIndex));
    // The gain is the last entry of the entry's gain list, or 0 when the list is empty.
    const int16_t gain = entry.gains.isEmpty() ? int16_t(0) : entry.gains.last();
    if (!pl_set_param(m_handle, PARAM_GAIN_INDEX, &gain)) {
        reportError("Gain index could not be set");
        return false;
    }
    qCInfo(wzLogCamera, "Setting gain index to %d", int(gain));
    return true;
}

bool WzPvCamera::previewStart(int binning, int exposureMs, bool slow, QSize *frameSize)
{
    const int choice = WzReadoutChoice::forPreview(m_speedTable, slow);
    // A negative choice means no fitting entry; nothing is then set on the camera.
    if (choice < 0 || !applyReadout(m_speedTable[choice], false))
        return false;

    const QSize size = frameSizeAt(binning);
    const pl_region region = fullSensor(m_sensorWidth, m_sensorHeight, binning);
    uint32_t frameBytes = 0;
    if (!pl_exp_setup_cont(m_handle, 1, &region, PL_EXPOSE_TIMED, uint32_t(exposureMs), &frameBytes,
                           PL_CIRC_OVERWRITE)) {
        reportError("pl_exp_setup_cont() error");
        return false;
    }
    qCInfo(wzLogCamera, "Circular buffer acquisition setup successful");
    // At least two bytes per pixel of the binned frame: 672 x 550 needs 739200 bytes.
    if (quint64(frameBytes) < quint64(size.width()) * quint64(size.height()) * 2) {
        qCWarning(wzLogCamera, "The camera reports %u bytes for a frame of %dx%d", frameBytes, size.width(), size.height());
        return false;
    }
    const quint64 declared = quint64(frameBytes) * kCircularFrames;
    // The declared size must fit the 32-bit size the SDK takes.
    if (declared > 0xFFFFFFFFull) {
        qCWarning(wzLogCamera, "Unable to allocate memory");
        return false;
    }
    // The buffer is reused while the declared size stays the same; otherwise the old one is freed
    // before the new one is allocated, so the two never coexist.
    if (!m_circular || m_circularBytes != declared) {
        m_circular.reset();
        m_circularBytes = 0;
        m_circular.reset(new (std::nothrow) uint8_t[size_t(frameBytes) * kCircularAllocatedFrames]);
        if (!m_circular) {
            qCWarning(wzLogCamera, "Unable to allocate memory");
            return false;
        }
        // Set only after a successful allocation, so a failed one leaves 0 and the next start
        // allocates again.
        m_circularBytes = uint32_t(declared);
    }
    if (!pl_exp_start_cont(m_handle, m_circular.get(), m_circularBytes)) {
        reportError("pl_exp_start_seq() error");
        return false;
    }
    qCInfo(wzLogCamera, "Circular buffer acquisition start successful");
    *frameSize = size;
    return true;
}

bool WzPvCamera::previewStop()
{
    if (!pl_exp_stop_cont(m_handle, CCS_HALT_AND_CLEAR)) {
        reportError("pl_exp_stop_cont() error");
        return false;
    }
    qCInfo(wzLogCamera, "Circular buffer mode acquisition stopped successfully");
    return true;
}

const quint16 *WzPvCamera::previewLatestFrame()
{
    void *frame = nullptr;
    // A success that yields no frame also counts as a failure.
    if (!pl_exp_get_latest_frame(m_handle, &frame) || !frame) {
        reportError("pl_exp_get_latest_frame() error");
        return nullptr;
    }
    return static_cast<const quint16 *>(frame);
}

bool WzPvCamera::captureSetup(double readoutMHz)
{
    const int choice = WzReadoutChoice::forCapture(m_speedTable, readoutMHz);
    // As in previewStart, a missing entry fails without touching the camera.
    return choice >= 0 && applyReadout(m_speedTable[choice], true);
}

bool WzPvCamera::exposureStart(int binning, int exposureMs, bool testFrame, QSize *frameSize)
{
    // A non-positive exposure becomes 1 ms; the log shows this adjusted value.
    const int exposure = exposureMs > 0 ? exposureMs : 1;
    const QSize size = frameSizeAt(binning);
    if (!testFrame)
        qCInfo(wzLogCamera, "Capture, exposure: %d, binning: %d, imageWidth: %d, imageHeight: %d", exposure, binning, size.width(),
              size.height());
    // Cleared before any step that can fail, so exposureFrame() gives null after a failed start.
    m_captureStarted = false;
    const pl_region region = fullSensor(m_sensorWidth, m_sensorHeight, binning);
    uint32_t frameBytes = 0;
    if (!pl_exp_setup_seq(m_handle, 1, 1, &region, PL_EXPOSE_TIMED, uint32_t(exposure), &frameBytes)) {
        reportError("pl_exp_setup_seq() error");
        return false;
    }
    qCInfo(wzLogCamera, testFrame ? "pl_exp_setup_seq successful" : "Acquisition setup successful");
    if (quint64(frameBytes) < quint64(size.width()) * quint64(size.height()) * 2) {
        qCWarning(wzLogCamera, "The camera reports %u bytes for a frame of %dx%d", frameBytes, size.width(), size.height());
        return false;
    }
    if (!m_captureBuffer || m_captureBytes != frameBytes) {
        m_captureBuffer.reset();
        m_captureBytes = 0;
        // Sized in 16-bit values, rounding up: 739201 bytes get 369601 values.
        m_captureBuffer.reset(new (std::nothrow) quint16[(size_t(frameBytes) + 1) / 2]);
        if (!m_captureBuffer) {
            qCWarning(wzLogCamera, "Unable to allocate memory");
            return false;
        }
        m_captureBytes = frameBytes;
    }
    if (!pl_exp_start_seq(m_handle, m_captureBuffer.get())) {
        reportError("pl_exp_start_seq() error");
        return false;
    }
    qCInfo(wzLogCamera, testFrame ? "pl_exp_start_seq successful" : "Acquisition start successful");
    // Stays set through exposureFinish(), so the finished frame remains readable through
    // exposureFrame().
    m_captureStarted = true;
    *frameSize = size;
    return true;
}

bool WzPvCamera::exposureAbort()
{
    if (!pl_exp_abort(m_handle, CCS_NO_CHANGE)) {
        reportError("pl_exp_abort(CCS_NO_CHANGE) error");
        return false;
    }
    qCInfo(wzLogCamera, "Abort the single capture");
    return true;
}

bool WzPvCamera::exposureFinish()
{
    if (!pl_exp_finish_seq(m_handle, m_captureBuffer.get(), 0)) {
        reportError("pl_exp_finish_seq() error");
        return false;
    }
    return true;
}

const quint16 *WzPvCamera::exposureFrame() { return m_captureStarted ? m_captureBuffer.get() : nullptr; }

WzWorkerCamera::TemperatureRead WzPvCamera::readTemperature(double *celsius)
{
    const auto raw = getParam<int16_t>(PARAM_TEMP, ATTR_CURRENT, "PARAM_TEMP");
    // getParam's failure left the SDK code in m_lastErrorCode, which separates a camera that
    // stopped responding from any other failure.
    if (!raw)
        return m_lastErrorCode == PL_ERR_CAMERA_NOT_RESPONDING ? TemperatureRead::CameraLost : TemperatureRead::Failed;
    *celsius = temperatureFromRaw(*raw);
    return TemperatureRead::Ok;
}
