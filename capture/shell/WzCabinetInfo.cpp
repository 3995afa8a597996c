/*
 * virtualCamera() is fixed by the NIVO_REAL_CAMERA_SDK build flag; virtualController() compares
 * the configured USB backend with Virtual on each call.
 */
#include "WzCabinetInfo.h"

#include "WzUsbBackendChoice.h"

WzCabinetInfo::WzCabinetInfo(QObject *parent) : QObject(parent) {}

bool WzCabinetInfo::virtualCamera()
{
#if NIVO_REAL_CAMERA_SDK
    return false;
#else
    return true;
#endif
}

bool WzCabinetInfo::virtualController()
{
    return WzUsbBackendChoice::configured() == WzUsbBackendChoice::Kind::Virtual;
}
