/*
 * Acts as one simulated camera, rendering its frames from a VirtualCabinet. describe() is the
 * single table of parameters: getParam, setParam and the enum calls fill a ParamInfo from it and
 * then apply their checks. setupSeq and setupCont validate a region into m_setup. startSeq and
 * startCont call beginAcquisition, which joins any earlier worker and copies the readout settings
 * under m_mutex, then start a thread. That thread sleeps on the cabinet clock through exposure and
 * readout, renders through expose(), publishes status, byte count and latest slot under m_mutex,
 * and runs the end-of-frame callback through deliver(). stopAcquisition sets m_stop, wakes the
 * clock, joins the thread and returns to idle.
 */
#include "SimCamera.h"

#include "SimCameraModel.h"
#include "SimCameraSystem.h"
#include "VirtualCabinet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

// cur, min, max and inc are int64 so they can hold a value of any of the typed widths; text serves
// Text parameters and entries holds value-name pairs for Enum.
struct SimCamera::ParamInfo {
    // The numeric order matters: Bool to UInt32 are cases 0 to 3 of readValue and writeValue, and
    // Enum falls to their 32-bit signed default.
    enum Type { Bool, Int16, UInt16, UInt32, Enum, Text };
    Type type = Int16;
    bool writable = false;
    int64_t cur = 0, min = 0, max = 0, inc = 1;
    std::string text;
    std::vector<std::pair<int32_t, std::string>> entries;
};

