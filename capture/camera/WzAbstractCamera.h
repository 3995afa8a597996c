#pragma once
// The camera as the capture service sees it. A camera object is created by the service in the GUI
// thread and stays owned by it; it runs its acquisition in a worker thread of its own, reports its
// progress as WzCameraState values (signal cameraState, emitted from the worker thread, so
// connections to GUI-thread receivers are queued), and hands frames and per-frame facts over as
// copies made under its locks.
//
// Thread use: every public method may be called from the GUI thread while the worker runs.
// The parameter map is guarded by the parameter lock (a std::mutex owned here); setParam/getParam
// take it. Lock order where a camera holds two: image lock, raw-frame lock, parameter lock.
#include "WzCameraState.h"
#include "WzCapturedFrame.h"

#include <QDateTime>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <atomic>
#include <mutex>

class ImageBuffer;

class WzAbstractCamera : public QObject {
    Q_OBJECT
public:
    // Results of the requests (enablePreview, startCapture): 0 means the worker will act on it.
    enum RequestResult {
        Accepted = 0,
        EmptyRequest = 1, // startCapture with no exposure: nothing changes
        Busy = 2,         // a capture request is still active
        NotReady = 3      // the camera is not connected, or connecting failed
    };
    // Results of getMarkerImage.
    enum MarkerResult { MarkerOk = 0, MarkerNoBuffer = 2, MarkerEmpty = 3 };

    explicit WzAbstractCamera(QObject *parent = nullptr);
    ~WzAbstractCamera() override;

    // Named settings and facts shared with the service; the keys are the constants of
    // WzCameraParamKeys.h (what the service writes, what the camera writes back).
    void setParam(const QString &name, const QVariant &value);
    // Fills `value` and returns true when the key exists; `value` is untouched otherwise.
    bool getParam(const QString &name, QVariant &value) const;
    // The value of the key, or `fallback` when it was never written.
    QVariant param(const QString &name, const QVariant &fallback = QVariant()) const;

    // The image folder of `date` under "ImagePath" (the working directory when empty), made with
    // its parents. A folder that cannot be made is not reported here: the write into it fails later.
    // The caller passes the date of the capture's own time stamp, so a frame taken across midnight
    // lands in the folder of the day its name carries.
    QString imageDir(const QDate &date) const;
    // Absolute path of a capture's file in `dir` from "SampleName", the date and time, the
    // exposure and, when the request has more than one exposure, the one-based frame number.
    QString imageFileName(const QString &dir, const QDateTime &dateTime, int exposureMs) const;

    // Last reported state.
    WzCameraState::CameraState state() const { return WzCameraState::CameraState(m_state.load()); }
    bool storageWhite() const { return m_storageWhite.load(); }

    // Reports Connecting and starts the worker.
    virtual void connectCamera() = 0;
    // Asks the worker to stop and waits up to 5000 ms for it; true when it ended.
    virtual bool disconnectCamera() = 0;
    // Body of the worker thread.
    virtual void run() = 0;
    // Size and byte count of the preview picture that copyImage delivers (informative: the copy
    // reports its own size).
    virtual QSize imageSize() = 0;
    virtual int imageBytes() = 0;
    // Copies the current 8-bit preview picture (width x height bytes, row by row) into `dest`
    // under the image lock and sets *size to its size. Returns the bytes copied; 0 when there is
    // no picture or `capacity` is too small for it (*size then still says what is needed).
    virtual int copyImage(uchar *dest, int capacity, QSize *size) = 0;
    // Reports PreviewStarting or PreviewStopping from the caller's thread and leaves the request
    // for the worker. Busy (no state) when enabling during a capture request, NotReady (no state)
    // when the camera cannot serve.
    virtual int enablePreview(bool enable) = 0;
    // Restarts the running preview with fresh settings.
    virtual void resetPreview() = 0;
    // Copies the list of exposure times (ms) for the worker. EmptyRequest when count is 0,
    // Busy while an earlier request is active (the service reports the refusal), NotReady when
    // the camera cannot serve; Accepted otherwise.
    virtual int startCapture(const unsigned *exposureMs, int count) = 0;
    virtual int startCapture(unsigned exposureMs) = 0;
    // Reports CaptureAborting once and asks the worker to end the active request; ignored when
    // no request is active or an abort is already pending.
    virtual void abortCapture() = 0;
    // Exposure time of the current exposure (1 before the first request).
    virtual int exposureMs() = 0;
    // Milliseconds left of the current exposure.
    virtual int leftExposureMs() = 0;
    virtual int captureIndex() = 0;
    virtual int capturedCount() = 0;
    // Files of the last frame written (the per-frame record says the same with the frame).
    virtual QString imageFile() = 0;
    virtual QString thumbFile() = 0;
    // Last sensor temperature read, in degrees Celsius.
    virtual double temperature() = 0;
    // Replaces `frame` with a copy of the last raw preview frame, sets *size to its own size and
    // the parameters "imageWidth"/"imageHeight" to it. MarkerNoBuffer when no preview ran yet,
    // MarkerEmpty when no frame arrived since the preview started; `frame` is then untouched.
    virtual int getMarkerImage(QVector<quint16> &frame, QSize *size) = 0;
    // Takes the oldest finished frame's record out of the queue; false when the queue is empty.
    // One record is queued before each CaptureFinished report.
    virtual bool takeCapturedFrame(WzCapturedFrame &frame) = 0;

signals:
    void previewImageUpdated();
    void captureFinished();
    void cameraState(WzCameraState::CameraState cameraState);

public slots:
    void SetstorageWhite(bool value);

protected:
    // Processes and saves one captured frame on the worker thread and fills the record of its
    // facts; false when the frame could not be saved. The base does nothing.
    virtual bool imageCaptured(ImageBuffer &frame, WzCapturedFrame &facts);

    // Stores the state and emits it, under the report lock (so reports from two threads are
    // stored and queued in one order). A report made on the camera's own (GUI) thread while
    // postsOwnThreadReports() is true is posted to that thread's event queue instead of emitted at
    // once, so it reaches queued receivers after the worker's earlier reports, never before.
    // A receiver connected directly to the worker's reports runs under the report lock: it must
    // not wait for the GUI thread.
    void reportState(WzCameraState::CameraState state);
    // True while the camera's reports also come from another thread (the base: never).
    virtual bool postsOwnThreadReports() const;

    // Progress values read by the GUI thread.
    std::atomic<int> m_exposureCount{0};
    std::atomic<int> m_captureIndex{0};
    std::atomic<int> m_capturedCount{0};

private:
    std::atomic<bool> m_storageWhite{false};
    std::atomic<int> m_state{WzCameraState::Connecting};
    std::recursive_mutex m_reportLock; // see reportState
    mutable std::mutex m_paramLock; // guards m_params
    QVariantMap m_params;
};
