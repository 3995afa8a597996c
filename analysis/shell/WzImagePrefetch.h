#pragma once
// The picture named on the command line, read on a worker thread while the window is being built,
// so that the open which follows takes the finished raster instead of reading the file again.
//
// Ownership: one prefetch at a time, held by this unit; its worker is waited for when the result
// is taken, when another prefetch starts and at exit. The worker reads into its own buffer and
// touches nothing else (the catalogue thumbnail beside the picture is written there too).
#include "WzEnum.h"

#include <QString>

class ImageBuffer;

namespace WzImagePrefetch {

// Starts reading `fileName` (a local path or file URL). Replaces an earlier prefetch.
void start(const QString &fileName);

// When the prefetch was for `fileName`: waits for it, moves its raster, file name and thumbnail
// into `buffer` on success, sets `code` to the read's result and returns true. Otherwise returns
// false and leaves `buffer` alone. Either way the prefetch is used up: a later open reads anew.
bool take(const QString &fileName, ImageBuffer &buffer, WzEnum::ErrorCode &code);

} // namespace WzImagePrefetch
