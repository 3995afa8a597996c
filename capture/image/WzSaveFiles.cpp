/*
 * Writes rasters and pictures to disk for the save paths. encode turns an 8- or 16-bit, one- or
 * three-sample buffer into an uncompressed TIFF in memory. writeTiff passes that TIFF to WzExif to
 * be written with EXIF, except for 8-bit gray or after an EXIF failure, when WzTiffIo::commitFile
 * writes it as is. writeTiff24 sends a QImage through writeTiff as 8-bit RGB, and writePicture
 * writes through QImageWriter and a QSaveFile. Every failure is logged with its path and returns
 * false.
 */
#include "WzSaveFiles.h"

#include "WzExif.h"
#include "WzLogCaptureImage.h"
#include "WzTiffIo.h"

#include <QDebug>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

#include <tiffio.h>

#include <cmath>
#include <cstring>

namespace WzSaveFiles {

namespace {

void warnFailed(const char *what, const QString &path, const QString &error)
{
    qCWarning(wzLogCaptureImage).noquote() << QString::fromLatin1(what) << path << error;
}

// The raster as an uncompressed TIFF in memory, one row per strip.
bool encode(const ImageBuffer &buffer, int dpi, WzTiffIo::MemoryFile &out, QString *error)
{
    const uint32_t spp = buffer.samplesPerPixel;
    // Only 8- or 16-bit samples, one or three samples per pixel, a non-zero size and an allocated
    // buffer are accepted.
    if ((buffer.bitDepth != 8 && buffer.bitDepth != 16) || (spp != 1 && spp != 3) || buffer.width == 0 ||
        buffer.height == 0 || !buffer.buffer) {
        *error = QStringLiteral("unsupported or empty raster");
        return false;
    }
    // For example, 1000 pixels of 16-bit gray give 2000 bytes per row. The total is computed in 64
    // bits before it is checked against the buffer's stated size.
    const quint64 rowBytes = quint64(buffer.width) * (buffer.bitDepth / 8) * spp;
    if (rowBytes * buffer.height > buffer.bufferSize) {
        *error = QStringLiteral("raster smaller than its size says");
        return false;
    }
    WzTiffIo::TiffFile file;
    // The memory file is sized for the pixel bytes, plus 16 bytes per one-row strip, plus 4096
    // bytes more.
    if (!file.openWriteMemory(size_t(rowBytes * buffer.height) + 16 * size_t(buffer.height) + 4096)) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    TIFF *tif = file.handle();
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(0));
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, buffer.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, buffer.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, int(buffer.bitDepth));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, spp == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_MAKE, WzTiffIo::kMakerName);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, int(spp));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, double(dpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, double(dpi));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_SOFTWARE, "Nivo Capture");
    TIFFSetField(tif, TIFFTAG_ARTIST, WzTiffIo::kMakerName);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    // With no compression each row is written as a raw strip, so rows must sit tightly packed
    // rowBytes apart.
    const uint8_t *row = buffer.buffer.get();
    for (uint32_t r = 0; r < buffer.height; ++r, row += rowBytes) {
        // libtiff takes a non-const pointer but only reads the strip.
        if (TIFFWriteRawStrip(tif, r, const_cast<uint8_t *>(row), tmsize_t(rowBytes)) != tmsize_t(rowBytes)) {
            *error = file.errorText();
            return false;
        }
    }
    if (!file.finishWrite()) {
        *error = file.errorText();
        return false;
    }
    out = file.takeFile();
    return true;
}

} // namespace

int validDpi(double dpi)
{
    // For example, 599.6 gives 600, while 0.5, 200000 or NaN give kDefaultDpi.
    return std::isfinite(dpi) && dpi >= 1 && dpi <= 100000 ? int(std::lround(dpi)) : kDefaultDpi;
}

bool writeTiff(const ImageBuffer &buffer, const QString &path, int dpi, uint32_t exposureMs,
               const QDateTime &captureDate)
{
    WzTiffIo::MemoryFile tiff;
    QString error;
    if (!encode(buffer, validDpi(dpi), tiff, &error)) {
        warnFailed("save TIFF failed:", path, error);
        return false;
    }
    // Only 8-bit single-sample gray skips EXIF; 16-bit gray and RGB rasters go through WzExif
    // first.
    const bool gray8 = buffer.bitDepth == 8 && buffer.samplesPerPixel == 1;
    if (!gray8) {
        switch (WzExif::writeWithExif(tiff.data(), tiff.size(), exposureMs, captureDate, path, &error)) {
        case WzExif::WriteResult::Written:
            return true;
        case WzExif::WriteResult::WriteFailed:
            warnFailed("save TIFF failed:", path, error);
            return false;
        case WzExif::WriteResult::ExifFailed:
            // The pixels matter more than the metadata: write the TIFF without EXIF.
            warnFailed("save TIFF without EXIF:", path, error);
            break;
        }
    }
    // This is reached for 8-bit gray and after an EXIF failure.
    if (!WzTiffIo::commitFile(path, tiff.data(), tiff.size(), &error)) {
        warnFailed("save TIFF failed:", path, error);
        return false;
    }
    return true;
}

bool writeTiff24(const QImage &picture, const QString &path, int dpi)
{
    // RGB888 gives three bytes per pixel in R, G, B order. QImage rows are padded to 32-bit
    // boundaries, so they are copied one by one into the packed buffer.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    ImageBuffer buffer;
    if (rgb.isNull() || !buffer.allocate(uint32_t(rgb.width()), uint32_t(rgb.height()), 8, 3)) {
        warnFailed("save TIFF failed:", path, QStringLiteral("empty or too large picture"));
        return false;
    }
    const size_t rowBytes = size_t(rgb.width()) * 3;
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(buffer.data8 + size_t(y) * rowBytes, rgb.constScanLine(y), rowBytes);
    return writeTiff(buffer, path, dpi, 0, QDateTime());
}

bool writePicture(const QImage &picture, const QString &path, const char *format, int quality, int dpi)
{
    if (picture.isNull()) {
        warnFailed("save picture failed:", path, QStringLiteral("empty picture"));
        return false;
    }
    QImage withDpi = picture;
    // For example, 600 dpi / 0.0254 = 23622.05, stored as 23622 dots per metre.
    const int dotsPerMeter = int(std::lround(validDpi(dpi) / 0.0254));
    withDpi.setDotsPerMeterX(dotsPerMeter);
    withDpi.setDotsPerMeterY(dotsPerMeter);
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file
    // untouched, and cancelWriting discards the partial output.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        warnFailed("save picture failed:", path, file.errorString());
        return false;
    }
    QImageWriter writer(&file, format);
    writer.setQuality(quality);
    if (!writer.write(withDpi)) {
        warnFailed("save picture failed:", path, writer.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        warnFailed("save picture failed:", path, file.errorString());
        return false;
    }
    return true;
}

bool copyFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        warnFailed("copy failed:", source, in.errorString());
        return false;
    }
    // The whole source is read into memory. The error check catches a read that stopped partway,
    // so a truncated copy is never committed.
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        warnFailed("copy failed:", source, in.errorString());
        return false;
    }
    QString error;
    if (!WzTiffIo::commitFile(target, reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()),
                              &error)) {
        warnFailed("copy failed:", target, error);
        return false;
    }
    return true;
}

} // namespace WzSaveFiles
