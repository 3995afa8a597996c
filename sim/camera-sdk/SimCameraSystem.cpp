/*
 * Implements the simulated SDK as one process-wide object. init and uninit bracket all use,
 * name/open/close manage at most one camera under a positive handle, and camera() resolves a
 * handle for each per-camera call. Under the system lock a camera is only taken out of the table;
 * stopping it, which joins its thread, happens after the lock is released. Fault flags are atomics
 * set from control code and read by acquisition threads. notResponding combines a permanent flag
 * with an absolute simulated-time deadline.
 */
#include "SimCameraSystem.h"

#include "SimCameraControl.h"
#include "SimCameraModel.h"
#include "VirtualCabinet.h"
#include "WzLogSimCamera.h"

#include <QDebug>

#include <cstring>
#include <vector>

SimCameraSystem &SimCameraSystem::instance()
{
    // Created with new and never deleted, so no destructor runs at process exit; the
    // function-local static makes first creation thread-safe.
    static SimCameraSystem *system = new SimCameraSystem; // outlives every SDK thread
    return *system;
}

VirtualCabinet &SimCameraSystem::cabinet()
{
    return VirtualCabinet::shared();
}

bool SimCameraSystem::fail(int code)
{
    // Success leaves the stored code as it was, so an earlier error is not cleared by a later
    // successful call.
    if (code == PL_ERR_NONE)
        return true;
    m_lastError = static_cast<int16_t>(code);
    return false;
}

const char *SimCameraSystem::message(int code)
{
    switch (code) {
    case PL_ERR_NONE: return "No error";
    case PL_ERR_NOT_INITIALIZED: return "The camera library is not initialized";
    case PL_ERR_ALREADY_INITIALIZED: return "The camera library is already initialized";
    case PL_ERR_BAD_ARGUMENT: return "Invalid argument";
    case PL_ERR_NO_CAMERA: return "No camera of that index or name";
    case PL_ERR_CAMERA_OPEN: return "The camera is already open";
    case PL_ERR_BAD_HANDLE: return "Invalid camera handle";
    case PL_ERR_PARAM_NOT_AVAILABLE: return "Parameter not available on this camera";
    case PL_ERR_PARAM_READ_ONLY: return "Parameter is read-only";
    case PL_ERR_ATTR_NOT_SUPPORTED: return "Attribute not supported for this parameter";
    case PL_ERR_VALUE_OUT_OF_RANGE: return "Value out of range";
    case PL_ERR_BAD_REGION: return "Invalid region or binning";
    case PL_ERR_NOT_SET_UP: return "The acquisition is not set up";
    case PL_ERR_BUSY: return "An acquisition is running";
    case PL_ERR_BUFFER_TOO_SMALL: return "Buffer too small for one frame";
    case PL_ERR_NO_FRAME: return "No frame available yet";
    case PL_ERR_CAMERA_NOT_RESPONDING: return "The camera is not responding";
    default: return "Unknown error";
    }
}

int SimCameraSystem::init()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_initialized)
            return PL_ERR_ALREADY_INITIALIZED;
        // The flag is set under the lock before anything else, so a concurrent second init gets
        // ALREADY_INITIALIZED.
        m_initialized = true;
    }
    // Restarting frame numbering with a fixed noise seed makes the frames after each init repeat
    // the same noise.
    m_frameIndex = 0;
    m_lastError = PL_ERR_NONE;
    const QString spec = cabinet().faultSpec();
    QString error;
    // Fault settings from before are not reset here; the spec adds to them. A bad spec is only
    // logged and init still succeeds.
    if (!spec.isEmpty() && !SimCameraControl::applyFaultSpec(spec, &error))
        qCWarning(wzLogSimCamera, "Simulated camera: %s", qPrintable(error));
    return PL_ERR_NONE;
}

int SimCameraSystem::uninit()
{
    std::map<int16_t, std::shared_ptr<SimCamera>> cameras;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialized)
            return PL_ERR_NOT_INITIALIZED;
        m_initialized = false;
        // Empties the table under the lock; each camera is stopped afterwards, outside it. A
        // camera is freed when this map goes out of scope unless a caller of camera() still holds
        // it.
        cameras.swap(m_cameras);
    }
    for (auto &entry : cameras)
        entry.second->stopAcquisition();
    return PL_ERR_NONE;
}

int SimCameraSystem::total(int16_t *count)
{
    if (!count)
        return PL_ERR_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialized)
        return PL_ERR_NOT_INITIALIZED;
    *count = m_noCamera ? 0 : 1;
    return PL_ERR_NONE;
}

