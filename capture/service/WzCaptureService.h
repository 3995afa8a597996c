#pragma once
// The capture page's handle on the camera (QML type WzCaptureService): connection, live preview
// into the live view the page gives it (liveView), single and multi-frame captures with their
// progress, one catalogue entry per captured frame, the held marker frame and auto focus.
//
// Auto focus runs on the preview only: a capture that starts stops it, and so does the end of
// the preview (stopped, lost camera). The preview frame held here is dropped when the preview
// ends, so nothing measures or shows a frame of a preview that is over.
//
// Threads: everything here runs on the GUI thread. The camera reports its states from its worker
// thread; those reports arrive queued, in the camera's order. Per-frame facts (files, index,
// exposure, date, marker gray range) are taken from the record the camera queues with each
// finished frame, never read back from the camera's members.
//
// Buffers: the newest preview frame (8-bit) is held by WzPreviewFrame, the marker frame (16-bit)
// by WzHeldMarker, each under its own lock; the two locks are never held together.
//
// The catalogue is one WzDatabaseService, made at the first catalogued frame and kept for the
// service's life.
#include "LiveImageView.h"
#include "WzAutoFocus.h"
#include "WzCameraState.h"
#include "WzCaptureSeries.h"
#include "WzHeldMarker.h"
#include "WzPreviewFrame.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class WzAbstractCamera;
class WzDatabaseService;
struct WzCapturedFrame;

class WzCaptureService : public QObject {
    Q_OBJECT
    Q_PROPERTY(int isSecondChemi READ isSecondChemi WRITE setIsSecondChemi)
    Q_PROPERTY(int previewExposureMs READ previewExposureMs WRITE setPreviewExposureMs)
    Q_PROPERTY(int exposurePercent MEMBER m_exposurePercent)
    Q_PROPERTY(int captureCount MEMBER m_captureCount)
    Q_PROPERTY(int captureIndex MEMBER m_captureIndex)
    Q_PROPERTY(int capturedCount MEMBER m_capturedCount)
    Q_PROPERTY(WzCameraState::CameraState cameraState READ cameraState NOTIFY cameraStateChanged)
    Q_PROPERTY(QString leftExposureTime MEMBER m_leftExposureTime)
    Q_PROPERTY(QString elapsedExposureTime MEMBER m_elapsedExposureTime)
    Q_PROPERTY(QString latestImageFile MEMBER m_latestImageFile)
    Q_PROPERTY(QString latestThumbFile MEMBER m_latestThumbFile)
    Q_PROPERTY(int cameraCount READ cameraCount CONSTANT)
    Q_PROPERTY(QString imagePath READ imagePath WRITE setImagePath NOTIFY imagePathChanged)
    Q_PROPERTY(bool isAutoExposure READ isAutoExposure WRITE setIsAutoExposure NOTIFY autoExposureChanged)
    Q_PROPERTY(int autoExposureMs READ autoExposureMs CONSTANT)
    Q_PROPERTY(bool storageWhite READ storageWhite WRITE setStorageWhite NOTIFY StorageWhiteChanged)
    // Whether the instrument controller is there (the page binds it to the controller object).
    // While it is not, captures that need a light are refused; true until told otherwise.
    Q_PROPERTY(bool controllerConnected READ controllerConnected WRITE setControllerConnected NOTIFY controllerConnectedChanged)
    // The view the preview is shown in and auto focus takes its region from (not owned; may go
    // away at any time, then there is none).
    Q_PROPERTY(LiveImageView *liveView READ liveView WRITE setLiveView NOTIFY liveViewChanged)

public:
    // DoorOpened and NotCatalogued come just before the Finished of a frame that was saved all the
    // same: the door opened while it was exposed (its row carries captureNote "doorOpened"), or
    // the catalogue did not take its row (the file exists, no row lists it).
    enum CaptureState { Init = 0, AutoExposure = 1, AutoExposureFinished = 2, Exposure = 3, Image = 4,
                        Finished = 5, Aborted = 6, DoorOpened = 7, NotCatalogued = 8 };
    Q_ENUM(CaptureState)

    // The camera comes from WzCameraFactory and is owned (and deleted) here.
    explicit WzCaptureService(QObject *parent = nullptr);
    ~WzCaptureService() override;

    Q_INVOKABLE void connectCamera();
    Q_INVOKABLE void disconnectCamera();
    // Results of the requests: true when the camera refused.
    Q_INVOKABLE bool enableCameraPreview(bool enabled, int binning, bool isSlow);
    Q_INVOKABLE bool enableCameraPreview(bool enabled, int binning);
    Q_INVOKABLE bool resetPreview();
    // Refused (true, nothing changed) while an earlier capture runs.
    Q_INVOKABLE bool capture(const QVariantMap &params);
    // True when the camera took the series; a refusal ends with captureState(Aborted).
    Q_INVOKABLE bool captureMulti(const QVariantMap &params);
    Q_INVOKABLE void abortCapture();
    Q_INVOKABLE int getCameraTemperature();
    Q_INVOKABLE void setCameraParam(const QString &paramName, const QVariant &paramVal);
    Q_INVOKABLE QVariant getCameraParam(const QString &paramName);

    // Marker (white-light reference) frame.
    Q_INVOKABLE bool getMarkerImage();
    Q_INVOKABLE bool hasMarkerImage(int threshold);
    Q_INVOKABLE void clearMarkerImage();
    Q_INVOKABLE QString saveMarkerImage(const QDateTime &dateTime);
    // Focus measures of the latest preview frame ("" without one): 0 the spread of the raw
    // frame, otherwise the sharpness of the 8-bit preview. The held marker is left as it is.
    Q_INVOKABLE QString getPreviewImageDiff(int diffType);
    Q_INVOKABLE QString getPreviewImageDiff();

