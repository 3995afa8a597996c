/*
 * Holds one 16-bit marker frame taken from the camera, with the size it was taken at; m_lock
 * guards both. retake() replaces the frame through takeLocked(). check() passes the frame to
 * WzMarkerImage::check for a brightness verdict. write() scales the frame to a capture's size and
 * saves it as a TIFF under a name not yet taken. clear() frees the storage.
 */
#include "WzHeldMarker.h"

#include "WzAbstractCamera.h"
#include "WzCaptureFileName.h"
#include "WzImagePaths.h"
#include "WzLogService.h"
#include "WzMarkerImage.h"
#include "WzTiffWriter.h"

#include "ImageBuffer.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <cstring>

bool WzHeldMarker::retake(WzAbstractCamera &camera)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Clearing before the take means a failed retake leaves nothing held, not the previous frame.
    m_frame.clear();
    m_size = QSize();
    return takeLocked(camera);
}

// The caller holds m_lock. A frame with fewer samples than width × height is rejected (for example
// 100 samples reported for 20×10), so later row and pixel indexing stays inside m_frame.
bool WzHeldMarker::takeLocked(WzAbstractCamera &camera)
{
    QVector<quint16> frame;
    QSize size;
    if (camera.getMarkerImage(frame, &size) != WzAbstractCamera::MarkerOk || size.isEmpty()
        || qint64(frame.size()) < qint64(size.width()) * size.height())
        return false;
    m_frame = std::move(frame);
    m_size = size; // the size it was copied at, whatever the preview does later
    return true;
}

QSize WzHeldMarker::size() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_size;
}

bool WzHeldMarker::check(int threshold) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    double sum = 0;
    qint64 count = 0;
    // An empty vector is passed as null, so the check reports NoFrame instead of reading its data.
    const uint16_t *frame = m_frame.isEmpty() ? nullptr : m_frame.constData();
    switch (WzMarkerImage::check(frame, m_size, threshold, &sum, &count)) {
    case WzMarkerImage::Check::Ok:
        return true;
    case WzMarkerImage::Check::NoFrame:
        qCWarning(wzLogService, "hasMarkerImage, nullptr");
        return false;
    case WzMarkerImage::Check::NoWidth:
        qCWarning(wzLogService, "hasMarkerImage, width = 0");
        return false;
    case WzMarkerImage::Check::NoHeight:
        qCWarning(wzLogService, "hasMarkerImage, height = 0");
        return false;
    case WzMarkerImage::Check::TooDark:
        qCWarning(wzLogService).noquote() << "hasMarkerImage, grays = " + QString::number(sum, 'f', 0)
                                    + ", pixelCount = " + QString::number(count);
        return false;
    }
    return false;
}

void WzHeldMarker::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_size = QSize(0, 0);
    m_frame.clear();
    // squeeze() gives back the capacity that clear() alone would keep.
    m_frame.squeeze();
}

QString WzHeldMarker::write(const QDateTime &dateTime, QSize target, const QString &root, const QString &imageFile) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const QSize size = m_size;
    if (m_frame.isEmpty() || size.isEmpty())
        return QString();
    if (target.isEmpty())
        target = size;
    if (!QFileInfo(root).isDir()) {
        qCWarning(wzLogService, "saveMarkerImage, image folder missing: %s", qPrintable(root));
        return QString();
    }
    // Named after the capture (a capture made unique within its second has a unique marker too);
    // an existing marker is never overwritten.
    QString wanted = imageFile.isEmpty() ? QString() : WzImagePaths::markerFileFor(imageFile);
    // A capture path for which WzImagePaths yields no marker name falls back to the date-based
    // name under root.
    if (wanted.isEmpty())
        wanted = QFileInfo(WzMarkerImage::markerFilePath(root, dateTime)).absoluteFilePath();
    if (!QDir().mkpath(QFileInfo(wanted).absolutePath())) {
        qCWarning(wzLogService, "saveMarkerImage, cannot make %s", qPrintable(QFileInfo(wanted).absolutePath()));
        return QString();
    }
    // uniquePath probes candidate names with QFileInfo::exists; an empty result means no free name
    // was found.
    const QString path = WzCaptureFileName::uniquePath(wanted, [](const QString &p) { return QFileInfo::exists(p); });
    if (path.isEmpty()) {
        qCWarning(wzLogService, "saveMarkerImage, no free name for %s", qPrintable(wanted));
        return QString();
    }
    // This is a diagnostic only: the file is still written. Index 100·width+100 is inside the
    // frame because takeLocked kept at least width × height samples.
    if (size.width() > 100 && size.height() > 100 && m_frame.at(100 * size.width() + 100) == 0)
        qCWarning(wzLogService, "saveMarkerImage, pixel[100,100] == 0");

    const std::vector<uint16_t> scaled = WzMarkerImage::scaleTo(m_frame.constData(), size, target);
    ImageBuffer image;
    if (scaled.empty() || !image.allocate(uint32_t(target.width()), uint32_t(target.height()), 16)) {
        qCWarning(wzLogService, "saveMarkerImage, no memory for %dx%d", target.width(), target.height());
        return QString();
    }
    // Copies target.width × target.height samples, the count scaleTo returns for a valid target,
    // into the 16-bit buffer just allocated at that size.
    std::memcpy(image.data16, scaled.data(), scaled.size() * sizeof(uint16_t));
    image.captureDate = dateTime;
    if (!WzTiffWriter::writeTiff(image, path)) {
        qCWarning(wzLogService, "saveMarkerImage, writing %s failed", qPrintable(path));
        return QString();
    }
    return path;
}
