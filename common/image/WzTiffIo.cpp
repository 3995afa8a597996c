#include "WzTiffIo.h"

#include "WzFileUrl.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace WzTiffIo {

namespace {

int keepError(TIFF *, void *userData, const char *module, const char *fmt, va_list ap)
{
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    auto *file = static_cast<TiffFile *>(userData);
    file->setError(module && *module ? QString::fromLocal8Bit(module) + QStringLiteral(": ") + QString::fromLocal8Bit(text)
                                     : QString::fromLocal8Bit(text));
    return 1; // handled: libtiff must not print it as well
}

int dropWarning(TIFF *, void *, const char *, const char *, va_list) { return 1; }

// Per-file handlers, so no process-wide libtiff state is touched.
TIFFOpenOptions *makeOptions(TiffFile *file)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, dropWarning, file);
    return options;
}

// About when this process started: temporary files older than that belong to saves that ended
// without finishing (killed, power loss).
const QDateTime g_processStart = QDateTime::currentDateTimeUtc();

// Folders already cleared of stale temporary files by this process.
std::mutex g_clearedLock;
QSet<QString> g_clearedFolders;

// Removes our own temporary files (".NAME.part-xxxxxxxx") left in `folder` by saves that never
// finished, once per folder and process. A minute of margin spares the file of a save another
// instance started just before this process.
void removeStaleParts(const QString &folder)
{
    {
        std::lock_guard<std::mutex> lock(g_clearedLock);
        if (g_clearedFolders.contains(folder))
            return;
        g_clearedFolders.insert(folder);
    }
    const QRegularExpression ours(QStringLiteral("^\\..+\\.part-[0-9a-f]{8}$"));
    const QDateTime before = g_processStart.addSecs(-60);
    const QDir dir(folder);
    const QFileInfoList parts =
        dir.entryInfoList({QStringLiteral(".*.part-*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &part : parts) {
        if (ours.match(part.fileName()).hasMatch() && part.lastModified().toUTC() < before)
            QFile::remove(part.absoluteFilePath());
    }
}

using Stream = TiffFile::MemoryStream;

tmsize_t memRead(thandle_t h, void *buf, tmsize_t size)
{
    auto *s = static_cast<Stream *>(h);
    if (size < 0 || s->pos >= s->file.size())
        return 0;
    const uint64_t n = std::min<uint64_t>(uint64_t(size), s->file.size() - s->pos);
    std::memcpy(buf, s->file.data() + s->pos, size_t(n));
    s->pos += n;
    return tmsize_t(n);
}

tmsize_t memWrite(thandle_t h, void *buf, tmsize_t size)
{
    auto *s = static_cast<Stream *>(h);
    if (size < 0 || !s->file.write(s->pos, buf, size_t(size))) {
        s->failed = true;
        return -1;
    }
    s->pos += uint64_t(size);
    return size;
}

toff_t memSeek(thandle_t h, toff_t off, int whence)
{
    auto *s = static_cast<Stream *>(h);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = s->pos;
    else if (whence == SEEK_END)
        base = s->file.size();
    s->pos = base + off;
    return s->pos;
}

int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t h) { return static_cast<Stream *>(h)->file.size(); }
int memMap(thandle_t, void **, toff_t *) { return 0; }
void memUnmap(thandle_t, void *, toff_t) {}

} // namespace

bool MemoryFile::reserve(size_t capacity)
{
    if (capacity <= m_capacity)
        return true;
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
    if (!grown)
        return false;
    if (m_size)
        std::memcpy(grown.get(), m_data.get(), m_size);
    m_data = std::move(grown);
    m_capacity = capacity;
    return true;
}

bool MemoryFile::write(uint64_t pos, const void *bytes, size_t count)
{
    const uint64_t end = pos + count;
    if (end < pos || end > uint64_t(SIZE_MAX / 2))
        return false;
    if (end > m_capacity && !reserve(std::max<size_t>(size_t(end), m_capacity * 2)))
        return false;
    if (pos > m_size)
        std::memset(m_data.get() + m_size, 0, size_t(pos - m_size));
    std::memcpy(m_data.get() + pos, bytes, count);
    m_size = std::max<size_t>(m_size, size_t(end));
    return true;
}

