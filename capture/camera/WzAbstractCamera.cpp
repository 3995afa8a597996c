#include "WzAbstractCamera.h"

#include "WzCameraParamKeys.h"
#include "WzCaptureFileName.h"

#include <QDir>
#include <QThread>

WzAbstractCamera::WzAbstractCamera(QObject *parent) : QObject(parent)
{
    WzCameraState::registerMetaType();
    qRegisterMetaType<WzCapturedFrame>("WzCapturedFrame");
}

WzAbstractCamera::~WzAbstractCamera() = default;

void WzAbstractCamera::setParam(const QString &name, const QVariant &value)
{
    std::lock_guard<std::mutex> lock(m_paramLock);
    m_params.insert(name, value);
}

bool WzAbstractCamera::getParam(const QString &name, QVariant &value) const
{
    std::lock_guard<std::mutex> lock(m_paramLock);
    const auto it = m_params.constFind(name);
    if (it == m_params.constEnd())
        return false;
    value = it.value();
    return true;
}

QVariant WzAbstractCamera::param(const QString &name, const QVariant &fallback) const
{
    QVariant value;
    return getParam(name, value) ? value : fallback;
}

QString WzAbstractCamera::imageDir(const QDate &date) const
{
    const QString root = param(WzCameraParamKeys::ImagePath).toString();
    QDir dir(root.isEmpty() ? QDir::currentPath() : root);
    dir.mkpath(QStringLiteral("."));
    if (!dir.exists())
        return dir.absolutePath();
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    dir.mkpath(day);
    dir.cd(day); // left at the root when the day's folder cannot be made: the write reports it
    return dir.absolutePath();
}

QString WzAbstractCamera::imageFileName(const QString &dir, const QDateTime &dateTime, int exposureMs) const
{
    const int frameNumber = m_exposureCount.load() > 1 ? m_captureIndex.load() + 1 : 0;
    const QString name = WzCaptureFileName::fileName(param(WzCameraParamKeys::SampleName).toString(), dateTime,
                                                     exposureMs, frameNumber);
    return QDir(dir).absoluteFilePath(name);
}

void WzAbstractCamera::SetstorageWhite(bool value) { m_storageWhite.store(value); }

bool WzAbstractCamera::imageCaptured(ImageBuffer &, WzCapturedFrame &) { return true; }

bool WzAbstractCamera::postsOwnThreadReports() const { return false; }

void WzAbstractCamera::reportState(WzCameraState::CameraState state)
{
    // One report at a time, stored and handed on together: a report made on another thread
    // meanwhile is queued behind this one.
    std::lock_guard<std::recursive_mutex> lock(m_reportLock);
    m_state.store(int(state));
    if (postsOwnThreadReports() && QThread::currentThread() == thread()) {
        // Behind every report the worker has already queued for receivers of this thread, so
        // they see all reports in the order they were made.
        QMetaObject::invokeMethod(this, [this, state] { emit cameraState(state); }, Qt::QueuedConnection);
        return;
    }
    emit cameraState(state);
}
