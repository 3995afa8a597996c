/*
 * Keeps the newest 8-bit preview frame in one growing buffer guarded by m_lock. copyFrom() fills
 * the buffer from the camera and marks a frame held. drop() unmarks it without freeing the buffer.
 * use(), has(), size() and data() read it, and use() keeps the lock while its reader runs.
 */
#include "WzPreviewFrame.h"

#include "WzAbstractCamera.h"

bool WzPreviewFrame::copyFrom(WzAbstractCamera &camera, const std::function<void(const uchar *, QSize)> &shown)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The buffer only grows, so frames of an unchanged size never allocate.
    const QSize hint = camera.imageSize();
    const size_t wanted = hint.isValid() ? size_t(hint.width()) * size_t(hint.height()) : 0;
    if (m_buffer.size() < wanted)
        m_buffer.resize(wanted);
    QSize size;
    int copied = m_buffer.empty() ? 0 : camera.copyImage(m_buffer.data(), int(m_buffer.size()), &size);
    // Example: the hint sizes the buffer for 640×480, but the camera reports 1280×960 and copies
    // nothing. The buffer grows to 1,228,800 bytes and one more copy is tried.
    if (copied <= 0 && size.isValid() && !size.isEmpty()
        && size_t(size.width()) * size_t(size.height()) > m_buffer.size()) {
        // The frame grew between the two calls: make room and copy again.
        m_buffer.resize(size_t(size.width()) * size_t(size.height()));
        copied = camera.copyImage(m_buffer.data(), int(m_buffer.size()), &size);
    }
    // On failure, m_size and m_has keep their previous values.
    if (copied <= 0 || size.isEmpty())
        return false;
    m_size = size;
    m_has = true;
    if (shown)
        shown(m_buffer.data(), m_size);
    return true;
}

void WzPreviewFrame::drop()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_has = false;
}

bool WzPreviewFrame::use(const std::function<void(const uchar *, QSize)> &reader) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_has)
        return false;
    reader(m_buffer.data(), m_size);
    return true;
}

bool WzPreviewFrame::has() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_has;
}

QSize WzPreviewFrame::size() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_size;
}

const uchar *WzPreviewFrame::data() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_has ? m_buffer.data() : nullptr;
}
