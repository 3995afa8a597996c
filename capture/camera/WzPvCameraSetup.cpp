// Start-up of the SDK camera: the typed parameter helpers, and reading and configuring the camera
// once it is open (identity, readout ports and speed table, sensor size, clearing, temperature
// limits, post-processing, the end-of-frame callback). Worker thread only; see WzPvCamera.h.
#include "WzLogCamera.h"
#include "WzPvCamera.h"

#include "camera_sdk.h"

#include <QDebug>

#include <algorithm>

namespace {
// Clear cycles and mode are only set when the camera offers them (see setClearing).
constexpr uint16_t kClearCycles = 2;
constexpr int32_t kClearMode = CLEAR_PRE_EXPOSURE;

// Builds texts such as "pl_get_param(PARAM_TEMP) error" for reportError.
QByteArray paramText(const char *call, const char *name)
{
    return QByteArray(call) + "(" + name + ") error";
}
} // namespace

template <typename T>
std::optional<T> WzPvCamera::getParam(uint32_t paramId, int16_t attribute, const char *name)
{
    // Value-initialized, and returned only when the SDK call succeeds; otherwise nullopt after
    // reportError.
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
    // The last byte is forced to zero so QByteArray stops inside the buffer even if the SDK filled
    // it.
    text[PL_TEXT_PARAM_LEN - 1] = 0;
    return QByteArray(text);
}

template <typename T>
bool WzPvCamera::putParam(uint32_t paramId, const char *name, const T &value)
{
    // The SDK gets only the address of value, so the size written is fixed by T.
    if (!pl_set_param(m_handle, paramId, &value)) {
        reportError(paramText("pl_set_param", name).constData());
        return false;
    }
    return true;
}

// The instances the rest of the camera uses.
template std::optional<int16_t> WzPvCamera::getParam<int16_t>(uint32_t, int16_t, const char *);
// Explicit instances: WzPvCamera.cpp calls getParam<int16_t> and putParam<int16_t>, whose bodies
// are only in this file.
template bool WzPvCamera::putParam<int16_t>(uint32_t, const char *, const int16_t &);

// A failed availability read and an unavailable parameter both give false, each with its own
// warning.
bool WzPvCamera::available(uint32_t paramId, const char *name)
{
    pl_bool avail = PL_FALSE;
    if (!pl_get_param(m_handle, paramId, ATTR_AVAIL, &avail)) {
        qCWarning(wzLogCamera, "Error reading ATTR_AVAIL of %s", name);
        return false;
    }
    if (!avail) {
        qCWarning(wzLogCamera, "Parameter %s is not available", name);
        return false;
    }
    return true;
}

bool WzPvCamera::configure()
{
    {
        // Cleared first under the lock, so a configure() that fails part-way leaves an empty speed
        // table and a 0 x 0 sensor for other threads.
        std::lock_guard<std::mutex> lock(m_identityLock);
        m_speedTable.clear();
        m_sensorWidth = 0;
        m_sensorHeight = 0;
    }
    QVector<QPair<int32_t, QString>> ports;
    // Each step needs the one before it: the camera handle from openCamera, and the port list for
    // readSpeedTable.
    if (!openCamera() || !readIdentity() || !readPorts(&ports))
        return false;
    // readSpeedTable selects speed indices and reads pixel time and bit depth, so all three must
    // exist.
    if (!available(PARAM_SPDTAB_INDEX, "PARAM_SPDTAB_INDEX") || !available(PARAM_PIX_TIME, "PARAM_PIX_TIME")
        || !available(PARAM_BIT_DEPTH, "PARAM_BIT_DEPTH"))
        return false;
    if (!readSpeedTable(ports) || !readSensorSize() || !setClearing() || !readTemperatureLimits())
        return false;
    // Neither of these can fail configure(); they only log.
    checkSmartStreaming();
    setUpPostProcessing();
    // Registered last, with this as context, so no end-of-frame callback is registered for a
    // camera whose configuration failed.
    if (!pl_cam_register_callback(m_handle, PL_CALLBACK_EOF, &WzPvCamera::endOfFrameNotification, this)) {
        reportError("pl_cam_register_callback() error");
        return false;
    }
    qCInfo(wzLogCamera, "PL_CALLBACK_EOF callback registered successfully");
    return true;
}

