/*
 * Builds small 8-bit gray JPEG thumbnails of gray rasters and keeps them in a hidden folder beside
 * each image. getThumbFile asks thumbFilePath for the target, which also creates the folder. It
 * returns a file that already exists, and otherwise calls createThumb. createThumb reduces the
 * raster with blockMeans and stretches the block means onto 0…255. The result is copied into a
 * QImage, encoded as JPEG in memory and written with WzTiffIo::commitFile.
 */
#include "WzThumbnail.h"

#include "WzFileUrl.h"
#include "WzLogImage.h"
#include "WzTiffIo.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace WzThumbnail {

namespace {

// Averages each scale × scale block of a one-sample raster into means[i * tw + j], starting at the
// top-left pixel. A block clipped by the right or bottom edge is divided by the pixels it really
// holds: with width 5 and scale 2, block j = 2 holds only column 4, so its divisor is rows × 1.
template <typename Sample>
void blockMeans(const Sample *pixels, quint64 width, quint64 height, quint64 scale, quint64 tw, quint64 th,
                std::vector<quint64> &means)
{
    std::vector<quint64> sums(tw);
    for (quint64 i = 0; i < th; ++i) {
        std::fill(sums.begin(), sums.end(), 0);
        const quint64 rowBegin = i * scale;
        const quint64 rowEnd = std::min(rowBegin + scale, height);
        for (quint64 r = rowBegin; r < rowEnd; ++r) {
            const Sample *line = pixels + r * width;
            for (quint64 j = 0; j < tw; ++j) {
                const quint64 colEnd = std::min((j + 1) * scale, width);
                quint64 sum = 0;
                for (quint64 c = j * scale; c < colEnd; ++c)
                    sum += line[c];
                sums[j] += sum;
            }
        }
        for (quint64 j = 0; j < tw; ++j) {
            const quint64 cols = std::min((j + 1) * scale, width) - j * scale;
            means[i * tw + j] = sums[j] / ((rowEnd - rowBegin) * cols);
        }
    }
}

} // namespace

// completeBaseName keeps every dot but the last, so "a.b.tif" maps to .nivo_thumb/a.b.jpg.
QString thumbFilePath(const QString &imageFile)
{
    const QString path = WzFileUrl::toLocalPathOrSelf(imageFile);
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    QDir dir = info.absoluteDir();
    const QString folder = QStringLiteral(".nivo_thumb");
    // mkpath runs only when the folder is missing; if it fails, the empty result tells
    // getThumbFile there is no thumbnail.
    if (!dir.exists(folder) && !dir.mkpath(folder))
        return QString();
    return QFileInfo(dir.absoluteFilePath(folder + QLatin1Char('/') + info.completeBaseName() +
                                          QStringLiteral(".jpg")))
        .absoluteFilePath();
}

bool createThumb(ImageBuffer &thumb, const ImageBuffer &source, int minimumMax, bool inverted)
{
    const quint64 width = source.width, height = source.height;
    const quint64 bytesPerSample = source.bitDepth / 8;
    if (width == 0 || height == 0 || !source.buffer || source.samplesPerPixel != 1 ||
        (source.bitDepth != 8 && source.bitDepth != 16) || width * height * bytesPerSample > source.bufferSize) {
        qCWarning(wzLogImage) << "createThumb: no gray raster to reduce";
        return false;
    }
    // sx and sy count whole boxes along each side. Example: 250 × 100 gives sx = 2 and sy = 0, so
    // scale = 2, tw = 120 and th = 120 × 100 / 250 = 48.
    const quint64 sx = width / kBox, sy = height / kBox;
    quint64 tw, th, scale;
    if (sx == 0 && sy == 0) {
        // Smaller than the box: the image is its own thumbnail.
        tw = width;
        th = height;
        scale = 1;
    } else {
        scale = std::max(sx, sy);
        if (sx > sy) {
            tw = kBox;
            th = kBox * height / width;
        } else {
            tw = width * kBox / height;
            th = kBox;
        }
        // A very thin image still gets one pixel across.
        tw = std::max<quint64>(tw, 1);
        th = std::max<quint64>(th, 1);
    }

    std::vector<quint64> means(tw * th);
    if (source.bitDepth == 16)
        blockMeans(reinterpret_cast<const uint16_t *>(source.buffer.get()), width, height, scale, tw, th, means);
    else
        blockMeans(source.buffer.get(), width, height, scale, tw, th, means);

    // The stretch ends at the brightest mean but never below minimumMax, so a dim image is not
    // pushed to full white. Example: lo = 10 and hi = max(110, 200) = 200, so a mean of 105
    // becomes int(95 × 255 / 190) = 127, or 128 when inverted.
    const auto range = std::minmax_element(means.begin(), means.end());
    const quint64 lo = *range.first;
    const quint64 hi = std::max<quint64>(*range.second, quint64(std::max(minimumMax, 0)));
    quint64 bytes = 0;
    std::unique_ptr<uint8_t[]> raster = ImageBuffer::allocateRaster(tw, th, 1, 1, &bytes);
    if (!raster)
        return false;
    // hi is never below lo, so the else branch is only the flat case lo == hi, which is filled
    // white, or black when inverted.
    if (lo < hi) {
        const double factor = 255.0 / double(hi - lo);
        for (quint64 k = 0; k < means.size(); ++k) {
            const int value = int(double(means[k] - lo) * factor);
            raster[k] = uint8_t(inverted ? 255 - value : value);
        }
    } else {
        std::memset(raster.get(), inverted ? 0 : 255, size_t(bytes));
    }
    thumb.replaceRaster(std::move(raster), uint32_t(bytes), uint32_t(tw), uint32_t(th), 8, 1);
    return true;
}

QString getThumbFile(const QString &imageFile, const ImageBuffer &buffer, bool inverted)
{
    const QString path = thumbFilePath(imageFile);
    if (path.isEmpty()) {
        qCWarning(wzLogImage) << "getThumbFile: no thumbnail folder for" << imageFile;
        return QString();
    }
    // An existing thumbnail is returned as it is, without looking at buffer or inverted.
    if (QFileInfo::exists(path))
        return path;
    ImageBuffer thumb;
    if (!createThumb(thumb, buffer, 200, inverted))
        return QString();
    QImage picture(int(thumb.width), int(thumb.height), QImage::Format_Grayscale8);
    if (picture.isNull())
        return QString();
    // QImage lines are padded to 32-bit boundaries while the thumbnail rows are packed, so rows
    // are copied one at a time.
    for (uint32_t row = 0; row < thumb.height; ++row)
        std::memcpy(picture.scanLine(int(row)), thumb.data8 + quint64(row) * thumb.width, thumb.width);
    QByteArray jpeg;
    QBuffer device(&jpeg);
    QImageWriter writer(&device, "jpeg");
    QString error;
    if (!device.open(QIODevice::WriteOnly) || !writer.write(picture)) {
        qCWarning(wzLogImage).noquote() << "getThumbFile: cannot encode" << path << writer.errorString();
        return QString();
    }
    // commitFile replaces the target only once it is complete, so the exists check above never
    // finds a partial JPEG from a failed save.
    if (!WzTiffIo::commitFile(path, reinterpret_cast<const uint8_t *>(jpeg.constData()), size_t(jpeg.size()), &error)) {
        qCWarning(wzLogImage).noquote() << "getThumbFile: cannot write" << path << error;
        return QString();
    }
    return path;
}

} // namespace WzThumbnail
