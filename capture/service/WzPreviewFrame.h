#pragma once
// The capture service's copy of the newest preview frame (8-bit): one buffer, reused while the
// frame size is unchanged (its capacity only grows), with the size of what it holds.
//
// Threads: GUI thread in the program; m_lock guards the buffer, its size and whether it holds a
// frame of the running preview, and is held while a reader uses the data (use()).
#include <QSize>

#include <functional>
#include <mutex>
#include <vector>

class WzAbstractCamera;

class WzPreviewFrame {
public:
    // Copies the camera's newest preview frame (size and data from one copy) and, under the same
    // lock, hands it to shown; false, with nothing changed, when the camera had none.
    bool copyFrom(WzAbstractCamera &camera, const std::function<void(const uchar *, QSize)> &shown);
    // The preview is over: no frame is held any more (the buffer stays for the next preview).
    void drop();
    // Runs reader on the held frame under the lock; false when none is held.
    bool use(const std::function<void(const uchar *, QSize)> &reader) const;
    bool has() const;
    QSize size() const;
    // Start of the buffer while a frame is held (stable while the size is unchanged), else null.
    const uchar *data() const;

private:
    mutable std::mutex m_lock; // guards the three below
    std::vector<uchar> m_buffer;
    QSize m_size{100, 100};
    bool m_has = false;
};
