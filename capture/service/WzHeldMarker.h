#pragma once
// The marker (white-light reference) frame the capture service holds: a 16-bit copy of the
// camera's raw preview frame with the size it was copied at, its brightness check, and its file
// written beside a capture.
//
// Threads: GUI thread in the program; every member takes m_lock, which guards the frame and its
// size together (a reader never sees a size without its data). No other lock is taken under it.
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QVector>

#include <mutex>

class WzAbstractCamera;

class WzHeldMarker {
public:
    // Drops the held frame and takes the camera's raw frame; false (nothing held) when the
    // camera has no complete one.
    bool retake(WzAbstractCamera &camera);
    QSize size() const;
    // Whether a frame is held that is bright enough for threshold (logs why not).
    bool check(int threshold) const;
    void clear();
    // Writes the held frame, scaled to exactly target (the held size when empty), as the marker
    // file of the capture imageFile or, without one, of dateTime under root; under a free name,
    // never over an existing file. "" when nothing is held or the write failed.
    QString write(const QDateTime &dateTime, QSize target, const QString &root, const QString &imageFile) const;

private:
    bool takeLocked(WzAbstractCamera &camera);

    mutable std::mutex m_lock; // guards m_frame and m_size
    QVector<quint16> m_frame;
    QSize m_size;
};
