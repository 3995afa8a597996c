#include "WzTiffIo.h"

#include "WzFileUrl.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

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

using Stream = TiffFile::MemoryStream;

tmsize_t memRead(thandle_t h, void *buf, tmsize_t size)
{
    auto *s = static_cast<Stream *>(h);
    if (size < 0 || s->pos >= s->data.size())
        return 0;
    const uint64_t n = std::min<uint64_t>(uint64_t(size), s->data.size() - s->pos);
    std::memcpy(buf, s->data.data() + s->pos, size_t(n));
    s->pos += n;
    return tmsize_t(n);
}

tmsize_t memWrite(thandle_t h, void *buf, tmsize_t size)
{
    auto *s = static_cast<Stream *>(h);
    if (size < 0)
        return -1;
    const uint64_t end = s->pos + uint64_t(size);
    try {
        if (end > s->data.size())
            s->data.resize(size_t(end));
    } catch (...) { // out of memory must not unwind through libtiff
        s->failed = true;
        return -1;
    }
    std::memcpy(s->data.data() + s->pos, buf, size_t(size));
    s->pos = end;
    return size;
}

toff_t memSeek(thandle_t h, toff_t off, int whence)
{
    auto *s = static_cast<Stream *>(h);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = s->pos;
    else if (whence == SEEK_END)
        base = s->data.size();
    s->pos = base + off;
    return s->pos;
}

int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t h) { return static_cast<Stream *>(h)->data.size(); }
int memMap(thandle_t, void **, toff_t *) { return 0; }
void memUnmap(thandle_t, void *, toff_t) {}

} // namespace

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

bool TiffFile::openWriteMemory()
{
    close();
    m_memory = MemoryStream();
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
    if (fileName.isEmpty())
        return QString();
    const QString local = WzFileUrl::toLocalPath(fileName);
    if (!local.isEmpty() && QFileInfo::exists(local))
        return local;
    if (QFileInfo::exists(fileName))
        return fileName;
    return QString();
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

    if (!accept(bitsPerSample, samplesPerPixel))
        return WzEnum::UnsupportedFormat;
    if (TIFFIsTiled(tif) || planar == PLANARCONFIG_SEPARATE)
        return WzEnum::UnsupportedFormat;
    if (width == 0 || height == 0)
        return WzEnum::CannotOpen;

    const quint64 rowBytes = quint64(width) * (bitsPerSample / 8) * samplesPerPixel;
    const quint64 expected = rowBytes * height; // both factors < 2^32 * 16: no overflow
    if (expected > ImageBuffer::kMaxBufferBytes)
        return WzEnum::UnsupportedFormat;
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

bool encodeRaster(const ImageBuffer &buffer, const WriteTags &tags, std::vector<uint8_t> &out, QString *error)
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
    if (!file.openWriteMemory())
        return fail(file.errorText());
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
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, int(tags.samplesPerPixelTag));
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
    out = file.takeBytes();
    return true;
}

bool commitFile(const QString &path, const uint8_t *data, size_t size, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    size_t done = 0;
    while (done < size) {
        const qint64 chunk = qint64(std::min<size_t>(size - done, size_t(1) << 26));
        const qint64 written = file.write(reinterpret_cast<const char *>(data + done), chunk);
        if (written <= 0) {
            if (error)
                *error = file.errorString();
            file.cancelWriting();
            file.commit(); // discards the temporary file
            return false;
        }
        done += size_t(written);
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace WzTiffIo