namespace {

// Copies at most size - 1 bytes and always terminates, so longer text is cut: size 4 and "Normal"
// give "Nor".
void copyText(char *dst, size_t size, const std::string &text)
{
    if (!dst || size == 0)
        return;
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

// The int is a ParamInfo::Type value; it selects the width read from the caller's buffer.
int64_t readValue(int type, const void *value)
{
    switch (type) {
    case 0: return *static_cast<const pl_bool *>(value);
    case 1: return *static_cast<const int16_t *>(value);
    case 2: return *static_cast<const uint16_t *>(value);
    case 3: return *static_cast<const uint32_t *>(value);
    default: return *static_cast<const int32_t *>(value);
    }
}

void writeValue(int type, int64_t v, void *value)
{
    switch (type) {
    case 0: *static_cast<pl_bool *>(value) = static_cast<pl_bool>(v); break;
    case 1: *static_cast<int16_t *>(value) = static_cast<int16_t>(v); break;
    case 2: *static_cast<uint16_t *>(value) = static_cast<uint16_t>(v); break;
    case 3: *static_cast<uint32_t *>(value) = static_cast<uint32_t>(v); break;
    default: *static_cast<int32_t *>(value) = static_cast<int32_t>(v); break;
    }
}

// A sleep target that is never reached, so only the stop predicate can end that wait.
constexpr double kForever = std::numeric_limits<double>::infinity();

} // namespace

SimCamera::SimCamera(VirtualCabinet &cabinet) : m_cabinet(cabinet) {}

// Joins the worker before the members it uses are destroyed.
SimCamera::~SimCamera()
{
    stopAcquisition();
}

// --- parameters -------------------------------------------------------------------------------

bool SimCamera::describe(uint32_t id, ParamInfo *p) const
{
    // setParam keeps m_port and m_speed valid indices: a port change resets the speed to 0, and
    // the speed index is limited to that port's speedCount - 1.
    const SimCameraModel::Port &port = SimCameraModel::kPorts[m_port];
    const SimCameraModel::Speed &speed = port.speeds[m_speed];
    using T = ParamInfo;
    switch (id) {
    case PARAM_HEAD_SER_NUM_ALPHA: p->type = T::Text; p->text = SimCameraModel::kSerial; return true;
    case PARAM_CHIP_NAME: p->type = T::Text; p->text = SimCameraModel::kChipName; return true;
    case PARAM_DD_VERSION: p->type = T::UInt16; p->cur = p->min = p->max = SimCameraModel::kDriverVersion; return true;
    case PARAM_CAM_FW_VERSION: p->type = T::UInt16; p->cur = p->min = p->max = SimCameraModel::kFirmwareVersion; return true;
    case PARAM_FRAME_CAPABLE: p->type = T::Bool; p->cur = 0; p->max = 1; return true;
    case PARAM_PMODE:
        p->type = T::Enum; p->writable = true; p->cur = m_pmode;
        p->entries = {{PMODE_NORMAL, "Normal"}};
        return true;
    case PARAM_READOUT_PORT:
        p->type = T::Enum; p->writable = true; p->cur = port.value;
        for (const SimCameraModel::Port &q : SimCameraModel::kPorts)
            p->entries.emplace_back(q.value, q.name);
        return true;
    case PARAM_SPDTAB_INDEX:
        // The range depends on the current port, so it is re-read on every call.
        p->type = T::Int16; p->writable = true; p->cur = m_speed; p->min = 0; p->max = port.speedCount - 1; return true;
    case PARAM_PIX_TIME: p->type = T::UInt16; p->cur = p->min = p->max = speed.pixelTimeNs; return true;
    case PARAM_BIT_DEPTH: p->type = T::Int16; p->cur = p->min = p->max = speed.bitDepth; return true;
    case PARAM_GAIN_INDEX:
        p->type = T::Int16; p->writable = true; p->cur = m_gain;
        p->min = SimCameraModel::kGainMin; p->max = SimCameraModel::kGainMax; p->inc = SimCameraModel::kGainIncrement;
        return true;
    case PARAM_SER_SIZE: p->type = T::UInt16; p->cur = p->min = p->max = SimGeometry::kSensorWidth; return true;
    case PARAM_PAR_SIZE: p->type = T::UInt16; p->cur = p->min = p->max = SimGeometry::kSensorHeight; return true;
    case PARAM_CLEAR_CYCLES: p->type = T::UInt16; p->writable = true; p->cur = m_clearCycles; p->max = 16; return true;
    case PARAM_CLEAR_MODE:
        p->type = T::Enum; p->writable = true; p->cur = m_clearMode;
        p->entries = {{CLEAR_NEVER, "Never"}, {CLEAR_PRE_EXPOSURE, "Pre-Exposure"}, {CLEAR_PRE_SEQUENCE, "Pre-Sequence"}};
        return true;
    case PARAM_TEMP:
        // Reported in hundredths of a degree: -15.234 °C gives -1523.
        p->type = T::Int16; p->cur = std::lround(m_cabinet.sensorCelsius() * 100.0);
        p->min = -5000; p->max = 5000;
        return true;
    case PARAM_TEMP_SETPOINT:
        p->type = T::Int16; p->writable = true; p->cur = std::lround(m_cabinet.sensorSetPoint() * 100.0);
        p->min = SimCameraModel::kSetPointMin; p->max = SimCameraModel::kSetPointMax;
        return true;
    case PARAM_PP_INDEX:
        p->type = T::Int16; p->writable = true; p->cur = m_ppIndex; p->max = SimCameraModel::kFeatureCount - 1; return true;
    case PARAM_PP_FEAT_NAME: p->type = T::Text; p->text = SimCameraModel::kFeatureName; return true;
    case PARAM_PP_PARAM_INDEX: p->type = T::Int16; p->writable = true; p->cur = m_ppParamIndex; p->max = 0; return true;
    case PARAM_PP_PARAM_NAME: p->type = T::Text; p->text = SimCameraModel::kFeatureParamName; return true;
    case PARAM_PP_PARAM: p->type = T::UInt32; p->writable = true; p->cur = m_defectCorrection; p->max = 1; return true;
    default:
        return false; // unknown ids, and smart streaming, which this camera does not have
    }
}

int SimCamera::getParam(uint32_t id, int16_t attribute, void *value)
{
    if (!value)
        return PL_ERR_BAD_ARGUMENT;
    ParamInfo p;
    // A parameter counts only when it is described here and SimCameraSystem reports it available;
    // ATTR_AVAIL answers with that flag and succeeds even for unknown ids.
    const bool known = describe(id, &p) && SimCameraSystem::instance().parameterAvailable(id);
    if (attribute == ATTR_AVAIL) {
        *static_cast<pl_bool *>(value) = known ? PL_TRUE : PL_FALSE;
        return PL_ERR_NONE;
    }
    if (!known)
        return PL_ERR_PARAM_NOT_AVAILABLE;
    const bool isText = p.type == ParamInfo::Text;
    const bool isEnum = p.type == ParamInfo::Enum;
    // Enum limits come from the entry values, so ATTR_MIN and ATTR_MAX report the smallest and
    // largest entry.
    if (isEnum && !p.entries.empty()) {
        p.min = p.max = p.entries.front().first;
        for (const auto &e : p.entries) {
            p.min = std::min<int64_t>(p.min, e.first);
            p.max = std::max<int64_t>(p.max, e.first);
        }
    }
    switch (attribute) {
    case ATTR_CURRENT:
        if (isText)
            copyText(static_cast<char *>(value), PL_TEXT_PARAM_LEN, p.text);
        else
            writeValue(p.type, p.cur, value);
        return PL_ERR_NONE;
    case ATTR_COUNT: {
        uint32_t count;
        if (isEnum)
            count = static_cast<uint32_t>(p.entries.size());
        else if (isText)
            count = static_cast<uint32_t>(p.text.size() + 1);
        else
            count = static_cast<uint32_t>((p.max - p.min) / std::max<int64_t>(1, p.inc) + 1);
        *static_cast<uint32_t *>(value) = count;
        return PL_ERR_NONE;
    }
    case ATTR_MIN:
    case ATTR_MAX:
    case ATTR_INCREMENT:
        if (isText)
            return PL_ERR_ATTR_NOT_SUPPORTED;
        // Enums report the limits derived above and the default increment of 1.
        writeValue(p.type, attribute == ATTR_MIN ? p.min : attribute == ATTR_MAX ? p.max : p.inc, value);
        return PL_ERR_NONE;
    default:
        return PL_ERR_BAD_ARGUMENT;
    }
}

int SimCamera::setParam(uint32_t id, const void *value)
{
    if (!value)
        return PL_ERR_BAD_ARGUMENT;
    ParamInfo p;
    if (!describe(id, &p) || !SimCameraSystem::instance().parameterAvailable(id))
        return PL_ERR_PARAM_NOT_AVAILABLE;
    if (!p.writable)
        return PL_ERR_PARAM_READ_ONLY;
    // Reads with the parameter's own width; a UInt16 parameter reads two bytes from the buffer.
    const int64_t v = readValue(p.type, value);
    if (p.type == ParamInfo::Enum) {
        if (std::none_of(p.entries.begin(), p.entries.end(), [v](const auto &e) { return e.first == v; }))
            return PL_ERR_VALUE_OUT_OF_RANGE;
    } else if (v < p.min || v > p.max || (v - p.min) % std::max<int64_t>(1, p.inc) != 0) {
        return PL_ERR_VALUE_OUT_OF_RANGE;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Readout settings are refused while acquiring, because beginAcquisition copied them for
        // the running worker; other parameters may change at any time.
        if ((m_streaming || m_sequenceRunning)
            && (id == PARAM_READOUT_PORT || id == PARAM_SPDTAB_INDEX || id == PARAM_GAIN_INDEX || id == PARAM_PMODE))
            return PL_ERR_BUSY;
    }
    switch (id) {
    case PARAM_PMODE: m_pmode = static_cast<int32_t>(v); break;
    case PARAM_READOUT_PORT:
        // Choosing the port already selected keeps the speed index; another port resets it to 0,
        // since each port has its own speed count.
        for (int i = 0; i < SimCameraModel::kPortCount; ++i)
            if (SimCameraModel::kPorts[i].value == v && i != m_port) {
                m_port = i;
                m_speed = 0;
            }
        break;
    case PARAM_SPDTAB_INDEX: m_speed = static_cast<int>(v); break;
    case PARAM_GAIN_INDEX: m_gain = static_cast<int>(v); break;
    case PARAM_CLEAR_CYCLES: m_clearCycles = static_cast<uint16_t>(v); break;
    case PARAM_CLEAR_MODE: m_clearMode = static_cast<int32_t>(v); break;
    // The value is in hundredths: -1500 sets -15.0 °C.
    case PARAM_TEMP_SETPOINT: m_cabinet.setSensorSetPoint(v / 100.0); break;
    // A new feature index restarts its parameter index at 0.
    case PARAM_PP_INDEX: m_ppIndex = static_cast<int16_t>(v); m_ppParamIndex = 0; break;
    case PARAM_PP_PARAM_INDEX: m_ppParamIndex = static_cast<int16_t>(v); break;
    case PARAM_PP_PARAM: m_defectCorrection = static_cast<uint32_t>(v); break;
    default: return PL_ERR_PARAM_READ_ONLY;
    }
    return PL_ERR_NONE;
}

int SimCamera::enumLength(uint32_t id, uint32_t index, uint32_t *length)
{
    if (!length)
        return PL_ERR_BAD_ARGUMENT;
    ParamInfo p;
    if (!describe(id, &p) || !SimCameraSystem::instance().parameterAvailable(id))
        return PL_ERR_PARAM_NOT_AVAILABLE;
    if (p.type != ParamInfo::Enum || index >= p.entries.size())
        return PL_ERR_BAD_ARGUMENT;
    *length = static_cast<uint32_t>(p.entries[index].second.size() + 1);
    return PL_ERR_NONE;
}

int SimCamera::enumEntry(uint32_t id, uint32_t index, int32_t *value, char *desc, uint32_t length)
{
    if (!value || !desc || length == 0)
        return PL_ERR_BAD_ARGUMENT;
    ParamInfo p;
    if (!describe(id, &p) || !SimCameraSystem::instance().parameterAvailable(id))
        return PL_ERR_PARAM_NOT_AVAILABLE;
    if (p.type != ParamInfo::Enum || index >= p.entries.size())
        return PL_ERR_BAD_ARGUMENT;
    *value = p.entries[index].first;
    copyText(desc, length, p.entries[index].second);
    return PL_ERR_NONE;
}

// --- acquisition set-up -----------------------------------------------------------------------

int SimCamera::checkRegion(uint16_t regionCount, const pl_region *regions, Setup *s) const
{
    // Exactly one region is supported.
    if (regionCount != 1 || !regions)
        return PL_ERR_BAD_REGION;
    const pl_region &r = regions[0];
    // Ends are inclusive and must lie on the sensor.
    if (r.serialStart > r.serialEnd || r.parallelStart > r.parallelEnd || r.serialEnd >= SimGeometry::kSensorWidth
        || r.parallelEnd >= SimGeometry::kSensorHeight)
        return PL_ERR_BAD_REGION;
    if (r.serialBin < 1 || r.parallelBin < 1 || r.serialBin > SimCameraModel::kMaxBinning
        || r.parallelBin > SimCameraModel::kMaxBinning)
        return PL_ERR_BAD_REGION;
    s->x = r.serialStart;
    s->y = r.parallelStart;
    s->width = r.serialEnd - r.serialStart + 1;
    s->height = r.parallelEnd - r.parallelStart + 1;
    s->binX = r.serialBin;
    s->binY = r.parallelBin;
    // Each direction must hold at least one whole binned pixel.
    if (s->width < s->binX || s->height < s->binY)
        return PL_ERR_BAD_REGION;
    // Partial bins are dropped, at two bytes per pixel: 101 x 100 with 2 x 2 binning gives 50 x 50
    // x 2 = 5000 bytes.
    s->frameBytes = static_cast<uint32_t>((s->width / s->binX) * (s->height / s->binY) * 2);
    return PL_ERR_NONE;
}

int SimCamera::setupSeq(uint16_t exposureCount, uint16_t regionCount, const pl_region *regions, int16_t mode,
                        uint32_t exposureMs, uint32_t *frameBytes)
{
    // Only a single timed exposure per sequence is accepted.
    if (!frameBytes || exposureCount != 1 || mode != PL_EXPOSE_TIMED)
        return PL_ERR_BAD_ARGUMENT;
    return setup(regionCount, regions, exposureMs, false, frameBytes);
}

int SimCamera::setupCont(uint16_t regionCount, const pl_region *regions, int16_t mode, uint32_t exposureMs,
                         uint32_t *frameBytes, int16_t bufferMode)
{
    // Only the circular overwrite buffer mode is accepted.
    if (!frameBytes || mode != PL_EXPOSE_TIMED || bufferMode != PL_CIRC_OVERWRITE)
        return PL_ERR_BAD_ARGUMENT;
    return setup(regionCount, regions, exposureMs, true, frameBytes);
}

int SimCamera::setup(uint16_t regionCount, const pl_region *regions, uint32_t exposureMs, bool continuous,
                     uint32_t *frameBytes)
{
    // A finished sequence is not busy, so a new set-up may follow it directly.
    if (busy())
        return PL_ERR_BUSY;
    Setup s;
    const int err = checkRegion(regionCount, regions, &s);
    if (err != PL_ERR_NONE)
        return err;
    s.exposureMs = exposureMs;
    s.continuous = continuous;
    s.valid = true;
    // Replaced only on success; a rejected region keeps the previous set-up.
    m_setup = s;
    *frameBytes = s.frameBytes;
    return PL_ERR_NONE;
}

bool SimCamera::busy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A completed sequence counts as idle, so starting again without finishSeq works;
    // beginAcquisition collects its thread.
    return m_streaming || (m_sequenceRunning && m_status != PL_STATUS_COMPLETE);
}