TiffFile::~TiffFile() { close(); }

void TiffFile::close()
{
    if (m_tif) {
        TIFFClose(m_tif);
        m_tif = nullptr;
    }
}

bool TiffFile::openRead(const QString &path)
{
    close();
    TIFFOpenOptions *options = makeOptions(this);
    // "m": no memory mapping; a file that shrinks under us is a read error, not a SIGBUS.
    m_tif = TIFFOpenExt(QFile::encodeName(path).constData(), "rm", options);
    if (options)
        TIFFOpenOptionsFree(options);
    return m_tif != nullptr;
}

bool TiffFile::openWriteMemory(size_t sizeHint, MemoryFile reuse)
{
    close();
    m_memory = MemoryStream();
    reuse.clear();
    m_memory.file = std::move(reuse);
    if (sizeHint && !m_memory.file.reserve(sizeHint))
        return false;
    TIFFOpenOptions *options = makeOptions(this);
    m_tif = TIFFClientOpenExt("memory", "w", &m_memory, memRead, memWrite, memSeek, memClose, memSize, memMap,
                              memUnmap, options);
    if (options)
        TIFFOpenOptionsFree(options);
    return m_tif != nullptr;
}

bool TiffFile::finishWrite()
{
    if (!m_tif)
        return false;
    const bool flushed = TIFFFlush(m_tif) == 1;
    close();
    return flushed && !m_memory.failed;
}

QString existingLocalFile(const QString &fileName)
{
    const QString local = WzFileUrl::toLocalPathOrSelf(fileName);
    return !local.isEmpty() && QFileInfo::exists(local) ? local : QString();
}

WzEnum::ErrorCode readRaster(const QString &path, FormatFilter accept, Raster &out)
{
    TiffFile file;
    if (!file.openRead(path))
        return WzEnum::CannotOpen;
    TIFF *tif = file.handle();

    uint32_t width = 0, height = 0;
    uint16_t bitsPerSample = 1, samplesPerPixel = 1, planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        return WzEnum::CannotOpen;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);

    // Signed or floating-point samples would be shown as unsigned bits: refuse them.
    if (sampleFormat != SAMPLEFORMAT_UINT || !accept(bitsPerSample, samplesPerPixel))
        return WzEnum::UnsupportedFormat;
    if (TIFFIsTiled(tif) || planar == PLANARCONFIG_SEPARATE)
        return WzEnum::UnsupportedFormat;
    if (width == 0 || height == 0)
        return WzEnum::CannotOpen;

    const quint64 rowBytes = quint64(width) * (bitsPerSample / 8) * samplesPerPixel; // < 2^32 * 2 * 3
    if (rowBytes == 0 || rowBytes > ImageBuffer::kMaxBufferBytes || height > ImageBuffer::kMaxBufferBytes / rowBytes)
        return WzEnum::UnsupportedFormat;
    const quint64 expected = rowBytes * height; // at most kMaxBufferBytes
    // The header must describe the raster we are about to fill, and the strips must cover it.
    if (TIFFScanlineSize64(tif) != rowBytes)
        return WzEnum::CannotOpen;
    const quint64 stripSize = TIFFStripSize64(tif);
    const quint64 strips = TIFFNumberOfStrips(tif);
    if (stripSize == 0 || strips == 0 || strips * stripSize < expected)
        return WzEnum::CannotOpen;
    // Uncompressed data cannot be shorter than the raster: refuse before allocating for it.
    if (compression == COMPRESSION_NONE && quint64(QFileInfo(path).size()) < expected)
        return WzEnum::CannotOpen;

    quint64 bytes = 0;
    std::unique_ptr<uint8_t[]> raster =
        ImageBuffer::allocateRaster(width, height, bitsPerSample / 8, samplesPerPixel, &bytes);
    if (!raster || bytes != expected)
        return WzEnum::UnsupportedFormat;

    quint64 offset = 0;
    for (uint32_t strip = 0; offset < expected; ++strip) {
        const quint64 want = std::min(stripSize, expected - offset);
        // libtiff reads raw strips by the size they should have, not the size the file gives them.
        if (compression == COMPRESSION_NONE && TIFFGetStrileByteCount(tif, strip) < want)
            return WzEnum::CannotOpen;
        const tmsize_t got = TIFFReadEncodedStrip(tif, strip, raster.get() + offset, tmsize_t(want));
        if (got < 0 || quint64(got) != want)
            return WzEnum::CannotOpen;
        offset += want;
    }

    out.data = std::move(raster);
    out.bytes = expected;
    out.width = width;
    out.height = height;
    out.bitDepth = bitsPerSample;
    out.samplesPerPixel = samplesPerPixel;
    return WzEnum::Success;
}

