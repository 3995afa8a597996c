/*
 * Drives one camera for the capture page. Requests from QML reach the camera as parameters and
 * start calls, and its state reports come back through cameraStateUpdated, which ends the preview,
 * updates progress or catalogues each finished frame. A capture counts as running from
 * startCameraCapture, which sets m_capturing and starts the 900 ms progress timer, until
 * endCapture runs on the last frame, an abort, a refusal or a lost camera. frameFinished turns the
 * camera's queued frame record into a catalogue row and adds the marker copy and the door note.
 * Auto focus takes preview frames through a direct-connected getImage and is stopped whenever the
 * preview ends or a capture begins.
 */
#include "WzCaptureService.h"

#include "WzAbstractCamera.h"
#include "WzCameraParamKeys.h"
#include "WzAutoExposure.h"
#include "WzCameraFactory.h"
#include "WzCapturedFrame.h"
#include "WzDatabaseService.h"
#include "WzFocusMeasure.h"
#include "WzFrameEntry.h"
#include "WzLightRules.h"
#include "WzMarkerImage.h"
#include "WzLogService.h"
#include "WzUtils.h"

#include <QDebug>
#include <QDir>

#include <algorithm>
#include <climits>

namespace {
// A missing key yields an invalid QVariant; where callers convert it with toInt or toBool, it
// reads as 0 or false.
QVariant paramOf(const QVariantMap &params, const char *key)
{
    return params.value(QLatin1String(key));
}
} // namespace

WzCaptureService::WzCaptureService(QObject *parent)
    : QObject(parent)
{
    // Both state types travel in queued signals, so they are registered with the meta-type system
    // before any connection below is made.
    WzCameraState::registerMetaType();
    qRegisterMetaType<WzCaptureService::CaptureState>("WzCaptureService::CaptureState");
    m_camera = WzCameraFactory::create(this);
    // Progress is polled every 900 ms while a capture runs, but captureTimer only acts while the
    // camera is in the Exposure state.
    m_captureTimer.setInterval(900);
    m_captureTimer.setSingleShot(false);

    connect(m_camera, &WzAbstractCamera::previewImageUpdated, this, &WzCaptureService::previewImageUpdated);
    connect(m_camera, &WzAbstractCamera::cameraState, this, &WzCaptureService::cameraStateUpdated);
    connect(&m_captureTimer, &QTimer::timeout, this, &WzCaptureService::captureTimer);

    connect(&m_autoFocus, &WzAutoFocus::focusFar, this, &WzCaptureService::autoFocusFar);
    connect(&m_autoFocus, &WzAutoFocus::focusNear, this, &WzCaptureService::autoFocusNear);
    connect(&m_autoFocus, &WzAutoFocus::focusStop, this, &WzCaptureService::autoFocusStop);
    // Direct connection: the slot copies the preview frame into auto focus before the getImage
    // emit returns, so auto focus has its image synchronously.
    connect(&m_autoFocus, &WzAutoFocus::getImage, this, &WzCaptureService::autoFocusGetImage, Qt::DirectConnection);
    connect(&m_autoFocus, &WzAutoFocus::log, this, &WzCaptureService::autoFocusLog);
    connect(&m_autoFocus, &WzAutoFocus::finished, this, &WzCaptureService::autoFocusFinished);

    // The camera gets the storage-white flag through its own slot as well as through the parameter
    // that setStorageWhite writes directly.
    connect(this, &WzCaptureService::SendStorageWhite, m_camera, &WzAbstractCamera::SetstorageWhite);
}

WzCaptureService::~WzCaptureService()
{
    m_captureTimer.stop();
    // The camera goes first: its worker stops before anything it reports to is freed.
    delete m_camera;
    // Nulled so cameraCount() reads 0 for the rest of the destruction.
    m_camera = nullptr;
}

void WzCaptureService::setLiveView(LiveImageView *view)
{
    // An unchanged view emits nothing, so bindings are not re-evaluated.
    if (m_liveView == view)
        return;
    m_liveView = view;
    emit liveViewChanged();
}

WzDatabaseService &WzCaptureService::catalogue()
{
    if (!m_catalogue)
        m_catalogue = std::make_unique<WzDatabaseService>();
    return *m_catalogue;
}

