#pragma once
// Pixel work of the camera worker on 16-bit frames: preview display table and 8-bit conversion,
// the hot-pixel filter and gray accumulation. Pure functions on caller-owned buffers; any thread.
#include <QtGlobal>

#include <cstdint>

namespace WzFrameProcessing {

inline constexpr int kTableSize = 65536;
// The preview stretches at least up to this value, so a dark frame is not stretched to its noise.
inline constexpr int kPreviewMinimumTop = 4000;

// Smallest and largest value of n values (n > 0).
void minMax(const quint16 *frame, qint64 n, quint16 *low, quint16 *high);

// Display table of a preview frame whose values lie in low..high: 0 below low, 255 from
// end = max(high, kPreviewMinimumTop) up, and min(255, (i - low) / step) in between with
// step = (end - low) / 254 (integer division; when it is 0 only `low` itself maps to 0).
void buildDisplayTable(int low, int high, uint8_t *table);

// One preview frame into its 8-bit picture: the table of its own range, then one lookup per pixel.
// `table` (kTableSize entries) receives the table used. n > 0.
void convertPreview(const quint16 *frame, qint64 n, uint8_t *picture, uint8_t *table);

// Replaces isolated bright values in place, treating the frame as one run of n values (rows run
// into each other): a value becomes m = (sum of six reference values) / 6 when 3 x m < value.
// Positions 3..n-4 compare with the three values on each side, in increasing order (later windows
// see earlier replacements); positions 0..2 with the six after them; the last three with the six
// before them. Frames of fewer than 9 values have no complete window and are left as they are.
// Returns false in that case.
bool hotPixelFilter(quint16 *frame, qint64 n);

// Saturating sum: every value becomes min(65535, accumulation + frame), and the accumulation
// takes the same value.
void accumulate(quint16 *frame, quint16 *accumulation, qint64 n);

} // namespace WzFrameProcessing
