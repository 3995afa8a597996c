/*
 * Keeps the newest preview frame twice: take() copies the device frame into m_raw and converts
 * that copy into m_picture through m_displayTable. Readers copy out under the lock of the buffer
 * they read.
 */
#include "WzPreviewFrames.h"

#include "WzFrameProcessing.h"

#include <cstring>

// convertPreview writes kTableSize entries, so the table is sized once here.
WzPreviewFrames::WzPreviewFrames() { m_displayTable.assign(WzFrameProcessing::kTableSize, 0); }

void WzPreviewFrames::streamStarted()
{
    std::lock_guard<std::mutex> lock(m_rawLock);
    m_rawAllocated = true;
    // Marks the old stream's frame stale without freeing it; copyRaw then reports Empty.
    m_rawValid = false;
}

void WzPreviewFrames::take(const quint16 *frame, const QSize &size)
{
    const qint64 n = qint64(size.width()) * size.height();
    std::lock_guard<std::mutex> imageLock(m_imageLock);
    // Both locks are held for the whole update, so no reader sees a size that disagrees with its
    // buffer.
    std::lock_guard<std::mutex> rawLock(m_rawLock);
    // The device's frame is read once, straight away: the picture is made from our copy.
    m_raw.assign(frame, frame + n);
    m_rawSize = size;
    m_rawValid = true;
    m_picture.resize(size_t(n));
    WzFrameProcessing::convertPreview(m_raw.data(), n, m_picture.data(), m_displayTable.data());
    m_pictureSize = size;
    m_hasPicture = true;
}

QSize WzPreviewFrames::pictureSize() const
{
    std::lock_guard<std::mutex> lock(m_imageLock);
    return m_pictureSize;
}

int WzPreviewFrames::copyPicture(uchar *dest, int capacity, QSize *size) const
{
    std::lock_guard<std::mutex> lock(m_imageLock);
    if (size)
        *size = m_hasPicture ? m_pictureSize : QSize();
    if (!m_hasPicture)
        return 0;
    const qint64 bytes = qint64(m_pictureSize.width()) * m_pictureSize.height();
    // Nothing is copied when dest is null or the capacity is short: a 672 x 550 picture needs
    // 369600 bytes. The size is reported either way.
    if (!dest || bytes > capacity || qint64(m_picture.size()) < bytes)
        return 0;
    std::memcpy(dest, m_picture.data(), size_t(bytes));
    return int(bytes);
}

WzPreviewFrames::Marker WzPreviewFrames::copyRaw(QVector<quint16> &frame, QSize *size) const
{
    std::lock_guard<std::mutex> lock(m_rawLock);
    if (!m_rawAllocated)
        return Marker::NoBuffer;
    if (!m_rawValid || m_raw.empty())
        return Marker::Empty;
    frame = QVector<quint16>(m_raw.begin(), m_raw.end());
    if (size)
        *size = m_rawSize;
    return Marker::Ok;
}

bool WzPreviewFrames::rawRange(quint16 *low, quint16 *high) const
{
    std::lock_guard<std::mutex> lock(m_rawLock);
    // Unlike copyRaw, this does not tell "before any stream" apart from "before the first frame".
    if (!m_rawValid || m_raw.empty())
        return false;
    WzFrameProcessing::minMax(m_raw.data(), qint64(m_raw.size()), low, high);
    return true;
}