    Q_INVOKABLE void startAutoFocus();
    Q_INVOKABLE void stopAutoFocus();

    int isSecondChemi() const { return m_isSecondChemi ? 1 : 0; }
    void setIsSecondChemi(int value) { m_isSecondChemi = value != 0; }
    int previewExposureMs() const { return m_previewExposureMs; }
    void setPreviewExposureMs(int ms);
    WzCameraState::CameraState cameraState() const { return m_cameraState; }
    int cameraCount() const { return m_camera ? 1 : 0; }
    QString imagePath() const { return m_imagePath; }
    void setImagePath(const QString &path);
    bool isAutoExposure() const { return m_isAutoExposure; }
    void setIsAutoExposure(bool on);
    int autoExposureMs() const;
    bool storageWhite() const { return m_storageWhite; }
    void setStorageWhite(bool on);

    // For tests and diagnostics.
    WzAbstractCamera *camera() const { return m_camera; }
    WzAutoFocus &autoFocus() { return m_autoFocus; }
    bool isCapturing() const { return m_capturing; }
    bool controllerConnected() const { return m_controllerConnected; }
    void setControllerConnected(bool connected);
    LiveImageView *liveView() const { return m_liveView.data(); }
    void setLiveView(LiveImageView *view);
    // The cabinet door, as the controller reports it: a frame exposed while the door opened (or
    // stood open) is kept but marked.
    Q_INVOKABLE void doorOpened();
    Q_INVOKABLE void doorClosed();
    qint64 groupId() const { return m_groupId; }
    int exposurePercent() const { return m_exposurePercent; }
    int captureCount() const { return m_captureCount; }
    int captureIndex() const { return m_captureIndex; }
    int capturedCount() const { return m_capturedCount; }
    QString latestImageFile() const { return m_latestImageFile; }
    QString latestThumbFile() const { return m_latestThumbFile; }
    QSize previewSize() const;
    QSize markerSize() const;
    // Start of the preview buffer (stable while the frame size is unchanged).
    const uchar *previewData() const;

signals:
    void cameraStateChanged(WzCameraState::CameraState state);
    void captureState(WzCaptureService::CaptureState state);
    void autoFocusFar(int step);
    void autoFocusNear(int step);
    void autoFocusStop();
    void autoFocusFinished();
    void autoFocusNewFrame();
    void imagePathChanged();
    void autoExposureChanged();
    void StorageWhiteChanged();
    void controllerConnectedChanged();
    void liveViewChanged();
    void SendStorageWhite(bool white);
    // One catalogue entry per captured frame, as it was handed to the catalogue.
    void frameCatalogued(const QVariantMap &entry, bool saved);

private slots:
    void previewImageUpdated();
    void captureTimer();
    void cameraStateUpdated(WzCameraState::CameraState state);
    void autoFocusGetImage();
    void autoFocusLog(const QString &msg);

private:
    void setCaptureParams(const QVariantMap &params);
    void setThumbPolarity(const QVariantMap &params);
    // A capture is about to start: a running auto focus ends first.
    void stopAutoFocusForCapture();
    // The preview is over (stopped, capture, lost camera): its frame is dropped, auto focus ends.
    void previewEnded();
    WzDatabaseService &catalogue();
    // The common start of capture() and captureMulti(): the request's parameters, group and
    // counters, Init, and the camera parameters both kinds share.
    void beginCapture(const QVariantMap &params, qint64 groupId, int captureCount);
    // Runs `start` (the camera's startCapture) as the running capture; when the camera refuses,
    // logs "<caller> refused by the camera (<code>)", ends the capture and reports Aborted.
    bool startCameraCapture(const char *caller, const std::function<int()> &start);
    void progressUpdate();
    void frameFinished();
    void endCapture();
    // Writes the held frame as the marker file of the capture `imageFile` (or, without one, of
    // dateTime under the image folder), scaled to exactly target (the held size when target is
    // empty), under a free name. "" when no frame is held or the write failed.
    QString writeMarker(const QDateTime &dateTime, QSize target, const QString &imageFile = QString());

    WzAutoFocus m_autoFocus;
    WzAbstractCamera *m_camera = nullptr;

    WzPreviewFrame m_preview; // holds a frame only while the preview runs
    QPointer<LiveImageView> m_liveView;
    std::unique_ptr<WzDatabaseService> m_catalogue;

    QTimer m_captureTimer;
    QVariantMap m_lastCaptureParams;

    WzHeldMarker m_marker;

    int m_previewExposureMs = 0;
    int m_exposurePercent = 0;
    int m_captureCount = 0;
    int m_captureIndex = 0;
    int m_capturedCount = 0;
    qint64 m_groupId = 0;
    QString m_leftExposureTime;
    QString m_elapsedExposureTime;
    QString m_latestImageFile;
    QString m_latestThumbFile;
    bool m_connected = false;
    QString m_imagePath;
    bool m_isAutoExposure = false;
    bool m_storageWhite = false;
    bool m_isSecondChemi = true;
    WzCameraState::CameraState m_cameraState = WzCameraState::None;
    bool m_capturing = false; // from an accepted capture request to its last frame or abort
    bool m_controllerConnected = true;
    bool m_doorOpen = false;
    bool m_doorOpenedInFrame = false; // since the current frame began
    // Refuses (logs, Aborted) a capture that needs a light while the controller is gone.
    bool refusedWithoutController(const QVariantMap &params, const char *caller);
};
