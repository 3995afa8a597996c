#include "WzImagePrefetch.h"

#include "ImageBuffer.h"
#include "WzAnalysisImageFile.h"
#include "WzFileUrl.h"

#include <QDebug>

#include <future>
#include <memory>
#include <utility>

namespace WzImagePrefetch {

namespace {

struct Read {
    WzEnum::ErrorCode code = WzEnum::FileNotFound;
    std::unique_ptr<ImageBuffer> buffer;
};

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

void start(const QString &fileName)
{
    const QString path = WzFileUrl::toLocalPathOrSelf(fileName);
    Pending &p = pending();
    if (p.result.valid())
        p.result.wait();
    p.path = path;
    if (path.isEmpty()) {
        p.result = std::future<Read>();
        return;
    }
    try {
        p.result = std::async(std::launch::async, [path] {
            Read read;
            read.buffer = std::make_unique<ImageBuffer>();
            read.code = WzAnalysisImageFile::readImage(path, *read.buffer);
            return read;
        });
    } catch (const std::exception &) {
        // No thread to read with: the open reads the file itself.
        qWarning("WzImagePrefetch: no worker thread, the picture is read when it opens");
        p.path.clear();
        p.result = std::future<Read>();
    }
}

bool take(const QString &fileName, ImageBuffer &buffer, WzEnum::ErrorCode &code)
{
    Pending &p = pending();
    if (!p.result.valid())
        return false;
    const bool same = !p.path.isEmpty() && WzFileUrl::toLocalPathOrSelf(fileName) == p.path;
    Read read = p.result.get();
    p.path.clear();
    if (!same)
        return false;
    code = read.code;
    if (code == WzEnum::Success) {
        ImageBuffer &from = *read.buffer;
        buffer.replaceRaster(std::move(from.buffer), from.bufferSize, from.width, from.height, from.bitDepth,
                             from.samplesPerPixel);
        buffer.imageFile = from.imageFile;
        buffer.imageThumbFile = from.imageThumbFile;
    }
    return true;
}

} // namespace WzImagePrefetch
