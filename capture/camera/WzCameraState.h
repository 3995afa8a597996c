#pragma once
// The camera's progress as it reports it to the capture service and to QML ("WzCapture" 1.0).
#include <QObject>

class WzCameraState : public QObject {
    Q_OBJECT
public:
    enum CameraState {
        None = 0,                 // no state reported yet
        Connecting = 1,           // connect requested; also the state a new camera starts in
        Connected = 2,            // SDK up, camera opened and configured
        PreviewStarting = 3,      // preview requested
        PreviewStarted = 4,       // continuous acquisition running
        PreviewStopping = 5,      // preview stop requested (or stopped for a capture)
        PreviewStopped = 6,       // continuous acquisition stopped, or failed to start
        AutoExposure = 7,         // auto exposure measuring
        AutoExposureFinished = 8, // auto exposure result stored as the exposure time
        CaptureInit = 9,          // a capture request was taken up; sequence being set up
        CaptureAborting = 10,     // abort requested
        CaptureAborted = 11,      // request ended by an abort or by a frame that could not be taken
        Exposure = 12,            // one exposure of the request is running
        Image = 13,               // exposure time elapsed; waiting for the frame
        CaptureFinished = 14,     // one frame of the request is complete and processed
        Disconnecting = 15,       // worker loop left
        Disconnected = 16,        // camera closed; also reported when the camera stops answering
        CameraNotFound = 17,      // SDK failed, no camera present, or the camera could not be configured
        Error = 18                // defined for clients; no camera reports it
    };
    Q_ENUM(CameraState)

    explicit WzCameraState(QObject *parent = nullptr);

    // Registers the enum as the meta-type "WzCameraState::CameraState" (queued signals) once.
    static void registerMetaType();
};