double SimCamera::readoutMs(const Setup &s) const
{
    // Binned pixel count times pixel time: 1000 x 1000 pixels at 100 ns give 100 ms. m_pixelTimeNs
    // is copied by beginAcquisition, so this is meaningful only after it.
    return (s.width / s.binX) * static_cast<double>(s.height / s.binY) * m_pixelTimeNs / 1e6;
}

// --- acquisition ------------------------------------------------------------------------------

int SimCamera::startSeq(void *frame)
{
    if (!frame)
        return PL_ERR_BAD_ARGUMENT;
    if (!m_setup.valid || m_setup.continuous)
        return PL_ERR_NOT_SET_UP;
    if (busy())
        return PL_ERR_BUSY;
    // Runs before the thread starts, so the status is already EXPOSING when startSeq returns.
    beginAcquisition(false);
    // The exposure starts now, not when the thread gets going.
    m_thread = std::thread(&SimCamera::runSingle, this, m_setup, static_cast<uint16_t *>(frame),
                           SimCameraSystem::instance().nextFrameIndex(), m_cabinet.clock().nowMsExact());
    return PL_ERR_NONE;
}

int SimCamera::finishSeq()
{
    stopAcquisition();
    return PL_ERR_NONE;
}

int SimCamera::startCont(void *buffer, uint32_t bytes)
{
    if (!buffer)
        return PL_ERR_BAD_ARGUMENT;
    if (!m_setup.valid || !m_setup.continuous)
        return PL_ERR_NOT_SET_UP;
    // Two slots at least: with one, the newest frame would be rewritten by the very next one.
    if (bytes / m_setup.frameBytes < 2)
        return PL_ERR_BUFFER_TOO_SMALL;
    if (busy())
        return PL_ERR_BUSY;
    beginAcquisition(true);
    // Only whole slots are used; a buffer of 2.5 frames gives 2 slots and leaves the rest unused.
    m_thread = std::thread(&SimCamera::runStream, this, m_setup, static_cast<uint8_t *>(buffer),
                           bytes / m_setup.frameBytes, m_cabinet.clock().nowMsExact());
    return PL_ERR_NONE;
}