// ---------------------------------------------------------------------------------------------
// Connection and preview

void WzCaptureService::connectCamera() { m_camera->connectCamera(); }

void WzCaptureService::disconnectCamera() { m_camera->disconnectCamera(); }

bool WzCaptureService::enableCameraPreview(bool enabled, int binning, bool isSlow)
{
    // Both parameters are set before enablePreview, so the preview starts with them. The result is
    // true when the camera answers anything other than Accepted.
    m_camera->setParam(WzCameraParamKeys::IsSlowPreview, isSlow);
    m_camera->setParam(WzCameraParamKeys::Binning, binning);
    return m_camera->enablePreview(enabled) != WzAbstractCamera::Accepted;
}

bool WzCaptureService::enableCameraPreview(bool enabled, int binning)
{
    return enableCameraPreview(enabled, binning, false);
}

bool WzCaptureService::resetPreview()
{
    m_camera->resetPreview();
    return true;
}

void WzCaptureService::previewImageUpdated()
{
    // Preview frames are announced across threads and can arrive after the preview has ended. In
    // these states the held frame was already dropped by previewEnded, so copying now would bring
    // back a frame of a preview that is over.
    switch (m_cameraState) {
    case WzCameraState::PreviewStopping:
    case WzCameraState::PreviewStopped:
    case WzCameraState::CaptureInit:
    case WzCameraState::Disconnecting:
    case WzCameraState::Disconnected:
    case WzCameraState::CameraNotFound:
        return; // a frame announced before the preview ended
    default:
        break;
    }
    // Copies the camera's newest frame into m_preview and, inside the copy callback, passes it to
    // the live view when one still exists; the QPointer turns null once the view is destroyed.
    m_preview.copyFrom(*m_camera, [this](const uchar *data, QSize size) {
        if (m_liveView)
            m_liveView->updateImage(data, size);
    });
}

void WzCaptureService::previewEnded()
{
    m_preview.drop();
    // Auto focus measures only preview frames, so it cannot continue once they stop coming.
    if (m_autoFocus.isRunning()) {
        qCInfo(wzLogService, "Auto focus stopped: the preview ended");
        m_autoFocus.stop();
    }
}

QSize WzCaptureService::previewSize() const { return m_preview.size(); }

const uchar *WzCaptureService::previewData() const { return m_preview.data(); }

// ---------------------------------------------------------------------------------------------
// Captures

void WzCaptureService::setCaptureParams(const QVariantMap &params)
{
    // The folder and the auto-exposure flag come from the service's properties. The sample name
    // and fluorescence-circle removal come from the request map and are passed on as they are.
    m_camera->setParam(WzCameraParamKeys::ImagePath, m_imagePath);
    m_camera->setParam(WzCameraParamKeys::AutoExposure, m_isAutoExposure);
    m_camera->setParam(WzCameraParamKeys::SampleName, paramOf(params, "sampleName"));
    m_camera->setParam(WzCameraParamKeys::RemoveFluorCircle, paramOf(params, "removeFluorCircle"));
}

void WzCaptureService::setThumbPolarity(const QVariantMap &params)
{
    // Whether the thumbnail is written negative follows from the light rules derived from the
    // request parameters.
    m_camera->setParam(WzCameraParamKeys::IsThumbNegative, WzLightRules::forCapture(params).negativeThumb);
}

void WzCaptureService::stopAutoFocusForCapture()
{
    if (!m_autoFocus.isRunning())
        return;
    // The lens must stand still while a frame is exposed.
    qCInfo(wzLogService, "Auto focus stopped: a capture starts");
    m_autoFocus.stop();
}

void WzCaptureService::setControllerConnected(bool connected)
{
    if (m_controllerConnected == connected)
        return;
    m_controllerConnected = connected;
    emit controllerConnectedChanged();
}

void WzCaptureService::doorOpened()
{
    // The door is tracked between captures too, because beginCapture copies m_doorOpen so that a
    // capture started with the door open marks its first frame.
    m_doorOpen = true;
    if (m_capturing) {
        // This flag stays set until frameFinished consumes it for the frame being exposed.
        m_doorOpenedInFrame = true;
        qCWarning(wzLogService, "The door was opened during an exposure");
    }
}