int SimCameraSystem::name(int16_t index, char *name)
{
    if (!name)
        return PL_ERR_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialized)
        return PL_ERR_NOT_INITIALIZED;
    if (m_noCamera || index != 0)
        return PL_ERR_NO_CAMERA;
    // Copies at most PL_CAM_NAME_LEN - 1 characters and terminates explicitly, so a longer name is
    // truncated.
    std::strncpy(name, SimCameraModel::kName, PL_CAM_NAME_LEN - 1);
    name[PL_CAM_NAME_LEN - 1] = '\0';
    return PL_ERR_NONE;
}

int SimCameraSystem::open(const char *name, int16_t *handle, int16_t mode)
{
    if (!name || !handle || mode != PL_OPEN_EXCLUSIVE)
        return PL_ERR_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialized)
        return PL_ERR_NOT_INITIALIZED;
    if (m_noCamera || std::strcmp(name, SimCameraModel::kName) != 0)
        return PL_ERR_NO_CAMERA;
    // Only one camera can be open at a time; a second open fails even with a valid name.
    if (!m_cameras.empty())
        return PL_ERR_CAMERA_OPEN;
    const int16_t h = m_nextHandle++;
    // After 32767 the int16_t handle wraps to a non-positive value and is reset to 1, so handles
    // stay positive.
    if (m_nextHandle <= 0)
        m_nextHandle = 1;
    m_cameras[h] = std::make_shared<SimCamera>(cabinet());
    *handle = h;
    return PL_ERR_NONE;
}

int SimCameraSystem::close(int16_t handle)
{
    std::shared_ptr<SimCamera> cam;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialized)
            return PL_ERR_NOT_INITIALIZED;
        auto it = m_cameras.find(handle);
        if (it == m_cameras.end())
            return PL_ERR_BAD_HANDLE;
        cam = it->second;
        // Removed from the table first, so camera() stops finding it before its thread is stopped.
        m_cameras.erase(it);
    }
    cam->stopAcquisition();
    // Our side is released either way; a camera that stopped answering still reports it.
    return notResponding() ? PL_ERR_CAMERA_NOT_RESPONDING : PL_ERR_NONE;
}

std::shared_ptr<SimCamera> SimCameraSystem::camera(int16_t handle, int *error)
{
    std::shared_ptr<SimCamera> cam;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialized) {
            *error = PL_ERR_NOT_INITIALIZED;
            return nullptr;
        }
        auto it = m_cameras.find(handle);
        if (it == m_cameras.end()) {
            *error = PL_ERR_BAD_HANDLE;
            return nullptr;
        }
        // The shared_ptr is copied under the lock, so the camera stays alive even if close()
        // removes it concurrently.
        cam = it->second;
    }
    // Checked outside the lock. A non-responding camera still counts as open, but none of its
    // calls reach it.
    if (notResponding()) {
        *error = PL_ERR_CAMERA_NOT_RESPONDING;
        return nullptr;
    }
    *error = PL_ERR_NONE;
    return cam;
}

void SimCameraSystem::resetFaults()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_unavailable.clear();
    }
    // These are atomics and need no lock; initialisation and the open cameras are left untouched.
    m_noCamera = false;
    m_stopsAnswering = false;
    m_stopsAnsweringAt = -1;
    m_framesNeverArrive = 0;
    m_doorOpens = false;
    framesCompleted = 0;
    callbacks = 0;
    framesLost = 0;
}

bool SimCameraSystem::notResponding()
{
    if (m_stopsAnswering)
        return true;
    const double at = m_stopsAnsweringAt;
    // A negative deadline means none is set. Example: with the deadline at 1250 ms, the clock at
    // 1249.9 gives false and at 1250 gives true.
    return at >= 0 && cabinet().clock().nowMsExact() >= at;
}

void SimCameraSystem::setParameterAvailable(uint32_t id, bool available)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (available)
        m_unavailable.erase(id);
    else
        m_unavailable.insert(id);
}

bool SimCameraSystem::parameterAvailable(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_unavailable.count(id) == 0;
}

bool SimCameraSystem::takeFrameLoss()
{
    int n = m_framesNeverArrive.load();
    // A negative count loses every frame without being consumed. A positive one is decremented by
    // compare-and-swap; on failure, spurious or not, n is reloaded and the loop retries. Example:
    // 2 gives true and leaves 1, then true and 0, then false.
    while (n != 0) {
        if (n < 0)
            return true;
        if (m_framesNeverArrive.compare_exchange_weak(n, n - 1))
            return true;
    }
    return false;
}

bool SimCameraSystem::initialized()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_initialized;
}

int SimCameraSystem::openCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Always 0 or 1, because open() refuses a second camera.
    return static_cast<int>(m_cameras.size());
}