bool encodeRaster(const ImageBuffer &buffer, const WriteTags &tags, MemoryFile &out, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const uint32_t spp = buffer.samplesPerPixel;
    if ((buffer.bitDepth != 8 && buffer.bitDepth != 16) || (spp != 1 && spp != 3))
        return fail(QStringLiteral("unsupported raster: %1 bits, %2 samples").arg(buffer.bitDepth).arg(spp));
    if (buffer.width == 0 || buffer.height == 0 || !buffer.buffer)
        return fail(QStringLiteral("empty raster"));
    const quint64 rowBytes = quint64(buffer.width) * (buffer.bitDepth / 8) * spp;
    if (rowBytes * buffer.height > buffer.bufferSize)
        return fail(QStringLiteral("raster smaller than its size says"));

    TiffFile file;
    // Room for the pixels and the directory, so the file is built without moving it.
    if (!file.openWriteMemory(size_t(rowBytes * buffer.height) + 16 * size_t(buffer.height) + 4096, std::move(out)))
        return fail(QStringLiteral("out of memory"));
    TIFF *tif = file.handle();
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(0));
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, buffer.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, buffer.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, int(buffer.bitDepth));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, spp == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, "");
    TIFFSetField(tif, TIFFTAG_MAKE, kMakerName);
    TIFFSetField(tif, TIFFTAG_MODEL, "");
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, int(spp));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 600.0);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 600.0);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_SOFTWARE, tags.software);
    if (!tags.dateTime.isEmpty())
        TIFFSetField(tif, TIFFTAG_DATETIME, tags.dateTime.toLatin1().constData());
    TIFFSetField(tif, TIFFTAG_ARTIST, kMakerName);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);

    const uint8_t *row = buffer.buffer.get();
    for (uint32_t r = 0; r < buffer.height; ++r, row += rowBytes) {
        // libtiff takes a non-const pointer but only reads the strip.
        if (TIFFWriteRawStrip(tif, r, const_cast<uint8_t *>(row), tmsize_t(rowBytes)) != tmsize_t(rowBytes))
            return fail(QStringLiteral("strip %1 not written: %2").arg(r).arg(file.errorText()));
    }
    if (!file.finishWrite())
        return fail(QStringLiteral("TIFF not completed: %1").arg(file.errorText()));
    out = file.takeFile();
    return true;
}

bool commitFile(const QString &path, const uint8_t *data, size_t size, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QFileInfo info(path);
    if (info.fileName().isEmpty())
        return fail(QStringLiteral("no file name"));
    const QByteArray target = QFile::encodeName(path);
    removeStaleParts(info.absolutePath());

    // A hidden temporary beside the target (same file system, so the rename is atomic).
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                      QStringLiteral(".part-%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                     QLatin1Char('0')));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));

    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, std::min<size_t>(size - done, size_t(1) << 30));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
            ::close(fd);
            ::unlink(temporary.constData());
            return fail(reason);
        }
        done += size_t(n);
    }
    // On disk before the rename, so a power loss cannot leave an empty file under the final name;
    // close() reports the errors of deferred writes on some file systems.
    if (::fsync(fd) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        ::unlink(temporary.constData());
        return fail(reason);
    }
    if (::close(fd) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(temporary.constData());
        return fail(reason);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(temporary.constData());
        return fail(reason);
    }
    // The rename itself is durable once the folder is synced. The file is complete either way, so
    // a folder that cannot be synced (some file systems refuse) does not fail the save.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace WzTiffIo
