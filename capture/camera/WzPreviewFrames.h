#pragma once
// The preview's hand-over between the camera worker and the GUI thread: the 8-bit picture of the
// newest preview frame and the raw copy of it (for markers and the marker gray range of a capture).
//
// Ownership and locks: both buffers are owned here and sized by the worker. The image lock guards
// the picture and its size, the raw lock the raw frame and its size; take() holds both, image
// first (the camera's lock order: image, raw, parameter). Any thread may read; only the worker
// calls streamStarted() and take().
#include <QSize>
#include <QVector>

#include <cstdint>
#include <mutex>
#include <vector>

class WzPreviewFrames {
public:
    enum class Marker { Ok, NoBuffer, Empty };

    WzPreviewFrames();

    // A stream started: a raw buffer exists from now on, but holds no frame of this stream yet.
    void streamStarted();
    // Copies the device's frame once, then makes the picture from that copy. Worker only.
    void take(const quint16 *frame, const QSize &size);

    QSize pictureSize() const;
    // See WzAbstractCamera::copyImage.
    int copyPicture(uchar *dest, int capacity, QSize *size) const;
    // A copy of the raw frame and its size; NoBuffer before any stream, Empty before its first frame.
    Marker copyRaw(QVector<quint16> &frame, QSize *size) const;
    // Smallest and largest value of the raw frame; false when there is none.
    bool rawRange(quint16 *low, quint16 *high) const;

private:
    mutable std::mutex m_imageLock;
    std::vector<uint8_t> m_picture; // 8-bit, m_pictureSize
    QSize m_pictureSize{672, 550};
    bool m_hasPicture = false;
    std::vector<uint8_t> m_displayTable; // worker only

    mutable std::mutex m_rawLock;
    std::vector<quint16> m_raw;
    QSize m_rawSize;
    bool m_rawAllocated = false; // a preview was set up at least once
    bool m_rawValid = false;     // a frame was copied since the last stream start
};