bool WzPvCamera::openCamera()
{
    char name[PL_CAM_NAME_LEN] = {0};
    // Every camera's name is read in turn into the same buffer, so the camera opened is the last
    // one listed (index m_cameraCount - 1).
    for (int16_t i = 0; i < m_cameraCount; ++i) {
        if (!pl_cam_get_name(i, name)) {
            reportError("pl_cam_get_name() error");
            return false;
        }
        name[PL_CAM_NAME_LEN - 1] = 0;
    }
    // Opened exclusively; m_cameraOpen then makes deviceClose close it.
    if (!pl_cam_open(name, &m_handle, PL_OPEN_EXCLUSIVE)) {
        reportError("pl_cam_open() error");
        return false;
    }
    m_cameraOpen = true;
    qCInfo(wzLogCamera, "Camera %s opened", name);
    return true;
}

bool WzPvCamera::readIdentity()
{
    // Identity parameters are only logged: a camera without them is still usable.
    if (available(PARAM_HEAD_SER_NUM_ALPHA, "PARAM_HEAD_SER_NUM_ALPHA")) {
        const auto text = getText(PARAM_HEAD_SER_NUM_ALPHA, "PARAM_HEAD_SER_NUM_ALPHA");
        // An unavailable parameter is skipped, but an available one that cannot be read fails
        // configure().
        if (!text)
            return false;
        qCInfo(wzLogCamera, "Camera number: %s", text->constData());
    }
    if (available(PARAM_DD_VERSION, "PARAM_DD_VERSION")) {
        const auto v = getParam<uint16_t>(PARAM_DD_VERSION, ATTR_CURRENT, "PARAM_DD_VERSION");
        if (!v)
            return false;
        // The major version is the high byte, followed by two 4-bit fields: 0x0312 is logged as
        // 3.1.2.
        qCInfo(wzLogCamera, "Device driver version: %d.%d.%d", *v >> 8, (*v >> 4) & 15, *v & 15);
    }
    if (available(PARAM_CHIP_NAME, "PARAM_CHIP_NAME")) {
        const auto text = getText(PARAM_CHIP_NAME, "PARAM_CHIP_NAME");
        if (!text)
            return false;
        qCInfo(wzLogCamera, "Sensor chip name: %s", text->constData());
    }
    if (available(PARAM_CAM_FW_VERSION, "PARAM_CAM_FW_VERSION")) {
        const auto v = getParam<uint16_t>(PARAM_CAM_FW_VERSION, ATTR_CURRENT, "PARAM_CAM_FW_VERSION");
        if (!v)
            return false;
        // High byte, then low byte: 0x0205 is logged as 2.5.
        qCInfo(wzLogCamera, "Camera firmware version: %d.%d", *v >> 8, *v & 255);
    }

    // Availability is checked first; only an available capability has its current value read, and
    // frame transfer needs both to be true.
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
            qCInfo(wzLogCamera, "Camera with Frame Transfer capability sensor");
        else
            qCInfo(wzLogCamera, "Camera without Frame Transfer capability sensor");
    }
    if (available(PARAM_PMODE, "PARAM_PMODE")) {
        // PMODE follows the frame-transfer finding, and is written only where the camera offers
        // it.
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
    // Each port's name length is asked for before its value and name are read.
    for (uint32_t i = 0; i < *count; ++i) {
        uint32_t length = 0;
        if (!pl_enum_str_length(m_handle, PARAM_READOUT_PORT, i, &length)) {
            reportError(paramText("pl_enum_str_length", name).constData());
            return false;
        }
        // Clamped to 1..4096, so a reported length of 0 still gives a one-byte, zero-filled
        // buffer, and a huge length stays bounded.
        QByteArray text(int(std::clamp<uint32_t>(length, 1, 4096)), '\0');
        int32_t value = 0;
        if (!pl_get_enum_param(m_handle, PARAM_READOUT_PORT, i, &value, text.data(), uint32_t(text.size()))) {
            reportError(paramText("pl_get_enum_param", name).constData());
            return false;
        }
        ports->append({value, QString::fromLatin1(text.constData())});
    }
    // A camera with zero ports fails here, leaving readSpeedTable nothing to read.
    if (ports->isEmpty()) {
        qCWarning(wzLogCamera, "The camera reports no readout port");
        return false;
    }
    return true;
}

