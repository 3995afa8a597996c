#pragma once
// Image files of the analysis program: it opens whatever a user drops on it (untrusted input) and
// saves 8- or 16-bit gray TIFFs. Both work on the calling thread with no shared state.
#include "ImageBuffer.h"
#include "WzEnum.h"

#include <QString>

namespace WzAnalysisImageFile {

// Reads a JPEG/PNG/BMP (by name ending, case-insensitive; see WzPictureDecoder) or a TIFF into
// `buffer` as one gray sample per pixel: 16-bit gray, 8-bit gray, or 8-bit RGB converted to 8-bit
// gray by (38 R + 75 G + 15 B) >> 7. TIFF samples must be unsigned integers. On Success the buffer
// holds the raster, `imageFile` and the thumbnail in `imageThumbFile` (created when missing);
// on failure the buffer is unchanged. Error codes as WzImageReader::read. With `writeThumbnail`
// false nothing is written beside the image and `imageThumbFile` is left empty.
WzEnum::ErrorCode readImage(const QString &fileName, ImageBuffer &buffer, bool writeThumbnail = true);

// Writes the gray raster (8 or 16 bits) as an uncompressed TIFF with the current date and time.
// True only when the complete file is on disk; on false nothing is left under that name.
bool writeTiff(const ImageBuffer &buffer, const QString &fileName);

} // namespace WzAnalysisImageFile