// Closing the door leaves m_doorOpenedInFrame alone: a frame that saw the door open stays marked.
void WzCaptureService::doorClosed() { m_doorOpen = false; }

bool WzCaptureService::refusedWithoutController(const QVariantMap &params, const char *caller)
{
    // Only a request with isLightOpened true is refused. For example, with the controller gone and
    // isLightOpened false, the capture goes ahead.
    if (m_controllerConnected || !params.value(QStringLiteral("isLightOpened")).toBool())
        return false;
    // Without the controller no light can be switched: the frame would be dark.
    qCWarning(wzLogService, "%s refused: the instrument controller is not connected", caller);
    emit captureState(Aborted);
    return true;
}

bool WzCaptureService::capture(const QVariantMap &params)
{
    if (m_capturing) {
        // The running capture's entries are still built from its own parameters.
        qCWarning(wzLogService, "capture refused: a capture is running");
        // For capture(), true means refused, so this path and the controller refusal both return
        // true.
        return true;
    }
    if (refusedWithoutController(params, "capture"))
        return true;
    stopAutoFocusForCapture();
    // A single frame gets group 0 and a requested count of one.
    beginCapture(params, 0, 1);
    m_camera->setParam(WzCameraParamKeys::Binning, paramOf(params, "binning"));
    m_camera->setParam(WzCameraParamKeys::GrayAccumulate, paramOf(params, "grayAccumulate"));
    setThumbPolarity(params);

    int exposure = paramOf(params, "exposureMs").toInt();
    // Exposures below 2 ms become 1 ms, and so does a missing key, which reads as 0. For example,
    // 0 becomes 1, 1 stays 1 and 2 stays 2.
    if (exposure < 2)
        exposure = 1;
    // Returns whether the request was refused.
    return !startCameraCapture("capture", [&] { return m_camera->startCapture(unsigned(exposure)); });
}

bool WzCaptureService::captureMulti(const QVariantMap &params)
{
    if (m_capturing) {
        qCWarning(wzLogService, "captureMulti refused: a capture is running");
        // Unlike capture(), captureMulti returns false when it refuses.
        return false;
    }
    if (refusedWithoutController(params, "captureMulti"))
        return false;
    // The plan turns the request into per-frame exposures, a frame count and accumulation
    // settings, given the auto-exposure maximum. An invalid plan reports Aborted before any
    // capture state changes.
    const WzCaptureSeries::Plan plan = WzCaptureSeries::plan(params, int(WzAutoExposure::kMaxExposureMs));
    if (!plan.valid) {
        qCWarning(wzLogService) << "无效的多帧拍摄参数" << plan.type;
        emit captureState(Aborted);
        return false;
    }
    stopAutoFocusForCapture();
    // Whole seconds since 1970; two series within one second still get their own group.
    beginCapture(params, std::max(QDateTime::currentSecsSinceEpoch(), m_groupId + 1), plan.captureCount);
    m_camera->setParam(WzCameraParamKeys::Binning, paramOf(params, "binning").toInt());
    m_camera->setParam(WzCameraParamKeys::GrayAccumulate, plan.grayAccumulate);
    m_camera->setParam(WzCameraParamKeys::GrayAccumulateList, plan.grayAccumulateList);
    if (plan.setAddExposure) {
        // A summed list holds the running total of its frames, which the camera records when it
        // does not also multiply each frame by its number.
        m_camera->setParam(WzCameraParamKeys::GrayAccumulateAddExposure, plan.grayAccumulateList ? false : plan.addExposure);
    }
    // The accumulation count is sent only for list accumulation.
    if (plan.grayAccumulateList)
        m_camera->setParam(WzCameraParamKeys::GrayAccumulateCount, plan.captureCount);
    setThumbPolarity(params);

    // The camera takes a plain unsigned array. The vector outlives the call because the lambda
    // runs synchronously inside startCameraCapture.
    std::vector<unsigned> list;
    list.reserve(size_t(plan.exposures.size()));
    for (int e : plan.exposures)
        list.push_back(unsigned(e));
    return startCameraCapture("captureMulti", [&] { return m_camera->startCapture(list.data(), int(list.size())); });
}