bool WzPvCamera::readSpeedTable(const QVector<QPair<int32_t, QString>> &ports)
{
    QVector<WzSpeedEntry> table;
    for (int p = 0; p < ports.size(); ++p) {
        const int32_t portValue = ports[p].first;
        // The port is selected first because the speed count and every value read below belong to
        // the selected port.
        if (!putParam(PARAM_READOUT_PORT, "PARAM_READOUT_PORT", portValue))
            return false;
        const auto speeds = getParam<uint32_t>(PARAM_SPDTAB_INDEX, ATTR_COUNT, "PARAM_SPDTAB_INDEX");
        if (!speeds)
            return false;
        for (uint32_t s = 0; s < *speeds; ++s) {
            const int16_t speedIndex = int16_t(s);
            // Each speed index is selected before its pixel time, bit depth and gain range are
            // read. The camera is left at the last port and speed until applyReadout sets them.
            if (!putParam(PARAM_SPDTAB_INDEX, "PARAM_SPDTAB_INDEX", speedIndex))
                return false;
            const auto pixelTime = getParam<uint16_t>(PARAM_PIX_TIME, ATTR_CURRENT, "PARAM_PIX_TIME");
            // Chained reads: after the first failure no further SDK call is made, and the whole
            // table is dropped.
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
            // readoutMHz = 1000 / pixel time: 50 gives 20; a pixel time of 0 gives 0 rather than
            // dividing by zero.
            entry.readoutMHz = *pixelTime > 0 ? 1000.0f / float(*pixelTime) : 0.0f;
            entry.bitDepth = *bitDepth;
            entry.gains = WzReadoutChoice::gainList(*gainMin, *gainMax, *gainIncrement);
            // n is the index the entry takes in the table, used only in the log.
            const unsigned long n = static_cast<unsigned long>(table.size());
            table.append(entry);
            qCInfo(wzLogCamera, "SpeedTable[%lu].Port = %ld (%d - %s)", n, long(p), int(portValue), qPrintable(entry.portName));
            qCInfo(wzLogCamera, "SpeedTable[%lu].SpeedIndex = %d", n, int(speedIndex));
            qCInfo(wzLogCamera, "SpeedTable[%lu].PortReadoutFrequency = %.3f MHz", n, double(entry.readoutMHz));
            qCInfo(wzLogCamera, "SpeedTable[%lu].bitDepth = %d bit", n, int(*bitDepth));
            // A gain list is logged only when it holds more than one gain.
            if (entry.gains.size() > 1)
                for (int g = 0; g < entry.gains.size(); ++g)
                    qCInfo(wzLogCamera, "SpeedTable[%lu].gains[%d] = %d ", n, g, int(entry.gains[g]));
        }
    }
    // Zero entries fail start-up, as zero ports do.
    if (table.isEmpty()) {
        qCWarning(wzLogCamera, "The camera reports no readout speed");
        return false;
    }
    // Published under the lock only when complete; a failure part-way leaves the table that
    // configure() cleared.
    std::lock_guard<std::mutex> lock(m_identityLock);
    m_speedTable = table;
    return true;
}

bool WzPvCamera::readSensorSize()
{
    uint16_t width = 0, height = 0;
    // Both dimensions are required: an unavailable size fails just like a failed read.
    if (!available(PARAM_SER_SIZE, "PARAM_SER_SIZE")) {
        qCWarning(wzLogCamera, "Couldn't read CCD X-resolution");
        return false;
    }
    if (!pl_get_param(m_handle, PARAM_SER_SIZE, ATTR_CURRENT, &width)) {
        reportError("Couldn't read CCD X-resolution");
        return false;
    }
    if (!available(PARAM_PAR_SIZE, "PARAM_PAR_SIZE")) {
        qCWarning(wzLogCamera, "Couldn't read CCD Y-resolution");
        return false;
    }
    if (!pl_get_param(m_handle, PARAM_PAR_SIZE, ATTR_CURRENT, &height)) {
        reportError("Couldn't read CCD Y-resolution");
        return false;
    }
    qCInfo(wzLogCamera, "Sensor size: %dx%d", int(width), int(height));
    // Below 4 pixels is refused; with 4 or more, frameSizeAt(4) still gives at least one pixel.
    if (width < 4 || height < 4) {
        qCWarning(wzLogCamera, "The camera reports an unusable sensor size");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_identityLock);
    m_sensorWidth = width;
    m_sensorHeight = height;
    return true;
}

