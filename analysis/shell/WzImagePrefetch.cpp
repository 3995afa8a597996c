/*
 * Reads an image on a worker thread while the window is being built, so the open can take the
 * pixels ready-made. start() records the path and launches one std::async task. That task reads
 * the file and, on success, computes the min/max window and an 8-bit picture through it. take()
 * waits for the task and hands its raster and picture over only when the path matches. The one
 * pending read lives in a function-local static, and each new start() first waits for the previous
 * read.
 */
#include "WzImagePrefetch.h"

#include "ImageBuffer.h"
#include "WzAnalysisImageFile.h"
#include "WzFileUrl.h"
#include "WzGrayTable.h"
#include "WzLogAnalysisShell.h"
#include "WzPixelMemory.h"

#include <QDebug>

#include <cstring>
#include <future>
#include <new>
#include <memory>
#include <utility>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace WzImagePrefetch {

namespace {

struct Read {
    WzEnum::ErrorCode code = WzEnum::FileNotFound;
    std::unique_ptr<ImageBuffer> buffer;
    Ahead ahead;
};

// The automatic window and the picture through it.
void lookAhead(ImageBuffer &b, bool inverted, Ahead &ahead)
{
    // The min and max are always recorded. The picture is skipped for multi-sample or empty images
    // and for a buffer smaller than the image needs.
    b.getMinMax(ahead.minimum, ahead.maximum);
    const size_t pixels = size_t(b.width) * size_t(b.height);
    if (b.samplesPerPixel != 1 || pixels == 0 || b.expectedBytes() > b.bufferSize)
        return;
    std::unique_ptr<uint8_t[]> table(new (std::nothrow) uint8_t[ImageBuffer::kTableSize]);
    // Anything short of a built table leaves only the min and max in `ahead`.
    if (!table || WzGrayTable::build(table.get(), ahead.minimum, ahead.maximum) != WzGrayTable::Result::Applied)
        return;
    std::unique_ptr<uint8_t[]> shown = WzPixelMemory::allocate(pixels);
    if (!shown)
        return;
    WzGrayTable::draw(b, table.get(), inverted, shown.get());
    const int width = int(b.width), height = int(b.height);
    QImage picture(width, height, QImage::Format_Indexed8);
    // If the QImage cannot be allocated, the 8-bit samples are still kept in `shown`.
    if (!picture.isNull()) {
        WzPixelMemory::adviseLarge(picture.bits(), size_t(picture.sizeInBytes()));
        for (int row = 0; row < height; ++row)
            std::memcpy(picture.scanLine(row), shown.get() + size_t(row) * size_t(width), size_t(width));
        ahead.picture = std::move(picture);
    }
    ahead.shown = std::move(shown);
    ahead.shownSize = pixels;
    ahead.inverted = inverted;
}

// The window being built at the same time is what the user waits for: the worker leaves it the
// processor and takes what is left (its own thread, ended with the read, is the only one lowered).
void yieldToTheWindow()
{
#ifdef __linux__
    // The thread id from gettid lowers only this worker thread, to a nice value of 10.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10); // a refusal only costs speed
#endif
}

struct Pending {
    QString path;
    std::future<Read> result; // its destructor waits for a worker still reading
};

Pending &pending()
{
    static Pending p;
    return p;
}

} // namespace

void start(const QString &fileName, bool inverted)
{
    const QString path = WzFileUrl::toLocalPathOrSelf(fileName);
    Pending &p = pending();
    // Waiting here keeps at most one worker alive; the assignment below discards its result.
    if (p.result.valid())
        p.result.wait();
    p.path = path;
    // An empty path leaves no pending read, so take() returns false.
    if (path.isEmpty()) {
        p.result = std::future<Read>();
        return;
    }
    try {
        p.result = std::async(std::launch::async, [path, inverted] {
            yieldToTheWindow();
            Read read;
            read.buffer = std::make_unique<ImageBuffer>();
            read.code = WzAnalysisImageFile::readImage(path, *read.buffer);
            if (read.code == WzEnum::Success)
                lookAhead(*read.buffer, inverted, read.ahead);
            return read;
        });
    } catch (const std::exception &) {
        // No thread to read with: the open reads the file itself.
        qCWarning(wzLogAnalysisShell, "WzImagePrefetch: no worker thread, the picture is read when it opens");
        p.path.clear();
        p.result = std::future<Read>();
    }
}

bool take(const QString &fileName, ImageBuffer &buffer, WzEnum::ErrorCode &code, Ahead &ahead)
{
    Pending &p = pending();
    if (!p.result.valid())
        return false;
    // The result is fetched even for another path, so the worker is joined and its buffer freed;
    // false then tells the caller nothing was taken.
    const bool same = !p.path.isEmpty() && WzFileUrl::toLocalPathOrSelf(fileName) == p.path;
    // get() leaves the future invalid, so a second take() returns false.
    Read read = p.result.get();
    p.path.clear();
    if (!same)
        return false;
    code = read.code;
    if (code == WzEnum::Success) {
        ImageBuffer &from = *read.buffer;
        // The raster is moved into the caller's buffer, not copied.
        buffer.replaceRaster(std::move(from.buffer), from.bufferSize, from.width, from.height, from.bitDepth,
                             from.samplesPerPixel);
        buffer.imageFile = from.imageFile;
        buffer.imageThumbFile = from.imageThumbFile;
        ahead = std::move(read.ahead);
    }
    return true;
}

} // namespace WzImagePrefetch
