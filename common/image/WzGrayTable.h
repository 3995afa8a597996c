#pragma once
// The window rule that turns a display window (low, high) into the 65536-entry 16-to-8-bit table.
#include <cstdint>

struct ImageBuffer;

namespace WzGrayTable {
enum class Result {
    Applied,    // normal window: the caller records low/high
    Degenerate, // low >= high after clamping: table is uniform 127, window not recorded
    OneApart    // high - low == 1: table is a step, window not recorded
};
// Fills table[65536]. See Result for what the caller records.
Result build(uint8_t *table, int low, int high);
// The construction table: entry v = v >> 8 (the window 0…65535).
void buildIdentity(uint8_t *table);
// The one-sample picture through table (inverted when asked) into out[width * height]: one
// look-up per pixel. The caller checks that the raster holds one sample per pixel.
void draw(const ImageBuffer &b, const uint8_t *table, bool invert, uint8_t *out);
} // namespace WzGrayTable
