#pragma once
// TIFF writers of the capture program: the 16-bit capture with EXIF, 8-bit and 24-bit saves, and
// the "white" copy. They run on the camera worker thread as well as the GUI thread: no GUI objects,
// no shared mutable state. A true result means the complete file is on disk under its name; on
// false nothing was left under that name (an existing file stays as it was).
#include "ImageBuffer.h"

#include <QImage>
#include <QString>

namespace WzTiffWriter {

// Writes the raster (8 or 16 bits, 1 or 3 samples) as an uncompressed TIFF, one row per strip.
// Unless the raster is 8-bit gray, the exposure time (exposureMs / 1000 s) and, when valid, the
// capture date go into EXIF. A failed EXIF step is logged and the file is still written without it.
bool writeTiff(const ImageBuffer &buffer, const QString &fileName);

// Writes a picture as 24-bit RGB TIFF (EXIF exposure 0, no date).
bool writeTiff24(const QImage &picture, const QString &fileName);

// "<path minus its suffix>_white.tif" for a capture file "<...>.tif".
QString whiteCopyFileName(const QString &fileName);

// Copies a written 16-bit gray TIFF to whiteCopyFileName() with min-is-white photometric, pixel
// values unchanged (viewers show it inverted). False when the source is not such a file or the
// copy cannot be written.
bool makeWhiteCopy(const QString &fileName);

} // namespace WzTiffWriter
