#pragma once
// Thumbnails kept beside the images: dir/.nivo_thumb/<complete base name>.jpg, at most about
// 120 × 120 pixels, computed from the raster by block means. Both programs write them with the
// same rule, so either program's thumbnail serves the other.
// Runs on the camera worker thread as well as the GUI thread: no GUI objects, no shared state.
#include "ImageBuffer.h"

#include <QString>

namespace WzThumbnail {

inline constexpr int kBox = 120;

// The thumbnail path of an image file (a path or a "file:" URL); creates the ".nivo_thumb" folder
// when missing. "" when imageFile is empty or the folder cannot be created.
QString thumbFilePath(const QString &imageFile);

// Reduces a gray raster (8 or 16 bits, one sample) into an 8-bit thumbnail: scale × scale block
// means (64-bit sums), stretched from the smallest mean to max(largest mean, minimumMax) onto
// 0…255, or 255…0 when inverted. An image smaller than the box in both directions keeps its own
// size. False, with `thumb` untouched, for an empty or unsupported source.
bool createThumb(ImageBuffer &thumb, const ImageBuffer &source, int minimumMax = 200, bool inverted = false);

// The thumbnail of `imageFile`: the existing file, or one written now as JPEG from `buffer`.
// "" when there is none and it cannot be written (the reason is logged).
QString getThumbFile(const QString &imageFile, const ImageBuffer &buffer, bool inverted);

} // namespace WzThumbnail
