#include "WzFluorCircle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace WzFluorCircle {

namespace {

// Steepest fall met before both a rise and a fall of more than ten times the mean change were seen
// on a non-zero profile value; 0 when no fall was met.
int64_t scanFall(const std::vector<int64_t> &profile, const std::vector<int64_t> &change, int64_t meanChange)
{
    int64_t edge = 0, hi = 0, lo = 0;
    for (size_t i = 1; i < profile.size(); ++i) {
        hi = std::max(hi, change[i]);
        if (change[i] < lo) {
            lo = change[i];
            edge = int64_t(i);
        }
        if (hi > 10 * meanChange && lo < -10 * meanChange && profile[i] > 0)
            break;
    }
    return edge;
}

// Steepest rise, scanning backwards under the same stop rule; -1 when no rise was met.
int64_t scanRise(const std::vector<int64_t> &profile, const std::vector<int64_t> &change, int64_t meanChange)
{
    int64_t edge = -1, hi = 0, lo = 0;
    for (size_t k = profile.size(); k-- > 0;) {
        if (change[k] > hi) {
            hi = change[k];
            edge = int64_t(k);
        }
        lo = std::min(lo, change[k]);
        if (hi > 10 * meanChange && lo < -10 * meanChange && profile[k] > 0)
            break;
    }
    return edge;
}

// Changes between neighbours (the first is 0) and their mean absolute value.
int64_t changes(const std::vector<int64_t> &profile, std::vector<int64_t> &change)
{
    change.assign(profile.size(), 0);
    uint64_t total = 0;
    for (size_t i = 1; i < profile.size(); ++i) {
        change[i] = profile[i] - profile[i - 1];
        total += uint64_t(change[i] < 0 ? -change[i] : change[i]);
    }
    return int64_t(total / profile.size());
}

bool isGray16(const ImageBuffer &buffer)
{
    return buffer.bitDepth == 16 && buffer.samplesPerPixel == 1 && buffer.buffer && buffer.width > 0 &&
           buffer.height > 0 && quint64(buffer.width) * buffer.height * 2 <= buffer.bufferSize;
}

} // namespace

bool findEdges(const ImageBuffer &buffer, Edges &edges)
{
    edges = Edges();
    if (!isGray16(buffer))
        return false;
    const size_t width = buffer.width, height = buffer.height;
    const auto *pixels = reinterpret_cast<const uint16_t *>(buffer.buffer.get());

    // Both profiles in one pass; 64-bit sums cannot overflow for any raster we hold.
    std::vector<uint64_t> columnSums(width, 0);
    std::vector<int64_t> rowMeans(height), columnMeans(width);
    for (size_t r = 0; r < height; ++r) {
        const uint16_t *line = pixels + r * width;
        uint64_t sum = 0;
        for (size_t c = 0; c < width; ++c) {
            sum += line[c];
            columnSums[c] += line[c];
        }
        rowMeans[r] = int64_t(sum / width);
    }
    for (size_t c = 0; c < width; ++c)
        columnMeans[c] = int64_t(columnSums[c] / height);

    std::vector<int64_t> change;
    const int64_t rowChange = changes(rowMeans, change);
    const int64_t top = scanFall(rowMeans, change, rowChange);
    const int64_t bottom = top > 0 ? scanRise(rowMeans, change, rowChange) : -1;
    const int64_t columnChange = changes(columnMeans, change);
    const int64_t left = scanFall(columnMeans, change, columnChange);
    const int64_t right = left > 0 ? scanRise(columnMeans, change, columnChange) : -1;
    edges.left = int(left);
    edges.top = int(top);
    edges.right = int(right);
    edges.bottom = int(bottom);
    // An edge that no change set (0 for a fall, -1 for a rise) means there is no disc to remove.
    return top > 0 && bottom > 0 && left > 0 && right > 0;
}

void removeFluorCircle(ImageBuffer &buffer)
{
    Edges edges;
    if (!findEdges(buffer, edges))
        return;
    buffer.refreshViews();
    const int64_t width = buffer.width, height = buffer.height;
    uint16_t *pixels = buffer.data16;

    // The ellipse inscribed in the shrunk rectangle; a rectangle found in reverse order (a bright
    // disc) has negative extent and the same ellipse lies above/left of its corner.
    const double x = edges.left + 3, y = edges.top + 3;
    const double w = double(edges.right - 3) - x + 1, h = double(edges.bottom - 3) - y + 1;
    const double cx = x + w / 2, cy = y + h / 2, rx = std::fabs(w) / 2, ry = std::fabs(h) / 2;
    if (rx <= 0 || ry <= 0)
        return;
    auto inside = [&](int64_t c, int64_t r) {
        const double dx = (double(c) - cx) / rx, dy = (double(r) - cy) / ry;
        return dx * dx + dy * dy < 1.0;
    };

    // Per row, the columns inside form one run [first, last]; found analytically and then settled
    // with the exact test at its ends, so every pixel is classified exactly as `inside` says.
    std::vector<int64_t> first(size_t(height), 0), last(size_t(height), -1);
    uint64_t sum = 0, count = 0;
    for (int64_t r = 0; r < height; ++r) {
        const double dy = (double(r) - cy) / ry;
        const double t = 1.0 - dy * dy;
        if (t <= 0)
            continue;
        const double half = rx * std::sqrt(t);
        int64_t a = std::max<int64_t>(0, int64_t(std::floor(cx - half)) + 1);
        int64_t b = std::min<int64_t>(width - 1, int64_t(std::ceil(cx + half)) - 1);
        while (a > 0 && inside(a - 1, r))
            --a;
        while (a <= b && !inside(a, r))
            ++a;
        while (b < width - 1 && inside(b + 1, r))
            ++b;
        while (b >= a && !inside(b, r))
            --b;
        if (a > b)
            continue;
        first[size_t(r)] = a;
        last[size_t(r)] = b;
        const uint16_t *line = pixels + r * width;
        for (int64_t c = a; c <= b; ++c)
            sum += line[c];
        count += uint64_t(b - a + 1);
    }
    if (count == 0)
        return; // the located disc holds no pixel: its mean is undefined

    const uint16_t mean = uint16_t(sum / count);
    for (int64_t r = 0; r < height; ++r) {
        uint16_t *line = pixels + r * width;
        const int64_t a = first[size_t(r)], b = last[size_t(r)];
        if (a > b) {
            std::fill(line, line + width, mean);
            continue;
        }
        std::fill(line, line + a, mean);
        std::fill(line + b + 1, line + width, mean);
    }
}

} // namespace WzFluorCircle
