#pragma once
// Median filter applied to 8-bit saves on request (OpenCV median blur).
#include "ImageBuffer.h"

namespace WzMedianFilter {

// The kernel for a requested size: the size itself when odd and > 2, the next odd number when
// even and > 2, otherwise 3.
int kernelSize(int requested);

// Filters an 8-bit gray raster in place with a kernelSize(size) square median. False, with the
// raster untouched, for any other raster or when OpenCV fails.
bool medianFilter8(ImageBuffer &buffer, int size);

} // namespace WzMedianFilter