void WzCaptureService::beginCapture(const QVariantMap &params, qint64 groupId, int captureCount)
{
    // Kept so that frameFinished derives every frame's light rules from this request.
    m_lastCaptureParams = params;
    m_groupId = groupId;
    m_captureCount = captureCount;
    m_captureIndex = 0;
    m_capturedCount = 0;
    // A frame starts out marked when the door already stands open.
    m_doorOpenedInFrame = m_doorOpen;
    // Init is reported before the camera receives the folder, sample name and other request
    // parameters.
    emit captureState(Init);
    setCaptureParams(params);
}

bool WzCaptureService::startCameraCapture(const char *caller, const std::function<int()> &start)
{
    // Set before the camera is asked, so the request counts as running from its first report on; a
    // refusal undoes both through endCapture.
    m_capturing = true;
    m_captureTimer.start();
    const int result = start();
    if (result == WzAbstractCamera::Accepted)
        return true;
    qCWarning(wzLogService, "%s refused by the camera (%d)", caller, result);
    endCapture();
    emit captureState(Aborted);
    return false;
}

// This only asks the camera. The capture ends when the camera reports CaptureAborted, whose
// handler calls endCapture.
void WzCaptureService::abortCapture() { m_camera->abortCapture(); }

void WzCaptureService::endCapture()
{
    m_captureTimer.stop();
    m_capturing = false;
}

int WzCaptureService::getCameraTemperature()
{
    // Reads 0 while not connected; m_connected follows the Connected and disconnect states in
    // cameraStateUpdated.
    return m_connected ? int(m_camera->temperature()) : 0;
}

void WzCaptureService::setCameraParam(const QString &paramName, const QVariant &paramVal)
{
    m_camera->setParam(paramName, paramVal);
}

QVariant WzCaptureService::getCameraParam(const QString &paramName)
{
    return m_camera->param(paramName);
}

void WzCaptureService::setPreviewExposureMs(int ms)
{
    m_previewExposureMs = ms;
    m_camera->setParam(WzCameraParamKeys::ExposureMs, ms);
}

void WzCaptureService::setImagePath(const QString &path)
{
    m_imagePath = path;
    emit imagePathChanged();
}

void WzCaptureService::setIsAutoExposure(bool on)
{
    m_isAutoExposure = on;
    emit autoExposureChanged();
}

int WzCaptureService::autoExposureMs() const { return m_camera->exposureMs(); }

void WzCaptureService::setStorageWhite(bool on)
{
    m_storageWhite = on;
    // Set both as a camera parameter and, through SendStorageWhite, by the camera's slot.
    m_camera->setParam(WzCameraParamKeys::StorageWhite, on);
    emit StorageWhiteChanged();
    emit SendStorageWhite(on);
}

// ---------------------------------------------------------------------------------------------
// Progress and state reports

void WzCaptureService::progressUpdate()
{
    const int left = m_camera->leftExposureMs();
    // A value of -1 means there is no exposure time to show: the percentage becomes -1, and the
    // counters and time strings keep their last values.
    if (left == -1) {
        m_exposurePercent = -1;
    } else {
        m_captureIndex = m_camera->captureIndex();
        m_capturedCount = m_camera->capturedCount();
        const qint64 total = m_camera->exposureMs();
        const qint64 elapsed = total - left;
        // The percentage of the current exposure that is done, clamped to 0..100. For example,
        // total 5000 ms with 1250 ms left gives elapsed 3750 and 75 %. A total of zero or less
        // reads as 100.
        m_exposurePercent = total > 0 ? int(std::clamp<qint64>(elapsed * 100 / total, 0, 100)) : 100;
        WzUtils utils;
        m_leftExposureTime = utils.getTimeStr(left, false, false, false);
        // Elapsed is clamped into int range for getTimeStr, so a left time above the total shows
        // as 0.
        m_elapsedExposureTime = utils.getTimeStr(int(std::clamp<qint64>(elapsed, 0, INT_MAX)), false, false, false);
    }
    // Exposure is emitted even when left is -1, so the page still hears each tick.
    emit captureState(Exposure);
}