void SimCamera::beginAcquisition(bool streaming)
{
    stopAcquisition(); // collects a completed, unfinished sequence
    const SimCameraModel::Speed &speed = SimCameraModel::kPorts[m_port].speeds[m_speed];
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied under the lock because the worker's expose() reads them from another thread.
        m_readNoise = speed.readNoise;
        m_pixelTimeNs = speed.pixelTimeNs;
        m_adcPerElectron = SimCameraModel::adcPerElectron(m_gain);
        m_hideDefects = m_defectCorrection != 0;
        m_status = PL_STATUS_EXPOSING;
        m_bytesArrived = 0;
        m_latest = nullptr;
        (streaming ? m_streaming : m_sequenceRunning) = true;
    }
    // Cleared only after the previous worker was joined, so that worker cannot see a cleared flag.
    m_stop = false;
}

int SimCamera::stopCont()
{
    stopAcquisition();
    return PL_ERR_NONE;
}

int SimCamera::abort()
{
    stopAcquisition();
    return PL_ERR_NONE;
}

void SimCamera::stopAcquisition()
{
    m_stop = true;
    // Wakes sleepUntil so the stop predicate is seen at once, including in the endless wait after
    // a lost frame.
    m_cabinet.clock().wake();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach(); // called from the callback itself: the loop ends on the stop flag
        else
            m_thread.join();
    }
    // Once joined, the worker can no longer publish, so this reset is final.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = PL_STATUS_IDLE;
    m_bytesArrived = 0;
    m_latest = nullptr;
    m_streaming = false;
    m_sequenceRunning = false;
}

