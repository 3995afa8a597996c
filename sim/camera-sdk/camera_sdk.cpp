// The C functions of camera_sdk.h over the simulated camera system.
#include "camera_sdk.h"

#include "SimCameraSystem.h"

#include <cstring>

namespace {
// Every entry point goes through the one process-wide SimCameraSystem, so all handles, cameras and
// error state live in that single object.
SimCameraSystem &sys() { return SimCameraSystem::instance(); }

pl_bool result(int code)
{
    // PL_TRUE exactly when sys().fail accepts the code; every call routes its code through here,
    // PL_ERR_NONE included.
    return sys().fail(code) ? PL_TRUE : PL_FALSE;
}

// Runs `call` on the open camera of `handle`; the system lock is not held meanwhile.
template <typename F>
pl_bool onCamera(int16_t handle, F call)
{
    // Stays PL_ERR_NONE unless camera() finds no open camera for the handle; that code is then
    // what the call reports.
    int error = PL_ERR_NONE;
    // The shared_ptr keeps the SimCamera object alive while `call` runs without the system lock,
    // even if the handle is closed meanwhile.
    std::shared_ptr<SimCamera> cam = sys().camera(handle, &error);
    if (!cam)
        return result(error);
    // The lambda returns the camera's own error code, which result() turns into PL_TRUE or
    // PL_FALSE.
    return result(call(*cam));
}
} // namespace

extern "C" {

// Calls that need no open camera go straight to the system, whose error code result() converts.
pl_bool pl_pvcam_init(void) { return result(sys().init()); }
pl_bool pl_pvcam_uninit(void) { return result(sys().uninit()); }
pl_bool pl_cam_get_total(int16_t *totalCameras) { return result(sys().total(totalCameras)); }
pl_bool pl_cam_get_name(int16_t cameraIndex, char *name) { return result(sys().name(cameraIndex, name)); }
pl_bool pl_cam_open(const char *cameraName, int16_t *handle, int16_t openMode)
{
    return result(sys().open(cameraName, handle, openMode));
}
pl_bool pl_cam_close(int16_t handle) { return result(sys().close(handle)); }

pl_bool pl_get_param(int16_t handle, uint32_t paramId, int16_t attribute, void *value)
{
    // The lambdas capture the arguments by reference; onCamera runs them before it returns.
    return onCamera(handle, [&](SimCamera &c) { return c.getParam(paramId, attribute, value); });
}

pl_bool pl_set_param(int16_t handle, uint32_t paramId, const void *value)
{
    return onCamera(handle, [&](SimCamera &c) { return c.setParam(paramId, value); });
}

pl_bool pl_enum_str_length(int16_t handle, uint32_t paramId, uint32_t index, uint32_t *length)
{
    return onCamera(handle, [&](SimCamera &c) { return c.enumLength(paramId, index, length); });
}

pl_bool pl_get_enum_param(int16_t handle, uint32_t paramId, uint32_t index, int32_t *value, char *desc,
                          uint32_t length)
{
    return onCamera(handle, [&](SimCamera &c) { return c.enumEntry(paramId, index, value, desc, length); });
}

pl_bool pl_exp_setup_seq(int16_t handle, uint16_t exposureCount, uint16_t regionCount, const pl_region *regions,
                         int16_t exposureMode, uint32_t exposureMs, uint32_t *frameBytes)
{
    return onCamera(handle, [&](SimCamera &c) {
        return c.setupSeq(exposureCount, regionCount, regions, exposureMode, exposureMs, frameBytes);
    });
}

pl_bool pl_exp_start_seq(int16_t handle, void *frame)
{
    return onCamera(handle, [&](SimCamera &c) { return c.startSeq(frame); });
}

// The frame pointer and hbuf are ignored; only the handle selects the camera.
pl_bool pl_exp_finish_seq(int16_t handle, void *, int16_t)
{
    return onCamera(handle, [&](SimCamera &c) { return c.finishSeq(); });
}

pl_bool pl_exp_setup_cont(int16_t handle, uint16_t regionCount, const pl_region *regions, int16_t exposureMode,
                          uint32_t exposureMs, uint32_t *frameBytes, int16_t bufferMode)
{
    return onCamera(handle, [&](SimCamera &c) {
        return c.setupCont(regionCount, regions, exposureMode, exposureMs, frameBytes, bufferMode);
    });
}

pl_bool pl_exp_start_cont(int16_t handle, void *buffer, uint32_t bufferBytes)
{
    return onCamera(handle, [&](SimCamera &c) { return c.startCont(buffer, bufferBytes); });
}

// The ccsMode argument is ignored, so every mode stops streaming the same way.
pl_bool pl_exp_stop_cont(int16_t handle, int16_t)
{
    return onCamera(handle, [&](SimCamera &c) { return c.stopCont(); });
}

pl_bool pl_exp_get_latest_frame(int16_t handle, void **frame)
{
    return onCamera(handle, [&](SimCamera &c) { return c.latestFrame(frame); });
}

// The ccsMode argument is ignored here too.
pl_bool pl_exp_abort(int16_t handle, int16_t)
{
    return onCamera(handle, [&](SimCamera &c) { return c.abort(); });
}

pl_bool pl_exp_check_status(int16_t handle, int16_t *status, uint32_t *bytesArrived)
{
    return onCamera(handle, [&](SimCamera &c) { return c.checkStatus(status, bytesArrived); });
}

pl_bool pl_cam_register_callback(int16_t handle, int32_t event, pl_callback callback, void *context)
{
    return onCamera(handle, [&](SimCamera &c) { return c.registerCallback(event, callback, context); });
}

pl_bool pl_cam_deregister_callback(int16_t handle, int32_t event)
{
    return onCamera(handle, [&](SimCamera &c) { return c.deregisterCallback(event); });
}

// Reads the last error directly; this is the one call that does not go through result().
int16_t pl_error_code(void) { return sys().lastError(); }

pl_bool pl_error_message(int16_t code, char *message)
{
    // A null buffer fails through result() with PL_ERR_BAD_ARGUMENT.
    if (!message)
        return result(PL_ERR_BAD_ARGUMENT);
    // strncpy leaves the text unterminated when it fills the limit, so the last byte is set to
    // zero: a 300-character message comes out as its first 255 characters plus the zero.
    std::strncpy(message, SimCameraSystem::message(code), PL_ERROR_MSG_LEN - 1);
    message[PL_ERROR_MSG_LEN - 1] = '\0';
    // Returns PL_TRUE for any code without going through result(); message() alone decides the
    // text.
    return PL_TRUE;
}

} // extern "C"
