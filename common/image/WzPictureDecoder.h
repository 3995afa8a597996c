#pragma once
// PNG, JPEG and BMP pictures opened by the analysis program, decoded into one gray sample per
// pixel. The file is untrusted: its size is checked before anything is decoded, and a picture
// whose data is cut short or damaged is refused even when the decoder could fill the rest.
//
// Runs on any thread; keeps no state.
#include "WzEnum.h"
#include "WzTiffIo.h"

#include <QString>

namespace WzPictureDecoder {

// Largest picture decoded (width × height); a header claiming more is refused before decoding.
inline constexpr quint64 kMaxPixels = quint64(1) << 28;

// Reads the picture at `path` (kind told by its first bytes: PNG, JPEG, else the toolkit's reader).
// 8-bit gray and 16-bit gray PNGs keep their depth; palette, 1/2/4-bit gray and colour pictures
// become 8-bit gray by (38 R + 75 G + 15 B) >> 7; an alpha channel is dropped.
// CannotOpen: not a picture, truncated or corrupt data, or (kinds other than PNG and JPEG) a
// size far beyond what the file's bytes can describe. UnsupportedFormat: larger than
// kMaxPixels, or a kind that cannot be a gel picture (16-bit colour, CMYK JPEG).
// `out` is only filled on Success.
WzEnum::ErrorCode read(const QString &path, WzTiffIo::Raster &out);

} // namespace WzPictureDecoder