int SimCamera::latestFrame(void **frame)
{
    if (!frame)
        return PL_ERR_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only a stream has a latest frame; it stays null until the first frame is published.
    if (!m_streaming)
        return PL_ERR_NOT_SET_UP;
    if (!m_latest)
        return PL_ERR_NO_FRAME;
    *frame = m_latest;
    return PL_ERR_NONE;
}

int SimCamera::checkStatus(int16_t *status, uint32_t *bytesArrived)
{
    if (!status || !bytesArrived)
        return PL_ERR_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    *status = m_status;
    *bytesArrived = m_bytesArrived;
    return PL_ERR_NONE;
}

int SimCamera::registerCallback(int32_t event, pl_callback callback, void *context)
{
    if (event != PL_CALLBACK_EOF || !callback)
        return PL_ERR_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = callback;
    m_callbackContext = context;
    return PL_ERR_NONE;
}

int SimCamera::deregisterCallback(int32_t event)
{
    if (event != PL_CALLBACK_EOF)
        return PL_ERR_BAD_ARGUMENT;
    // Wait out a callback in flight, so none runs after this returns.
    std::lock_guard<std::mutex> delivering(m_deliverMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = nullptr;
    m_callbackContext = nullptr;
    return PL_ERR_NONE;
}

void SimCamera::deliver()
{
    std::lock_guard<std::mutex> delivering(m_deliverMutex);
    pl_callback callback;
    void *context;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Checked while holding m_deliverMutex, so a stop or a deregistration cannot be followed
        // by a callback from this path.
        if (m_stop)
            return;
        callback = m_callback;
        context = m_callbackContext;
    }
    if (callback) {
        ++SimCameraSystem::instance().callbacks;
        callback(context);
    }
}

