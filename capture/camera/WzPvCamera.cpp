#include "WzPvCamera.h"

#include "WzCameraParamKeys.h"
#include "camera_sdk.h"

#include <QDebug>

#include <algorithm>
#include <new>

namespace {
constexpr int16_t kTemperatureSetPoint = -3000; // hundredths of a degree: -30.00 C
constexpr uint16_t kClearCycles = 2;
constexpr int32_t kClearMode = CLEAR_PRE_EXPOSURE;
constexpr uint32_t kCircularFrames = 5;         // frames declared to the SDK
constexpr uint32_t kCircularAllocatedFrames = 10;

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

QByteArray paramText(const char *call, const char *name)
{
    return QByteArray(call) + "(" + name + ") error";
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

template <typename T>
std::optional<T> WzPvCamera::getParam(uint32_t paramId, int16_t attribute, const char *name)
{
    T value{};
    if (!pl_get_param(m_handle, paramId, attribute, &value)) {
        reportError(paramText("pl_get_param", name).constData());
        return std::nullopt;
    }
    return value;
}

std::optional<QByteArray> WzPvCamera::getText(uint32_t paramId, const char *name)
{
    char text[PL_TEXT_PARAM_LEN] = {0};
    if (!pl_get_param(m_handle, paramId, ATTR_CURRENT, text)) {
        reportError(paramText("pl_get_param", name).constData());
        return std::nullopt;
    }
    text[PL_TEXT_PARAM_LEN - 1] = 0;
    return QByteArray(text);
}

template <typename T>
bool WzPvCamera::putParam(uint32_t paramId, const char *name, const T &value)
{
    if (!pl_set_param(m_handle, paramId, &value)) {
        reportError(paramText("pl_set_param", name).constData());
        return false;
    }
    return true;
}

void WzPvCamera::endOfFrameNotification(void *context) { static_cast<WzPvCamera *>(context)->signalEndOfFrame(); }

void WzPvCamera::reportError(const char *step)
{
    const int16_t code = pl_error_code();
    char message[PL_ERROR_MSG_LEN] = {0};
    if (!pl_error_message(code, message))
        message[0] = 0;
    message[PL_ERROR_MSG_LEN - 1] = 0;
    m_lastErrorCode = code;
    qWarning("%s, Error code: %d, Error message: %s", step, int(code), message);
}

bool WzPvCamera::available(uint32_t paramId, const char *name)
{
    pl_bool avail = PL_FALSE;
    if (!pl_get_param(m_handle, paramId, ATTR_AVAIL, &avail)) {
        qWarning("Error reading ATTR_AVAIL of %s", name);
        return false;
    }
    if (!avail) {
        qWarning("Parameter %s is not available", name);
        return false;
    }
    return true;
}

QSize WzPvCamera::frameSizeAt(int binning) const
{
    return QSize(m_sensorWidth / binning, m_sensorHeight / binning);
}

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down

bool WzPvCamera::deviceOpen()
{
    m_lastErrorCode = 0;
    if (!pl_pvcam_init()) {
        reportError("pl_pvcam_init() error");
        shutDownSdk();
        return false;
    }
    m_sdkUp = true;
    qInfo("PVCAM initialized");
    if (!pl_cam_get_total(&m_cameraCount)) {
        reportError("pl_cam_get_total() error");
        shutDownSdk();
        return false;
    }
    if (m_cameraCount <= 0) {
        qWarning("No cameras found in the system");
        shutDownSdk();
        return false;
    }
    qInfo("Number of cameras found: %d", int(m_cameraCount));

    if (!configure()) {
        // A half-configured camera would serve requests with an empty speed table and a 0 x 0
        // sensor: release it and serve nothing.
        deviceClose();
        return false;
    }
    putParam(PARAM_TEMP_SETPOINT, "PARAM_TEMP_SETPOINT", kTemperatureSetPoint); // only logged
    return true;
}

void WzPvCamera::shutDownSdk()
{
    if (!m_sdkUp)
        return;
    if (pl_pvcam_uninit()) {
        qInfo("PVCAM uninitializated");
    } else {
        reportError("pl_pvcam_uninit() error");
    }
    m_sdkUp = false;
    m_cameraOpen = false;
}

void WzPvCamera::deviceClose()
{
    if (m_cameraOpen) {
        if (pl_cam_close(m_handle))
            qInfo("Camera closed");
        else
            reportError("pl_cam_close() error");
        m_cameraOpen = false;
    }
    shutDownSdk();
    m_captureStarted = false;
}

bool WzPvCamera::configure()
{
    {
        std::lock_guard<std::mutex> lock(m_identityLock);
        m_speedTable.clear();
        m_sensorWidth = 0;
        m_sensorHeight = 0;
    }
    QVector<QPair<int32_t, QString>> ports;
    if (!openCamera() || !readIdentity() || !readPorts(&ports))
        return false;
    if (!available(PARAM_SPDTAB_INDEX, "PARAM_SPDTAB_INDEX") || !available(PARAM_PIX_TIME, "PARAM_PIX_TIME")
        || !available(PARAM_BIT_DEPTH, "PARAM_BIT_DEPTH"))
        return false;
    if (!readSpeedTable(ports) || !readSensorSize() || !setClearing() || !readTemperatureLimits())
        return false;
    checkSmartStreaming();
    setUpPostProcessing();
    if (!pl_cam_register_callback(m_handle, PL_CALLBACK_EOF, &WzPvCamera::endOfFrameNotification, this)) {
        reportError("pl_cam_register_callback() error");
        return false;
    }
    qInfo("PL_CALLBACK_EOF callback registered successfully");
    return true;
}

bool WzPvCamera::openCamera()
{
    char name[PL_CAM_NAME_LEN] = {0};
    for (int16_t i = 0; i < m_cameraCount; ++i) {
        if (!pl_cam_get_name(i, name)) {
            reportError("pl_cam_get_name() error");
            return false;
        }
        name[PL_CAM_NAME_LEN - 1] = 0;
    }
    if (!pl_cam_open(name, &m_handle, PL_OPEN_EXCLUSIVE)) {
        reportError("pl_cam_open() error");
        return false;
    }
    m_cameraOpen = true;
    qInfo("Camera %s opened", name);
    return true;
}

bool WzPvCamera::readIdentity()
{
    // Identity parameters are only logged: a camera without them is still usable.
    if (available(PARAM_HEAD_SER_NUM_ALPHA, "PARAM_HEAD_SER_NUM_ALPHA")) {
        const auto text = getText(PARAM_HEAD_SER_NUM_ALPHA, "PARAM_HEAD_SER_NUM_ALPHA");
        if (!text)
            return false;
        qInfo("Camera number: %s", text->constData());
    }
    if (available(PARAM_DD_VERSION, "PARAM_DD_VERSION")) {
        const auto v = getParam<uint16_t>(PARAM_DD_VERSION, ATTR_CURRENT, "PARAM_DD_VERSION");
        if (!v)
            return false;
        qInfo("Device driver version: %d.%d.%d", *v >> 8, (*v >> 4) & 15, *v & 15);
    }
    if (available(PARAM_CHIP_NAME, "PARAM_CHIP_NAME")) {
        const auto text = getText(PARAM_CHIP_NAME, "PARAM_CHIP_NAME");
        if (!text)
            return false;
        qInfo("Sensor chip name: %s", text->constData());
    }
    if (available(PARAM_CAM_FW_VERSION, "PARAM_CAM_FW_VERSION")) {
        const auto v = getParam<uint16_t>(PARAM_CAM_FW_VERSION, ATTR_CURRENT, "PARAM_CAM_FW_VERSION");
        if (!v)
            return false;
        qInfo("Camera firmware version: %d.%d", *v >> 8, *v & 255);
    }

    const auto frameCapable = getParam<pl_bool>(PARAM_FRAME_CAPABLE, ATTR_AVAIL, "PARAM_FRAME_CAPABLE");
    if (!frameCapable)
        return false;
    m_frameTransfer = *frameCapable != PL_FALSE;
    if (m_frameTransfer) {
        const auto value = getParam<pl_bool>(PARAM_FRAME_CAPABLE, ATTR_CURRENT, "PARAM_FRAME_CAPABLE");
        if (!value)
            return false;
        m_frameTransfer = *value != PL_FALSE;
        if (m_frameTransfer)
            qInfo("Camera with Frame Transfer capability sensor");
        else
            qInfo("Camera without Frame Transfer capability sensor");
    }
    if (available(PARAM_PMODE, "PARAM_PMODE")) {
        const int32_t mode = m_frameTransfer ? PMODE_FT : PMODE_NORMAL;
        if (!putParam(PARAM_PMODE, "PARAM_PMODE", mode))
            return false;
    }
    return true;
}

bool WzPvCamera::readPorts(QVector<QPair<int32_t, QString>> *ports)
{
    const char *name = "PARAM_READOUT_PORT";
    const auto count = getParam<uint32_t>(PARAM_READOUT_PORT, ATTR_COUNT, name);
    if (!count)
        return false;
    for (uint32_t i = 0; i < *count; ++i) {
        uint32_t length = 0;
        if (!pl_enum_str_length(m_handle, PARAM_READOUT_PORT, i, &length)) {
            reportError(paramText("pl_enum_str_length", name).constData());
            return false;
        }
        QByteArray text(int(std::clamp<uint32_t>(length, 1, 4096)), '\0');
        int32_t value = 0;
        if (!pl_get_enum_param(m_handle, PARAM_READOUT_PORT, i, &value, text.data(), uint32_t(text.size()))) {
            reportError(paramText("pl_get_enum_param", name).constData());
            return false;
        }
        ports->append({value, QString::fromLatin1(text.constData())});
    }
    if (ports->isEmpty()) {
        qWarning("The camera reports no readout port");
        return false;
    }
    return true;
}

bool WzPvCamera::readSpeedTable(const QVector<QPair<int32_t, QString>> &ports)
{
    QVector<WzSpeedEntry> table;
    for (int p = 0; p < ports.size(); ++p) {
        const int32_t portValue = ports[p].first;
        if (!putParam(PARAM_READOUT_PORT, "PARAM_READOUT_PORT", portValue))
            return false;
        const auto speeds = getParam<uint32_t>(PARAM_SPDTAB_INDEX, ATTR_COUNT, "PARAM_SPDTAB_INDEX");
        if (!speeds)
            return false;
        for (uint32_t s = 0; s < *speeds; ++s) {
            const int16_t speedIndex = int16_t(s);
            if (!putParam(PARAM_SPDTAB_INDEX, "PARAM_SPDTAB_INDEX", speedIndex))
                return false;
            const auto pixelTime = getParam<uint16_t>(PARAM_PIX_TIME, ATTR_CURRENT, "PARAM_PIX_TIME");
            const auto bitDepth = pixelTime ? getParam<int16_t>(PARAM_BIT_DEPTH, ATTR_CURRENT, "PARAM_BIT_DEPTH")
                                            : std::nullopt;
            if (!pixelTime || !bitDepth)
                return false;
            const auto gainMin = getParam<int16_t>(PARAM_GAIN_INDEX, ATTR_MIN, "PARAM_GAIN_INDEX");
            const auto gainMax = gainMin ? getParam<int16_t>(PARAM_GAIN_INDEX, ATTR_MAX, "PARAM_GAIN_INDEX")
                                         : std::nullopt;
            const auto gainIncrement =
                gainMax ? getParam<int16_t>(PARAM_GAIN_INDEX, ATTR_INCREMENT, "PARAM_GAIN_INDEX") : std::nullopt;
            if (!gainIncrement)
                return false;
            WzSpeedEntry entry;
            entry.portIndex = p;
            entry.portValue = portValue;
            entry.portName = ports[p].second;
            entry.speedIndex = speedIndex;
            entry.readoutMHz = *pixelTime > 0 ? 1000.0f / float(*pixelTime) : 0.0f;
            entry.bitDepth = *bitDepth;
            entry.gains = WzReadoutChoice::gainList(*gainMin, *gainMax, *gainIncrement);
            const unsigned long n = static_cast<unsigned long>(table.size());
            table.append(entry);
            qInfo("SpeedTable[%lu].Port = %ld (%d - %s)", n, long(p), int(portValue), qPrintable(entry.portName));
            qInfo("SpeedTable[%lu].SpeedIndex = %d", n, int(speedIndex));
            qInfo("SpeedTable[%lu].PortReadoutFrequency = %.3f MHz", n, double(entry.readoutMHz));
            qInfo("SpeedTable[%lu].bitDepth = %d bit", n, int(*bitDepth));
            if (entry.gains.size() > 1)
                for (int g = 0; g < entry.gains.size(); ++g)
                    qInfo("SpeedTable[%lu].gains[%d] = %d ", n, g, int(entry.gains[g]));
        }
    }
    if (table.isEmpty()) {
        qWarning("The camera reports no readout speed");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_identityLock);
    m_speedTable = table;
    return true;
}

bool WzPvCamera::readSensorSize()
{
    uint16_t width = 0, height = 0;
    if (!available(PARAM_SER_SIZE, "PARAM_SER_SIZE")) {
        qWarning("Couldn't read CCD X-resolution");
        return false;
    }
    if (!pl_get_param(m_handle, PARAM_SER_SIZE, ATTR_CURRENT, &width)) {
        reportError("Couldn't read CCD X-resolution");
        return false;
    }
    if (!available(PARAM_PAR_SIZE, "PARAM_PAR_SIZE")) {
        qWarning("Couldn't read CCD Y-resolution");
        return false;
    }
    if (!pl_get_param(m_handle, PARAM_PAR_SIZE, ATTR_CURRENT, &height)) {
        reportError("Couldn't read CCD Y-resolution");
        return false;
    }
    qInfo("Sensor size: %dx%d", int(width), int(height));
    if (width < 4 || height < 4) {
        qWarning("The camera reports an unusable sensor size");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_identityLock);
    m_sensorWidth = width;
    m_sensorHeight = height;
    return true;
}

bool WzPvCamera::setClearing()
{
    if (available(PARAM_CLEAR_CYCLES, "PARAM_CLEAR_CYCLES") && !putParam(PARAM_CLEAR_CYCLES, "PARAM_CLEAR_CYCLES", kClearCycles))
        return false;
    return !available(PARAM_CLEAR_MODE, "PARAM_CLEAR_MODE") || putParam(PARAM_CLEAR_MODE, "PARAM_CLEAR_MODE", kClearMode);
}

bool WzPvCamera::readTemperatureLimits()
{
    available(PARAM_TEMP, "PARAM_TEMP");
    pl_bool setPointAvailable = PL_FALSE;
    if (!pl_get_param(m_handle, PARAM_TEMP_SETPOINT, ATTR_AVAIL, &setPointAvailable) || !setPointAvailable)
        return true;
    // The limits are not used, but a camera that cannot report them is not started.
    return getParam<int16_t>(PARAM_TEMP_SETPOINT, ATTR_MIN, "PARAM_TEMP_SETPOINT, ATTR_MIN")
           && getParam<int16_t>(PARAM_TEMP_SETPOINT, ATTR_MAX, "PARAM_TEMP_SETPOINT, ATTR_MAX");
}

void WzPvCamera::checkSmartStreaming()
{
    pl_bool avail = PL_FALSE;
    if (!pl_get_param(m_handle, PARAM_SMART_STREAM_MODE, ATTR_AVAIL, &avail))
        qInfo("Smart streaming availability check failed");
    else if (avail)
        qInfo("Smart Streaming is available");
    else
        qInfo("Smart Streaming not available");
}

void WzPvCamera::setUpPostProcessing()
{
    // Only logged when it fails: the camera works without its post-processing.
    char text[PL_TEXT_PARAM_LEN] = {0};
    const int16_t index = 0;
    if (!pl_set_param(m_handle, PARAM_PP_INDEX, &index)) {
        qInfo("Error while setting feature index.");
        return;
    }
    if (!pl_get_param(m_handle, PARAM_PP_FEAT_NAME, ATTR_CURRENT, text)) {
        qInfo("Error while getting feature name.");
        return;
    }
    if (!pl_set_param(m_handle, PARAM_PP_PARAM_INDEX, &index)) {
        qInfo("Error while setting fuction index.");
        return;
    }
    if (!pl_get_param(m_handle, PARAM_PP_PARAM_NAME, ATTR_CURRENT, text)) {
        qInfo("Error while getting function name.");
        return;
    }
    const uint32_t on = 1;
    if (!pl_set_param(m_handle, PARAM_PP_PARAM, &on)) {
        qInfo("Error while setting function value.");
        return;
    }
    uint32_t value = 0;
    if (!pl_get_param(m_handle, PARAM_PP_PARAM, ATTR_CURRENT, &value))
        qInfo("Error while getting function value.");
}

// ---------------------------------------------------------------------------------------------
// Readout, preview, capture

bool WzPvCamera::applyReadout(const WzSpeedEntry &entry, bool capture)
{
    if (!pl_set_param(m_handle, PARAM_READOUT_PORT, &entry.portValue)) {
        reportError("Readout port could not be set");
        return false;
    }
    if (capture)
        qInfo("Setting readout port to %s, frequency: %g", qPrintable(entry.portName), double(entry.readoutMHz));
    else
        qInfo("Setting readout port to %s", qPrintable(entry.portName));
    if (!pl_set_param(m_handle, PARAM_SPDTAB_INDEX, &entry.speedIndex)) {
        reportError("Readout port could not be set");
        return false;
    }
    qInfo("Setting readout speed index to %d", int(entry.speedIndex));
    const int16_t gain = entry.gains.isEmpty() ? int16_t(0) : entry.gains.last();
    if (!pl_set_param(m_handle, PARAM_GAIN_INDEX, &gain)) {
        reportError("Gain index could not be set");
        return false;
    }
    qInfo("Setting gain index to %d", int(gain));
    return true;
}

bool WzPvCamera::previewStart(int binning, int exposureMs, bool slow, QSize *frameSize)
{
    const int choice = WzReadoutChoice::forPreview(m_speedTable, slow);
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
    qInfo("Circular buffer acquisition setup successful");
    if (quint64(frameBytes) < quint64(size.width()) * quint64(size.height()) * 2) {
        qWarning("The camera reports %u bytes for a frame of %dx%d", frameBytes, size.width(), size.height());
        return false;
    }
    const quint64 declared = quint64(frameBytes) * kCircularFrames;
    if (declared > 0xFFFFFFFFull) {
        qWarning("Unable to allocate memory");
        return false;
    }
    if (!m_circular || m_circularBytes != declared) {
        m_circular.reset();
        m_circularBytes = 0;
        m_circular.reset(new (std::nothrow) uint8_t[size_t(frameBytes) * kCircularAllocatedFrames]);
        if (!m_circular) {
            qWarning("Unable to allocate memory");
            return false;
        }
        m_circularBytes = uint32_t(declared);
    }
    if (!pl_exp_start_cont(m_handle, m_circular.get(), m_circularBytes)) {
        reportError("pl_exp_start_seq() error");
        return false;
    }
    qInfo("Circular buffer acquisition start successful");
    *frameSize = size;
    return true;
}

bool WzPvCamera::previewStop()
{
    if (!pl_exp_stop_cont(m_handle, CCS_HALT_AND_CLEAR)) {
        reportError("pl_exp_stop_cont() error");
        return false;
    }
    qInfo("Circular buffer mode acquisition stopped successfully");
    return true;
}

const quint16 *WzPvCamera::previewLatestFrame()
{
    void *frame = nullptr;
    if (!pl_exp_get_latest_frame(m_handle, &frame) || !frame) {
        reportError("pl_exp_get_latest_frame() error");
        return nullptr;
    }
    return static_cast<const quint16 *>(frame);
}

bool WzPvCamera::captureSetup(double readoutMHz)
{
    const int choice = WzReadoutChoice::forCapture(m_speedTable, readoutMHz);
    return choice >= 0 && applyReadout(m_speedTable[choice], true);
}

bool WzPvCamera::exposureStart(int binning, int exposureMs, bool testFrame, QSize *frameSize)
{
    const int exposure = exposureMs > 0 ? exposureMs : 1;
    const QSize size = frameSizeAt(binning);
    if (!testFrame)
        qInfo("Capture, exposure: %d, binning: %d, imageWidth: %d, imageHeight: %d", exposure, binning, size.width(),
              size.height());
    m_captureStarted = false;
    const pl_region region = fullSensor(m_sensorWidth, m_sensorHeight, binning);
    uint32_t frameBytes = 0;
    if (!pl_exp_setup_seq(m_handle, 1, 1, &region, PL_EXPOSE_TIMED, uint32_t(exposure), &frameBytes)) {
        reportError("pl_exp_setup_seq() error");
        return false;
    }
    qInfo(testFrame ? "pl_exp_setup_seq successful" : "Acquisition setup successful");
    if (quint64(frameBytes) < quint64(size.width()) * quint64(size.height()) * 2) {
        qWarning("The camera reports %u bytes for a frame of %dx%d", frameBytes, size.width(), size.height());
        return false;
    }
    if (!m_captureBuffer || m_captureBytes != frameBytes) {
        m_captureBuffer.reset();
        m_captureBytes = 0;
        m_captureBuffer.reset(new (std::nothrow) quint16[(size_t(frameBytes) + 1) / 2]);
        if (!m_captureBuffer) {
            qWarning("Unable to allocate memory");
            return false;
        }
        m_captureBytes = frameBytes;
    }
    if (!pl_exp_start_seq(m_handle, m_captureBuffer.get())) {
        reportError("pl_exp_start_seq() error");
        return false;
    }
    qInfo(testFrame ? "pl_exp_start_seq successful" : "Acquisition start successful");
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
    qInfo("Abort the single capture");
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
    if (!raw)
        return m_lastErrorCode == PL_ERR_CAMERA_NOT_RESPONDING ? TemperatureRead::CameraLost : TemperatureRead::Failed;
    *celsius = temperatureFromRaw(*raw);
    return TemperatureRead::Ok;
}
