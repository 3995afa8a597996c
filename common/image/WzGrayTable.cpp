#include "WzGrayTable.h"

#include <algorithm>
#include <cstring>

namespace WzGrayTable {

Result build(uint8_t *table, int low, int high)
{
    const int l = std::max(low, 0);
    const int h = std::min(high, 65535);
    if (l >= h) {
        std::memset(table, 127, 65536);
        return Result::Degenerate;
    }
    std::memset(table, 0, size_t(l) + 1);
    std::memset(table + h, 255, size_t(65536 - h));
    if (h - l == 1)
        return Result::OneApart;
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
