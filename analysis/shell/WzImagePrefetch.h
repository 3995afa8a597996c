#pragma once
// The picture named on the command line, read on a worker thread while the window is being built,
// so that the open which follows takes the finished raster instead of reading the file again.
// The worker also finds the picture's smallest and largest value and, as its first redraw most
// likely shows it, the picture through that automatic window (inverted or not, as asked).
//
// The worker runs below the window's threads in priority: building the window is what the user
// waits for, and the read is usually done long before the window asks for it.
//
// Ownership: one prefetch at a time, held by this unit; its worker is waited for when the result
// is taken, when another prefetch starts and at exit. The worker reads into its own buffers and
// touches nothing else (the catalogue thumbnail beside the picture is written there too).
#include "WzEnum.h"

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

class ImageBuffer;

namespace WzImagePrefetch {

// What the worker worked out beyond the raster; `shown` is null when it could not be made.
struct Ahead {
    int minimum = 0;
    int maximum = 0;
    // One gray byte per pixel: the raster through the window minimum…maximum, inverted when
    // `inverted`.
    std::unique_ptr<uint8_t[]> shown;
    size_t shownSize = 0;
    bool inverted = false;
    // The same picture as the view shows it (8-bit indexed), so that the view takes it as it is
    // instead of copying several megabytes into fresh memory while the window opens; null when it
    // could not be made.
    QImage picture;
};

// Starts reading `fileName` (a local path or file URL). Replaces an earlier prefetch.
void start(const QString &fileName, bool inverted);

// When the prefetch was for `fileName`: waits for it, moves its raster, file name and thumbnail
// into `buffer` and the rest into `ahead` on success, sets `code` to the read's result and returns
// true. Otherwise returns false and leaves both alone. Either way the prefetch is used up: a later
// open reads anew.
bool take(const QString &fileName, ImageBuffer &buffer, WzEnum::ErrorCode &code, Ahead &ahead);

} // namespace WzImagePrefetch
