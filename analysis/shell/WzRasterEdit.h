#pragma once
// Crop and rotation of the open gray raster (8 or 16 bits, one sample per pixel), in place.
// Pure functions of the buffer; they run on the GUI thread like the service that calls them.
#include "ImageBuffer.h"

#include <QRect>

namespace WzRasterEdit {

// The pixels a crop selection keeps. A selection is drawn between two pixel positions and its
// edges are inclusive, so it keeps columns left … right − 1 and rows top … bottom − 1. The
// selection may be drawn in any direction; the region is clipped to the width × height image.
// An empty rectangle when fewer than 2 × 2 pixels would remain.
QRect cropRegion(const QRect &selection, int width, int height);

// Replaces the raster by `region` (which must lie inside it). False, buffer unchanged, when the
// buffer holds no gray raster, the region is not inside it or memory is short.
bool crop(ImageBuffer &buffer, const QRect &region);

// Rotates the raster by `angle` radians about its centre, keeping its size; samples come from
// bilinear interpolation of the four neighbours (truncated); neighbours outside the image take
// 0 with `blackBackground`, else the largest sample value. False, buffer unchanged, for a
// non-finite angle, no gray raster, or too little memory.
bool rotate(ImageBuffer &buffer, double angle, bool blackBackground);

} // namespace WzRasterEdit
