#pragma once
// Writers of the image page's saves and exports. Each writes the complete file under a temporary
// name beside the target and renames it over the target only when everything was written, so a
// failure never leaves a truncated or half-replaced file. All carry a resolution in dots per inch.
// No shared state: usable from any thread, although the page only calls them on the GUI thread.
#include "ImageBuffer.h"

#include <QDateTime>
#include <QImage>
#include <QString>

namespace WzSaveFiles {

inline constexpr int kDefaultDpi = 600;

// The resolution a request asks for: `dpi` when it lies in 1…100000, otherwise kDefaultDpi.
int validDpi(double dpi);

// Writes an 8- or 16-bit raster (1 or 3 samples) as an uncompressed TIFF with `dpi` in its
// resolution tags. Unless the raster is 8-bit gray, EXIF carries exposureMs / 1000 s and, when
// valid, captureDate.
bool writeTiff(const ImageBuffer &buffer, const QString &path, int dpi, uint32_t exposureMs,
               const QDateTime &captureDate);

// Writes a picture as 24-bit RGB TIFF.
bool writeTiff24(const QImage &picture, const QString &path, int dpi);

// Writes a picture through the picture writer; format "jpeg" or "png".
bool writePicture(const QImage &picture, const QString &path, const char *format, int quality, int dpi);

// Copies `source` to `target`, replacing an existing target only once the copy is complete.
bool copyFile(const QString &source, const QString &target);

} // namespace WzSaveFiles
