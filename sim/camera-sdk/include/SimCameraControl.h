#pragma once
// Control of the simulated camera SDK for tests and demonstrations (C++ only; the camera code
// itself uses camera_sdk.h and nothing of this).
//
// The SDK renders from the process-wide VirtualCabinet: tests reach it here to load a scene, set
// lights or the lens, and scale or step its clock so that exposures of minutes take milliseconds.
// Failures set here are observed through the C API exactly as the camera code sees them.
// At pl_pvcam_init the SDK also applies the faults named in NIVO_SIM_FAULTS and the scene
// (see SimFaults.h). Thread-safe.
#include "VirtualCabinet.h"

#include <QString>

#include <cstdint>

namespace SimCameraControl {

VirtualCabinet &cabinet();

// Clears every injected failure and the counters (not the cabinet).
void resetFaults();

// pl_cam_get_total reports no camera.
void setNoCamera(bool noCamera);
// From now on every call on an open camera fails with error 180 and no frame completes.
void setCameraStopsAnswering(bool stops);
// The same from the cabinet's time `simMs` on (-1: never).
void setCameraStopsAnsweringAt(double simMs);
// The parameter reads ATTR_AVAIL false and fails every other access.
void setParameterAvailable(uint32_t paramId, bool available);
// The next `count` frames are exposed but never complete (no callback, status stays reading);
// -1: every frame, 0: none.
void setFramesNeverArrive(int count);
// Every exposure opens the cabinet door halfway through (the door then stays open).
void setDoorOpensDuringExposure(bool opens);

// Applies a fault text (SimFaults syntax). False with `error` naming an unknown fault or value.
bool applyFaultSpec(const QString &spec, QString *error = nullptr);

struct Counters {
    uint64_t framesCompleted = 0;  // frames written into a caller's buffer
    uint64_t callbacks = 0;        // end-of-frame callbacks delivered
    uint64_t framesLost = 0;       // frames that never arrived (injected)
};
Counters counters();

bool sdkInitialized();
int openCameraCount();

} // namespace SimCameraControl
