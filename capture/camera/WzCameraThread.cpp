/*
 * Runs the camera's worker loop on its own thread, owned by the camera.
 */
#include "WzCameraThread.h"

#include "WzAbstractCamera.h"

WzCameraThread::WzCameraThread(WzAbstractCamera *camera) : QThread(camera), m_camera(camera) {}

void WzCameraThread::run() { m_camera->run(); }
