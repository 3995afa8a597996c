/*
 * Saves capture rasters as uncompressed TIFF files that are built whole in memory with WzTiffIo.
 * Unless WzExif writes the file, it reaches disk in one commitFile call that replaces the target
 * only when complete. writeTiff is the common path, and writeTiff24 turns a QImage into an 8-bit
 * RGB ImageBuffer before calling it. makeWhiteCopy reads a 16-bit gray TIFF back and writes a copy
 * named by whiteCopyFileName.
 */
#include "WzTiffWriter.h"

#include "WzExif.h"
#include "WzFileUrl.h"
#include "WzLogImage.h"
#include "WzTiffIo.h"

#include <QDebug>
#include <QFileInfo>

#include <tiffio.h>

#include <cstring>
#include <new>

namespace WzTiffWriter {

namespace {

// Scratch memory above 64 MiB is released after a save instead of being kept on that thread.
constexpr size_t kKeptScratchBytes = size_t(64) << 20;

void warnFailed(const char *what, const QString &path, const QString &error)
{
    qCWarning(wzLogImage).noquote() << QString::fromLatin1(what) << path << error;
}

} // namespace

bool writeTiff(const ImageBuffer &buffer, const QString &fileName)
{
    const QString path = WzFileUrl::toLocalPathOrSelf(fileName);
    WzTiffIo::WriteTags tags;
    tags.software = "Nivo Capture";
    // Each thread keeps its encoding memory between captures (fresh pages cost more than the copy);
    // a very large one is given back after use.
    thread_local WzTiffIo::MemoryFile scratch;
    // The destructor runs on every return from writeTiff. By then encodeRaster has moved the file
    // back into scratch, so the check sees the capacity of this save.
    struct Release {
        ~Release()
        {
            if (scratch.capacity() > kKeptScratchBytes)
                scratch = WzTiffIo::MemoryFile();
        }
    } release;
    // encodeRaster takes over the memory of scratch and assigns the finished file back, so after
    // success tiff.data() and tiff.size() describe the complete TIFF.
    WzTiffIo::MemoryFile &tiff = scratch;
    QString error;
    if (!WzTiffIo::encodeRaster(buffer, tags, tiff, &error)) {
        warnFailed("writeTiff failed:", path, error);
        return false;
    }

    // 8-bit gray images skip EXIF. Every other raster passes its exposureMs and captureDate to
    // WzExif.
    const bool gray8 = buffer.bitDepth == 8 && buffer.samplesPerPixel == 1;
    if (!gray8) {
        // On Written the function returns without calling commitFile. On ExifFailed it falls
        // through and commits the same bytes without metadata.
        switch (WzExif::writeWithExif(tiff.data(), tiff.size(), buffer.exposureMs, buffer.captureDate, path, &error)) {
        case WzExif::WriteResult::Written:
            qCInfo(wzLogImage).noquote() << "TIFF Saved: " + path;
            qCInfo(wzLogImage) << "exiv2 saved";
            return true;
        case WzExif::WriteResult::WriteFailed:
            warnFailed("writeTiff failed:", path, error);
            return false;
        case WzExif::WriteResult::ExifFailed:
            // The pixels matter more than the metadata: write the TIFF without EXIF.
            qCWarning(wzLogImage).noquote() << "exiv2.open error" << error;
            break;
        }
    }
    if (!WzTiffIo::commitFile(path, tiff.data(), tiff.size(), &error)) {
        warnFailed("writeTiff failed:", path, error);
        return false;
    }
    qCInfo(wzLogImage).noquote() << "TIFF Saved: " + path;
    return true;
}

bool writeTiff24(const QImage &picture, const QString &fileName)
{
    if (picture.isNull()) {
        qCWarning(wzLogImage) << "writeTiff24: empty picture";
        return false;
    }
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    ImageBuffer buffer;
    if (rgb.isNull() || !buffer.allocate(uint32_t(rgb.width()), uint32_t(rgb.height()), 8, 3)) {
        qCWarning(wzLogImage) << "writeTiff24: picture too large" << rgb.width() << rgb.height();
        return false;
    }
    const size_t rowBytes = size_t(rgb.width()) * 3;
    // A QImage line may be padded past width × 3 bytes, so rows are copied one by one into the
    // packed buffer.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(buffer.data8 + size_t(y) * rowBytes, rgb.constScanLine(y), rowBytes);
    buffer.exposureMs = 0;
    return writeTiff(buffer, fileName);
}

// Replaces the last suffix with "_white.tif": "scan.tiff" becomes "scan_white.tif", and a name
// without a suffix just gets "_white.tif" appended.
QString whiteCopyFileName(const QString &fileName)
{
    const QString path = WzFileUrl::toLocalPathOrSelf(fileName);
    const QString suffix = QFileInfo(path).suffix();
    const QString stem = suffix.isEmpty() ? path : path.left(path.length() - suffix.length() - 1);
    return stem + QStringLiteral("_white.tif");
}

// The copy keeps the 16-bit samples unchanged but tags them PHOTOMETRIC_MINISWHITE, so readers
// that honor the tag show black and white swapped. Resolutions are copied, or 96 when the source
// lacks them.
bool makeWhiteCopy(const QString &fileName)
{
    const QString path = WzFileUrl::toLocalPathOrSelf(fileName);
    const QString target = whiteCopyFileName(path);
    WzTiffIo::TiffFile source;
    if (!source.openRead(path)) {
        warnFailed("makeWhiteCopy: cannot open", path, source.errorText());
        return false;
    }
    TIFF *in = source.handle();
    uint32_t width = 0, height = 0;
    uint16_t bitsPerSample = 1, samplesPerPixel = 1;
    float xResolution = 96.0f, yResolution = 96.0f;
    TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(in, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(in, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetField(in, TIFFTAG_XRESOLUTION, &xResolution);
    TIFFGetField(in, TIFFTAG_YRESOLUTION, &yResolution);
    // Only one-sample 16-bit strip TIFFs pass. Requiring a scanline size of width × 2 makes every
    // TIFFReadScanline fit the rowBytes line buffer.
    const quint64 rowBytes = quint64(width) * 2;
    if (bitsPerSample != 16 || samplesPerPixel != 1 || TIFFIsTiled(in) || width == 0 || height == 0 ||
        rowBytes * height > ImageBuffer::kMaxBufferBytes || TIFFScanlineSize64(in) != rowBytes) {
        warnFailed("makeWhiteCopy: not a 16-bit gray TIFF", path, QString());
        return false;
    }
    std::unique_ptr<uint8_t[]> line(new (std::nothrow) uint8_t[rowBytes]);
    WzTiffIo::TiffFile copy;
    if (!line || !copy.openWriteMemory(size_t(rowBytes * height) + 4096)) {
        warnFailed("makeWhiteCopy: cannot start", target, copy.errorText());
        return false;
    }
    TIFF *out = copy.handle();
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(out, TIFFTAG_XRESOLUTION, double(xResolution));
    TIFFSetField(out, TIFFTAG_YRESOLUTION, double(yResolution));
    TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(out, 0));
    // Source rows are read in ascending order through one line buffer, while the copy grows in
    // memory.
    for (uint32_t row = 0; row < height; ++row) {
        if (TIFFReadScanline(in, line.get(), row) < 0) {
            warnFailed("makeWhiteCopy: cannot read", path, source.errorText());
            return false;
        }
        if (TIFFWriteScanline(out, line.get(), row) < 0) {
            warnFailed("makeWhiteCopy: cannot write", target, copy.errorText());
            return false;
        }
    }
    QString error;
    if (!copy.finishWrite()) {
        warnFailed("makeWhiteCopy: cannot write", target, copy.errorText());
        return false;
    }
    const WzTiffIo::MemoryFile bytes = copy.takeFile();
    // The copy reaches disk only here, in one replacement, so any earlier failure leaves no file
    // at target.
    if (!WzTiffIo::commitFile(target, bytes.data(), bytes.size(), &error)) {
        warnFailed("makeWhiteCopy: cannot write", target, error);
        return false;
    }
    return true;
}

} // namespace WzTiffWriter
