/*
 * Registers the camera state enum once with Qt's meta-type system so queued signals can carry it.
 */
#include "WzCameraState.h"

WzCameraState::WzCameraState(QObject *parent) : QObject(parent) {}

void WzCameraState::registerMetaType()
{
    static const int id = qRegisterMetaType<WzCameraState::CameraState>("WzCameraState::CameraState");
    Q_UNUSED(id)
}
