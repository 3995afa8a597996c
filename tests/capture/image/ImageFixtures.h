#pragma once
// Small image files for the image page tests, written with our own writers.
#include "ImageBuffer.h"
#include "WzTiffIo.h"
#include "WzTiffWriter.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <initializer_list>
#include <vector>

namespace ImageFixtures {

// A 16-bit gray TIFF of width × height holding `values` row by row (repeated when shorter).
inline bool writeGray16(const QString &path, int width, int height, std::initializer_list<int> values,
                        uint32_t exposureMs = 0, const QDateTime &date = QDateTime())
{
    ImageBuffer b;
    if (!b.allocate(uint32_t(width), uint32_t(height), 16))
        return false;
    const std::vector<int> v(values);
    for (int i = 0; i < width * height; ++i)
        b.data16[i] = uint16_t(v[size_t(i) % v.size()]);
    b.exposureMs = exposureMs;
    b.captureDate = date;
    return WzTiffWriter::writeTiff(b, path);
}

inline bool writeGray8(const QString &path, int width, int height, int value)
{
    ImageBuffer b;
    if (!b.allocate(uint32_t(width), uint32_t(height), 8))
        return false;
    std::fill(b.data8, b.data8 + width * height, uint8_t(value));
    return WzTiffWriter::writeTiff(b, path);
}

inline bool anyDepth(uint32_t depth, uint32_t spp) { return (depth == 8 || depth == 16) && (spp == 1 || spp == 3); }

// The raster of any TIFF we write (8 or 16 bits, 1 or 3 samples).
inline WzTiffIo::Raster readRaster(const QString &path)
{
    WzTiffIo::Raster r;
    WzTiffIo::readRaster(path, anyDepth, r);
    return r;
}

} // namespace ImageFixtures
