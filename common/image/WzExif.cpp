/*
 * Adds exposure time and capture date tags to a TIFF held in memory and writes the result to disk,
 * and reads those tags back from a file. Both functions first run the one-time XMP setup, then
 * keep every exiv2 call inside try blocks, so that any exception becomes a failure result with its
 * message in the optional `error` string. Writing opens the buffer with exiv2, sets the tags,
 * re-encodes, maps the encoded bytes and only then passes them to WzTiffIo::commitFile.
 */
#include "WzExif.h"

#include "WzTiffIo.h"

#include <QFile>

#include <mutex>
#include <string>

// exiv2 0.27 declares its owning pointers as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace WzExif {

namespace {

// The XMP toolkit must be initialised once before threads may use exiv2 concurrently.
void initExiv2()
{
    static std::once_flag once;
    // call_once runs the initialisation a single time even when several threads reach this point
    // together.
    std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

// Exception messages are decoded as local 8-bit text.
QString fromExiv2(const char *what) { return QString::fromLocal8Bit(what); }

} // namespace

WriteResult writeWithExif(const uint8_t *tiff, size_t size, uint32_t exposureMs, const QDateTime &captureDate,
                          const QString &path, QString *error)
{
    initExiv2();
    // The image stays alive until the bytes it encoded are on disk.
    Exiv2::Image::AutoPtr image;
    // Points into memory mapped from the image's io, so it stays valid only while `image` is
    // alive.
    const Exiv2::byte *data = nullptr;
    long encodedSize = 0;
    try {
        image = Exiv2::ImageFactory::open(tiff, long(size));
        if (!image.get()) {
            if (error)
                *error = QStringLiteral("exiv2.open error");
            return WriteResult::ExifFailed;
        }
        image->readMetadata();
        Exiv2::ExifData &exif = image->exifData();
        // Kept as milliseconds over 1000 without reduction: 250 ms is stored as 250/1000, not 1/4.
        const Exiv2::URational exposure(exposureMs, 1000);
        exif["Exif.Image.ExposureTime"] = exposure;
        exif["Exif.Photo.ExposureTime"] = exposure;
        // An invalid date gives an empty string, and both DateTimeOriginal tags are then left as
        // they were.
        const QString date = captureDate.isValid() ? captureDate.toString(QStringLiteral("yyyy:MM:dd hh:mm:ss"))
                                                   : QString();
        if (!date.isEmpty()) {
            const std::string text = date.toStdString();
            exif["Exif.Image.DateTimeOriginal"] = text;
            exif["Exif.Photo.DateTimeOriginal"] = text;
        }
        // writeMetadata re-encodes the TIFF into the image's io, which is then opened so the new
        // bytes can be read back.
        image->writeMetadata();
        Exiv2::BasicIo &io = image->io();
        if (io.open() != 0) {
            if (error)
                *error = QStringLiteral("exiv2: encoded data not readable");
            return WriteResult::ExifFailed;
        }
        // An empty or unreadable encoding is reported as ExifFailed rather than written.
        encodedSize = io.size();
        data = io.mmap();
        if (!data || encodedSize <= 0) {
            if (error)
                *error = QStringLiteral("exiv2: no encoded data");
            return WriteResult::ExifFailed;
        }
    } catch (const std::exception &e) {
        if (error)
            *error = fromExiv2(e.what());
        return WriteResult::ExifFailed;
    } catch (...) {
        if (error)
            *error = QStringLiteral("exiv2: unknown exception");
        return WriteResult::ExifFailed;
    }
    // Called outside the try block, so a failure here is reported as WriteFailed, which keeps it
    // apart from exiv2 failures.
    return WzTiffIo::commitFile(path, data, size_t(encodedSize), error) ? WriteResult::Written : WriteResult::WriteFailed;
}

bool readFields(const QString &fileName, Fields &fields, QString *error)
{
    initExiv2();
    // Reset first, so every failure path returns default fields.
    fields = Fields();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(fileName).constData()));
        if (!image.get())
            return false;
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        auto text = [&exif](const char *key) {
            const auto it = exif.findKey(Exiv2::ExifKey(key));
            return it == exif.end() ? QString() : QString::fromStdString(it->toString());
        };
        const auto exposure = exif.findKey(Exiv2::ExifKey("Exif.Image.ExposureTime"));
        // The exposure counts only when it is an unsigned rational holding exactly one value;
        // otherwise hasExposure stays false.
        const auto *value = exposure != exif.end() ? dynamic_cast<const Exiv2::URationalValue *>(&exposure->value())
                                                   : nullptr;
        if (value && value->count() == 1) {
            const Exiv2::URational r = value->value_.front();
            fields.hasExposure = true;
            fields.exposureNumerator = uint32_t(r.first);
            fields.exposureDenominator = uint32_t(r.second);
            // The Photo and Image values are compared as text.
            fields.photoExposureMatches = text("Exif.Photo.ExposureTime") == text("Exif.Image.ExposureTime");
        }
        fields.dateTimeOriginal = text("Exif.Image.DateTimeOriginal");
        fields.photoDateTimeOriginal = text("Exif.Photo.DateTimeOriginal");
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = fromExiv2(e.what());
    } catch (...) {
        if (error)
            *error = QStringLiteral("exiv2: unknown exception");
    }
    // A null image from open also returns false, but leaves `error` untouched.
    return false;
}

} // namespace WzExif

#pragma GCC diagnostic pop
