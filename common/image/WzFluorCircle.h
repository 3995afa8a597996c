#pragma once
// Removal of the circular optical field of fluorescence captures: the disc is located from the row
// and column profiles, an ellipse is fitted to its edges, and every pixel outside the ellipse takes
// the mean of the pixels inside. Works in place on a 16-bit raster; runs on the camera worker.
#include "ImageBuffer.h"

namespace WzFluorCircle {

// The rectangle the edge scans found (before shrinking), for diagnostics and checks.
struct Edges {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};

// Locates the disc edges; false when any edge is missing (the frame is then left as it is).
bool findEdges(const ImageBuffer &buffer, Edges &edges);

// Changes the raster in place, or leaves it unchanged when no disc is found, when the ellipse holds
// no pixel, or when the buffer is not a complete 16-bit gray raster.
void removeFluorCircle(ImageBuffer &buffer);

} // namespace WzFluorCircle
