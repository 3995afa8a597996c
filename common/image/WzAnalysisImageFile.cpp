/*
 * Loads a user's image file into an ImageBuffer as one gray sample per pixel, and saves an
 * ImageBuffer as TIFF. readImage() picks the decoder by the name's ending, lets the TIFF reader
 * accept only the shapes grayOrRgb8 allows, and folds RGB to gray. It then hands the raster over
 * with replaceRaster(), so the buffer changes only on success. writeTiff() encodes into memory
 * first and then commits the whole file in one step.
 */
#include "WzAnalysisImageFile.h"

#include "WzFileUrl.h"
#include "WzLogImage.h"
#include "WzPictureDecoder.h"
#include "WzThumbnail.h"
#include "WzTiffIo.h"

#include <QDateTime>
#include <QDebug>


namespace WzAnalysisImageFile {

namespace {

// Filter handed to the TIFF reader: it names the only sample shapes the rest of readImage() can
// handle.
bool grayOrRgb8(uint32_t bitDepth, uint32_t samplesPerPixel)
{
    return (bitDepth == 16 && samplesPerPixel == 1) || (bitDepth == 8 && (samplesPerPixel == 1 || samplesPerPixel == 3));
}

// The weights sum to 128, so the shift divides by their total; white (255, 255, 255) stays 255.
inline uint8_t grayOf(uint32_t r, uint32_t g, uint32_t b) { return uint8_t((38 * r + 75 * g + 15 * b) >> 7); }

bool isPictureName(const QString &path)
{
    // Only the ending is matched, without a dot, so a name like "photopng" also counts as a
    // picture.
    for (const char *end : {"jpg", "jpeg", "png", "bmp"}) {
        if (path.endsWith(QLatin1String(end), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// R, G, B sample triples to one gray byte per pixel.
bool rgbToGray(WzTiffIo::Raster &raster)
{
    quint64 bytes = 0;
    // Sized at width × height bytes, so the loop below reads three source bytes for each gray byte
    // it writes.
    auto gray = ImageBuffer::allocateRaster(raster.width, raster.height, 1, 1, &bytes);
    if (!gray)
        return false;
    const uint8_t *src = raster.data.get();
    for (quint64 i = 0; i < bytes; ++i, src += 3)
        gray[i] = grayOf(src[0], src[1], src[2]);
    raster.data = std::move(gray);
    raster.bytes = bytes;
    raster.samplesPerPixel = 1;
    return true;
}

} // namespace

WzEnum::ErrorCode readImage(const QString &fileName, ImageBuffer &buffer, bool writeThumbnail)
{
    const QString path = WzTiffIo::existingLocalFile(fileName);
    if (path.isEmpty())
        return WzEnum::FileNotFound;
    WzTiffIo::Raster raster;
    WzEnum::ErrorCode code;
    if (isPictureName(path)) {
        code = WzPictureDecoder::read(path, raster);
    } else {
        code = WzTiffIo::readRaster(path, grayOrRgb8, raster);
        // An RGB raster whose gray copy cannot be allocated is reported as an unsupported format.
        if (code == WzEnum::Success && raster.samplesPerPixel == 3 && !rgbToGray(raster))
            code = WzEnum::UnsupportedFormat;
    }
    if (code != WzEnum::Success)
        return code;
    buffer.replaceRaster(std::move(raster.data), uint32_t(raster.bytes), raster.width, raster.height,
                         raster.bitDepth, raster.samplesPerPixel);
    buffer.imageFile = path;
    // Cleared so a previous image's thumbnail name never stays attached to the new raster.
    buffer.imageThumbFile.clear();
    if (writeThumbnail) {
        buffer.imageThumbFile = WzThumbnail::getThumbFile(path, buffer, true);
        qCInfo(wzLogImage).noquote() << "thumb file: " + buffer.imageThumbFile;
    }
    return WzEnum::Success;
}

bool writeTiff(const ImageBuffer &buffer, const QString &fileName)
{
    const QString path = WzFileUrl::toLocalPathOrSelf(fileName);
    if (buffer.samplesPerPixel != 1) {
        qCWarning(wzLogImage).noquote() << "writeTiff failed:" << path << "not a gray raster";
        return false;
    }
    WzTiffIo::WriteTags tags;
    tags.software = "Nivo Analysis";
    tags.dateTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy:MM:dd hh:mm:ss"));
    WzTiffIo::MemoryFile tiff;
    QString error;
    if (!WzTiffIo::encodeRaster(buffer, tags, tiff, &error) ||
        !WzTiffIo::commitFile(path, tiff.data(), tiff.size(), &error)) {
        qCWarning(wzLogImage).noquote() << "writeTiff failed:" << path << error;
        return false;
    }
    qCInfo(wzLogImage).noquote() << QStringLiteral("TIFF Saved: %1").arg(path);
    return true;
}

} // namespace WzAnalysisImageFile