void WzCaptureService::captureTimer()
{
    // Polling between the camera's own Exposure reports; in any other state the tick does nothing.
    if (m_cameraState == WzCameraState::Exposure)
        progressUpdate();
}

void WzCaptureService::cameraStateUpdated(WzCameraState::CameraState state)
{
    // Stored before the switch, so that previewImageUpdated and startAutoFocus see the new state.
    m_cameraState = state;
    switch (state) {
    case WzCameraState::Connected:
        m_connected = true;
        break;
    case WzCameraState::AutoExposure:
        emit captureState(AutoExposure);
        break;
    case WzCameraState::AutoExposureFinished:
        emit captureState(AutoExposureFinished);
        break;
    case WzCameraState::CaptureInit:
        // A capture takes the camera off the preview, so the preview frame and auto focus end here
        // as well.
        previewEnded();
        emit captureState(Init);
        break;
    case WzCameraState::PreviewStopped:
        previewEnded();
        break;
    case WzCameraState::CaptureAborted:
        endCapture();
        emit captureState(Aborted);
        break;
    case WzCameraState::Exposure:
        progressUpdate();
        break;
    case WzCameraState::Image:
        // The frame has been read out, but only the index is updated; the catalogue row waits for
        // CaptureFinished.
        m_captureIndex = m_camera->captureIndex();
        emit captureState(Image);
        break;
    case WzCameraState::CaptureFinished:
        frameFinished();
        break;
    case WzCameraState::Disconnecting:
    case WzCameraState::Disconnected:
    case WzCameraState::CameraNotFound:
        m_connected = false;
        previewEnded();
        // A camera that went away ends the request without an abort report.
        if (m_capturing) {
            endCapture();
            emit captureState(Aborted);
        }
        break;
    default:
        break;
    }
    // Every state, whether handled above or not, reaches QML after the service's own reactions.
    emit cameraStateChanged(state);
}

void WzCaptureService::frameFinished()
{
    WzCapturedFrame facts;
    // Without the record nothing can be catalogued, so the counters come from the camera instead
    // and the request can still end.
    if (!m_camera->takeCapturedFrame(facts)) {
        qCWarning(wzLogService, "A finished frame came without its record; no catalogue entry written");
        m_capturedCount = m_camera->capturedCount();
        // Using >= also ends the request when the camera counts past the requested number of
        // frames.
        if (m_capturedCount >= m_captureCount)
            endCapture();
        emit captureState(Finished);
        return;
    }
    m_captureIndex = facts.captureIndex;
    // Indices start at 0, so a record with index 2 means three frames are done.
    m_capturedCount = facts.captureIndex + 1;
    m_latestImageFile = facts.imageFile;
    m_latestThumbFile = facts.thumbFile;

    // The rules come from the request's stored parameters, not from the current properties.
    const WzLightRules::Rules rules = WzLightRules::forCapture(m_lastCaptureParams);
    QVariantMap entry = WzFrameEntry::forFrame(facts, m_groupId, rules);
    // A white-light copy is written for this capture, and its path goes into the row; the path is
    // empty when no marker is held or the write failed.
    if (rules.whiteCopy)
        entry.insert("imageWhiteFile", writeMarker(facts.captureDateTime, facts.size, facts.imageFile));

    // Light from outside reached this frame: keep it, but say so in its row and to the user.
    const bool doorOpened = m_doorOpenedInFrame;
    // Reset to the door's current state, so a door that is still open marks the next frame too.
    m_doorOpenedInFrame = m_doorOpen;
    if (doorOpened)
        entry.insert("captureNote", QStringLiteral("doorOpened"));

    // The catalogue is created by this call on the first catalogued frame.
    const bool saved = catalogue().saveImage(entry);
    if (!saved)
        qCWarning(wzLogService, "The image %s was saved but could not be catalogued", qPrintable(facts.imageFile));
    emit frameCatalogued(entry, saved);

    // The capture ends before the state reports, so a handler of the last Finished already sees
    // isCapturing() as false.
    if (m_capturedCount >= m_captureCount)
        endCapture();
    if (doorOpened)
        emit captureState(DoorOpened);
    if (!saved)
        emit captureState(NotCatalogued);
    // Any DoorOpened or NotCatalogued note comes before Finished, in that order.
    emit captureState(Finished);
}

