/*
 * Turns a display window into a 65536-entry table from 16-bit samples to 8-bit gray, and draws a
 * raster through such a table.
 */
#include "WzGrayTable.h"

#include "ImageBuffer.h"

#include <algorithm>
#include <cstring>

namespace WzGrayTable {

Result build(uint8_t *table, int low, int high)
{
    // The window is clamped to the 16-bit range before any test.
    const int l = std::max(low, 0);
    const int h = std::min(high, 65535);
    if (l >= h) {
        std::memset(table, 127, 65536);
        return Result::Degenerate;
    }
    // Entries 0…l become 0 and entries h…65535 become 255; the loop below then overwrites l…h.
    std::memset(table, 0, size_t(l) + 1);
    std::memset(table + h, 255, size_t(65536 - h));
    if (h - l == 1)
        return Result::OneApart;
    // step = (h-l+1)/256. For l=1000, h=1255 the step is 1, so v=1255 maps to 255; for 0…65535 it
    // is 256, so 65535 gives 255.99, truncated to 255.
    const double step = double(h - l + 1) * 0.00390625; // raw values per display gray
    for (int v = l; v <= h; ++v) {
        double entry = double(v - l) / step;
        entry = std::clamp(entry, 0.0, 255.0);
        table[v] = uint8_t(entry);
    }
    return Result::Applied;
}

void buildIdentity(uint8_t *table)
{
    for (int v = 0; v < 65536; ++v)
        table[v] = uint8_t(v >> 8);
}

} // namespace WzGrayTable

void WzGrayTable::draw(const ImageBuffer &b, const uint8_t *table, bool invert, uint8_t *out)
{
    // One table from sample to shown gray, inversion included.
    uint8_t shown[ImageBuffer::kTableSize];
    // 8-bit rasters index only the first 256 entries.
    const int entries = b.bitDepth == 16 ? ImageBuffer::kTableSize : 256;
    for (int v = 0; v < entries; ++v)
        shown[v] = invert ? uint8_t(255 - table[v]) : table[v];
    // `out` must hold width × height bytes.
    const size_t pixels = size_t(b.width) * size_t(b.height);
    if (b.bitDepth == 16) {
        const uint16_t *in = b.data16;
        for (size_t i = 0; i < pixels; ++i)
            out[i] = shown[in[i]];
    } else {
        const uint8_t *in = b.data8;
        for (size_t i = 0; i < pixels; ++i)
            out[i] = shown[in[i]];
    }
}