bool WzPvCamera::setClearing()
{
    // Each clearing parameter is optional: an unavailable one is skipped, but a failed write fails
    // configure().
    if (available(PARAM_CLEAR_CYCLES, "PARAM_CLEAR_CYCLES") && !putParam(PARAM_CLEAR_CYCLES, "PARAM_CLEAR_CYCLES", kClearCycles))
        return false;
    return !available(PARAM_CLEAR_MODE, "PARAM_CLEAR_MODE") || putParam(PARAM_CLEAR_MODE, "PARAM_CLEAR_MODE", kClearMode);
}

bool WzPvCamera::readTemperatureLimits()
{
    // Called only for its warning; the result is not used.
    available(PARAM_TEMP, "PARAM_TEMP");
    pl_bool setPointAvailable = PL_FALSE;
    // A set point whose availability cannot be read, or that is absent, is not an error.
    if (!pl_get_param(m_handle, PARAM_TEMP_SETPOINT, ATTR_AVAIL, &setPointAvailable) || !setPointAvailable)
        return true;
    // The limits are not used, but a camera that cannot report them is not started.
    return getParam<int16_t>(PARAM_TEMP_SETPOINT, ATTR_MIN, "PARAM_TEMP_SETPOINT, ATTR_MIN")
           && getParam<int16_t>(PARAM_TEMP_SETPOINT, ATTR_MAX, "PARAM_TEMP_SETPOINT, ATTR_MAX");
}

void WzPvCamera::checkSmartStreaming()
{
    // Only logs what the camera reports; smart streaming is never switched on here.
    pl_bool avail = PL_FALSE;
    if (!pl_get_param(m_handle, PARAM_SMART_STREAM_MODE, ATTR_AVAIL, &avail))
        qCInfo(wzLogCamera, "Smart streaming availability check failed");
    else if (avail)
        qCInfo(wzLogCamera, "Smart Streaming is available");
    else
        qCInfo(wzLogCamera, "Smart Streaming not available");
}

void WzPvCamera::setUpPostProcessing()
{
    // Only logged when it fails: the camera works without its post-processing.
    char text[PL_TEXT_PARAM_LEN] = {0};
    // Index 0 picks the first post-processing feature and its first parameter, which
    // PARAM_PP_PARAM then switches on.
    const int16_t index = 0;
    if (!pl_set_param(m_handle, PARAM_PP_INDEX, &index)) {
        qCInfo(wzLogCamera, "Error while setting feature index.");
        return;
    }
    if (!pl_get_param(m_handle, PARAM_PP_FEAT_NAME, ATTR_CURRENT, text)) {
        qCInfo(wzLogCamera, "Error while getting feature name.");
        return;
    }
    if (!pl_set_param(m_handle, PARAM_PP_PARAM_INDEX, &index)) {
        qCInfo(wzLogCamera, "Error while setting fuction index.");
        return;
    }
    if (!pl_get_param(m_handle, PARAM_PP_PARAM_NAME, ATTR_CURRENT, text)) {
        qCInfo(wzLogCamera, "Error while getting function name.");
        return;
    }
    const uint32_t on = 1;
    if (!pl_set_param(m_handle, PARAM_PP_PARAM, &on)) {
        qCInfo(wzLogCamera, "Error while setting function value.");
        return;
    }
    uint32_t value = 0;
    if (!pl_get_param(m_handle, PARAM_PP_PARAM, ATTR_CURRENT, &value))
        qCInfo(wzLogCamera, "Error while getting function value.");
}
