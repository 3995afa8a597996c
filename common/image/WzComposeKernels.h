#pragma once
// Inner loops of the picture composition over flat runs of pixels whose table lookups are done.
// The ARGB words go out with streaming stores where the processor has them: a full frame is
// larger than the caches, and a normal store would first read the old picture it overwrites.
#include <cstddef>
#include <cstdint>

namespace WzComposeKernels {

// gray[i] = lut8[src[i]], argb[i] = lut32[src[i]].
void mapPlain(const uint16_t *src, size_t n, const uint8_t *lut8, const uint32_t *lut32, uint8_t *gray, uint32_t *argb);
void mapPlain(const uint8_t *src, size_t n, const uint8_t *lut8, const uint32_t *lut32, uint8_t *gray, uint32_t *argb);

// Gray overlay: d = max(m - c, 0), gray[i] = d, argb[i] = K where hinted, else gray(d).
// cHint[i] holds c in its low byte (0 where the signal is below the window, so the marker shows)
// and 0xff in its high byte where the over-exposure hint applies.
void grayOverlay(const uint16_t *cHint, const uint8_t *m, size_t n, uint32_t K, uint8_t *gray, uint32_t *argb);

// argb[i] = words[i].
void streamCopy(const uint32_t *words, size_t n, uint32_t *argb);

// Orders this thread's streaming stores before whatever it does next; call once per thread after
// its last kernel, before handing the picture on.
void finishStores();

} // namespace WzComposeKernels