// ---------------------------------------------------------------------------------------------
// Marker frame

bool WzCaptureService::getMarkerImage() { return !m_marker.retake(*m_camera); }

QSize WzCaptureService::markerSize() const { return m_marker.size(); }

bool WzCaptureService::hasMarkerImage(int threshold) { return m_marker.check(threshold); }

void WzCaptureService::clearMarkerImage() { m_marker.clear(); }

QString WzCaptureService::saveMarkerImage(const QDateTime &dateTime)
{
    // The target is the camera's full image size. If those parameters are unset, toInt gives 0 and
    // the target is empty, which writeMarker treats as the held size.
    const QSize target(m_camera->param(WzCameraParamKeys::ImageWidth).toInt(),
                       m_camera->param(WzCameraParamKeys::ImageHeight).toInt());
    return writeMarker(dateTime, target);
}

QString WzCaptureService::writeMarker(const QDateTime &dateTime, QSize target, const QString &imageFile)
{
    // Beside the captures: the camera also writes into the working directory when no folder is set.
    const QString root = m_imagePath.isEmpty() ? QDir::currentPath() : m_imagePath;
    return m_marker.write(dateTime, target, root, imageFile);
}

QString WzCaptureService::getPreviewImageDiff(int diffType)
{
    // Any nonzero type measures the 8-bit preview over the whole frame. The string stays empty
    // unless m_preview.use runs the callback.
    if (diffType != 0) {
        QString sharpness;
        m_preview.use([&sharpness](const uchar *data, QSize size) {
            sharpness = QString::number(WzFocusMeasure::sharpness(data, size, QRect(QPoint(0, 0), size)));
        });
        return sharpness;
    }
    // Measured on a copy: the held marker stays the white frame it was taken as, whatever light
    // the lens is focused under.
    QVector<quint16> frame;
    QSize size;
    // The marker is used only with a MarkerOk answer, a non-empty size and at least width × height
    // samples (1000 × 800 needs 800000). The product is taken in 64 bits.
    if (m_camera->getMarkerImage(frame, &size) != WzAbstractCamera::MarkerOk || size.isEmpty()
        || qint64(frame.size()) < qint64(size.width()) * size.height())
        return QString();
    return QString::number(WzMarkerImage::standardDeviation(frame.constData(), qint64(size.width()) * size.height()));
}

QString WzCaptureService::getPreviewImageDiff() { return getPreviewImageDiff(0); }

// ---------------------------------------------------------------------------------------------
// Auto focus

void WzCaptureService::startAutoFocus()
{
    LiveImageView *view = m_liveView.data();
    if (!view) {
        m_autoFocus.refuse(QStringLiteral("no live view"));
        return;
    }
    if (m_cameraState != WzCameraState::PreviewStarted || !m_preview.has()) {
        m_autoFocus.refuse(QStringLiteral("the preview is not running"));
        return;
    }
    // The selection is clipped to the preview frame. Both sides need at least 3 pixels so the
    // sharpness loop, which stops two pixels short of each edge, has a pixel to measure; a 10 × 2
    // strip is refused.
    const QRect rect = view->selectedRect().intersected(QRect(QPoint(0, 0), previewSize()));
    if (rect.width() < 3 || rect.height() < 3) {
        m_autoFocus.refuse(QStringLiteral("select a region of at least 3 x 3 pixels first"));
        return;
    }
    m_autoFocus.start();
}

void WzCaptureService::stopAutoFocus() { m_autoFocus.stop(); }

void WzCaptureService::autoFocusGetImage()
{
    // Without a view the rectangle is empty. This runs synchronously inside auto focus's getImage
    // emit.
    const QRect rect = m_liveView ? m_liveView->selectedRect() : QRect();
    m_preview.use([this, &rect](const uchar *data, QSize size) { m_autoFocus.takeImage(data, size, rect); });
}

// Messages from auto focus are discarded.
void WzCaptureService::autoFocusLog(const QString &msg) { Q_UNUSED(msg); }