bool SimCamera::expose(const Setup &s, double startMs, uint16_t *out, uint64_t frameIndex)
{
    SimCameraSystem &system = SimCameraSystem::instance();
    // A false result leaves the caller to decide: runSingle waits for a stop, runStream moves on
    // to the next exposure.
    if (system.notResponding())
        return false;
    if (system.takeFrameLoss()) {
        ++system.framesLost;
        return false;
    }
    SimFrameRequest req;
    req.x = s.x;
    req.y = s.y;
    req.width = s.width;
    req.height = s.height;
    req.binX = s.binX;
    req.binY = s.binY;
    // The window starts at the acquisition's own start, not at render time, so cabinet changes
    // during the exposure are integrated.
    req.segments = m_cabinet.exposureSegments(startMs, startMs + s.exposureMs);
    req.filterNm = m_cabinet.filterWavelengths();
    req.sensorCelsius = m_cabinet.sensorCelsius();
    req.bias = SimCameraModel::kBias;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        req.adcPerElectron = m_adcPerElectron;
        req.readNoise = m_readNoise;
        req.defectCorrection = m_hideDefects;
    }
    req.seed = system.noiseSeed();
    req.frameIndex = frameIndex;
    // The buffer size is given in 16-bit pixels, frameBytes / 2.
    if (!m_cabinet.renderer().render(req, out, s.frameBytes / 2))
        return false;
    ++system.framesCompleted;
    return true;
}

