#pragma once
// EXIF exposure time and capture date for TIFFs the capture program writes (exiv2).
// Works on a TIFF held in memory; every exiv2 failure is caught and reported as false.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <cstddef>

namespace WzExif {

enum class WriteResult {
    Written,     // the file with EXIF is on disk
    WriteFailed, // EXIF was built but the file could not be written
    ExifFailed   // exiv2 failed; nothing was written
};

// Writes `tiff` to `path` with Exif.Image/Photo.ExposureTime = exposureMs/1000 (not reduced) and,
// when captureDate is valid, Exif.Image/Photo.DateTimeOriginal. `error` says what failed.
WriteResult writeWithExif(const uint8_t *tiff, size_t size, uint32_t exposureMs, const QDateTime &captureDate,
                          const QString &path, QString *error);

struct Fields {
    bool hasExposure = false;
    uint32_t exposureNumerator = 0;
    uint32_t exposureDenominator = 0;
    bool photoExposureMatches = false; // Exif.Photo.ExposureTime equals the Image one
    QString dateTimeOriginal;          // "" when absent
    QString photoDateTimeOriginal;
};

// Reads back what addExposureAndDate wrote (for checks and diagnostics). False when exiv2 fails.
bool readFields(const QString &fileName, Fields &fields, QString *error);

} // namespace WzExif