void SimCamera::runSingle(Setup s, uint16_t *frame, uint64_t frameIndex, double t0)
{
    VirtualClock &clock = m_cabinet.clock();
    const auto stop = [this] { return m_stop.load(); };
    // The injected door fault opens the door halfway through the exposure.
    if (SimCameraSystem::instance().doorOpensDuringExposure())
        m_cabinet.scheduleDoor(true, t0 + s.exposureMs / 2.0);
    // True means stopped; the thread then leaves, and stopAcquisition sets the idle state.
    if (clock.sleepUntil(t0 + s.exposureMs, stop))
        return;

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_status = PL_STATUS_READING;
    }
    // The readout phase ends at exposure plus readoutMs, after which the frame is rendered.
    if (clock.sleepUntil(t0 + s.exposureMs + readoutMs(s), stop))
        return;
    if (!expose(s, t0, frame, frameIndex)) {
        clock.sleepUntil(kForever, stop); // the frame never comes; only a stop ends the wait
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Re-checked under the lock so that a stop racing with completion publishes nothing.
        if (m_stop)
            return;
        m_status = PL_STATUS_COMPLETE;
        m_bytesArrived = s.frameBytes;
    }
    deliver();
}

void SimCamera::runStream(Setup s, uint8_t *buffer, uint32_t slots, double start)
{
    VirtualClock &clock = m_cabinet.clock();
    const auto stop = [this] { return m_stop.load(); };
    const double readout = readoutMs(s);
    // Counts published frames only, so a lost frame does not use up a slot.
    uint64_t n = 0;
    while (!m_stop) {
        if (SimCameraSystem::instance().doorOpensDuringExposure())
            m_cabinet.scheduleDoor(true, start + s.exposureMs / 2.0);
        const double end = start + s.exposureMs + readout;
        if (clock.sleepUntil(end, stop))
            return;
        // Frames rotate through the slots: with 3 slots, frames 0, 1, 2 and 3 use slots 0, 1, 2
        // and 0.
        uint8_t *slot = buffer + static_cast<size_t>(n % slots) * s.frameBytes;
        if (expose(s, start, reinterpret_cast<uint16_t *>(slot), SimCameraSystem::instance().nextFrameIndex())) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stop)
                    return;
                m_latest = slot;
                m_status = PL_STATUS_COMPLETE;
                m_bytesArrived = s.frameBytes;
            }
            deliver();
            ++n;
        }
        // The next exposure follows the readout; when rendering fell behind, it starts now
        // (the frames in between are skipped, as a camera drops frames nobody collects).
        start = end;
        const double now = clock.nowMsExact();
        // With exposure 100, readout 10 and start 0, end is 110; if now is 250, past 220, the next
        // exposure starts at 250.
        if (now > start + s.exposureMs + readout)
            start = now;
    }
}
