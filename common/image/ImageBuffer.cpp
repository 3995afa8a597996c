/*
 * Owns one raster and the table that maps each 16-bit sample to an 8-bit display gray.
 * allocateRaster() sizes and zeroes new memory without touching any record. replaceRaster()
 * installs that memory and re-points the data8/data16 views, and allocate() chains the two. The
 * pixel readers check each index against bufferSize as well as width and height, so a recorded
 * shape larger than the held raster gives a refusal instead of a read past the end.
 */
#include "ImageBuffer.h"

#include "WzGrayTable.h"
#include "WzLogImage.h"
#include "WzPixelMemory.h"

#include <QDebug>

#include <cstring>

// The table is filled through WzGrayTable::buildIdentity before any window is applied, so it is
// usable at once.
ImageBuffer::ImageBuffer() { WzGrayTable::buildIdentity(gray16Table); }

std::unique_ptr<uint8_t[]> ImageBuffer::allocateRaster(quint64 w, quint64 h, quint64 bytesPerSample, quint64 spp,
                                                       quint64 *bytes)
{
    // The size output is zeroed first, so every refusal below leaves it at 0.
    if (bytes)
        *bytes = 0;
    if (w == 0 || h == 0 || bytesPerSample == 0 || spp == 0)
        return nullptr;
    // Each factor is bounded before multiplying, so the product cannot overflow.
    if (w > kMaxBufferBytes || h > kMaxBufferBytes || bytesPerSample > 8 || spp > 8)
        return nullptr;
    // Example: 4096 × 4096 × 2 bytes × 1 sample gives 33,554,432 bytes, far under the limit.
    const quint64 size = w * h * bytesPerSample * spp;
    // The second bound keeps the size representable in the uint32_t bufferSize that
    // replaceRaster() stores.
    if (size > kMaxBufferBytes || size > 0xffffffffull)
        return nullptr;
    std::unique_ptr<uint8_t[]> raster = WzPixelMemory::allocate(size_t(size));
    if (raster)
        std::memset(raster.get(), 0, size_t(size));
    if (raster && bytes)
        *bytes = size;
    return raster;
}

void ImageBuffer::replaceRaster(std::unique_ptr<uint8_t[]> raster, uint32_t size, uint32_t w, uint32_t h,
                                uint32_t depth, uint32_t spp)
{
    buffer = std::move(raster);
    // A null raster forces the size to 0, so hasRaster() reports false even when a size was
    // passed.
    bufferSize = buffer ? size : 0;
    width = w;
    height = h;
    bitDepth = depth;
    samplesPerPixel = spp;
    // Must follow the move, because until then the views still point into the old, now freed
    // raster.
    refreshViews();
}

bool ImageBuffer::allocate(uint32_t w, uint32_t h, uint32_t depth, uint32_t spp)
{
    quint64 bytes = 0;
    // Bits become whole bytes by depth / 8. A depth under 8 therefore gives 0 bytes per sample,
    // and the allocation is refused.
    auto raster = allocateRaster(w, h, depth / 8, spp, &bytes);
    if (!raster)
        return false;
    // Reached only with a raster in hand, so the record changes only on success.
    replaceRaster(std::move(raster), uint32_t(bytes), w, h, depth, spp);
    return true;
}

void ImageBuffer::clear()
{
    buffer.reset();
    bufferSize = 0;
    width = height = 0;
    bitDepth = 0;
    refreshViews();
}

quint64 ImageBuffer::expectedBytes() const
{
    // A samplesPerPixel of 0 counts as 1. Example: 1000 × 800, spp 1, depth 16 gives 1,600,000
    // bytes.
    return quint64(width) * height * qMax<quint64>(samplesPerPixel, 1) * (bitDepth / 8);
}

void ImageBuffer::refreshViews()
{
    data8 = buffer.get();
    data16 = reinterpret_cast<uint16_t *>(buffer.get());
}

void ImageBuffer::getMinMax(int &min, int &max)
{
    // The views are re-pointed first, in case buffer was assigned directly without
    // replaceRaster().
    refreshViews();
    // Bounded by the raster actually held, whatever width and height say.
    const quint64 pixels = quint64(width) * height;
    if (bitDepth == 16) {
        // Comparing pixels * 2 with bufferSize refuses a 16-bit shape whose samples exceed the
        // bytes held. On any refusal, min and max keep the caller's values.
        if (!data16 || pixels == 0 || pixels * 2 > bufferSize) {
            qCWarning(wzLogImage) << QString::fromUtf8("getMinMax, 无效的16位指针");
            return;
        }
        uint16_t lo = data16[0], hi = data16[0];
        for (quint64 i = 1; i < pixels; ++i) {
            const uint16_t v = data16[i];
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
        min = lo;
        max = hi;
    } else if (bitDepth == 8) {
        // At 8 bits one byte holds one pixel, so the pixel count itself is compared with
        // bufferSize.
        if (!data8 || pixels == 0 || pixels > bufferSize) {
            qCWarning(wzLogImage) << QString::fromUtf8("getMinMax, 无效的8位指针");
            return;
        }
        uint8_t lo = data8[0], hi = data8[0];
        for (quint64 i = 1; i < pixels; ++i) {
            const uint8_t v = data8[i];
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
        min = lo;
        max = hi;
    } else {
        qCWarning(wzLogImage) << QString::fromUtf8("getMinMax, 不支持的位数");
    }
}

void ImageBuffer::updateGray16Table(int newLow, int newHigh)
{
    // low and high are stored only when the build reports Applied; in both warning cases these
    // fields keep the old window.
    switch (WzGrayTable::build(gray16Table, newLow, newHigh)) {
    case WzGrayTable::Result::Degenerate:
        qCWarning(wzLogImage) << QString::fromUtf8("updateGray16Table, low与high相同");
        return;
    case WzGrayTable::Result::OneApart:
        qCWarning(wzLogImage) << QString::fromUtf8("updateGray16Table, low与high只相差了1");
        return;
    case WzGrayTable::Result::Applied:
        low = newLow;
        high = newHigh;
        return;
    }
}

bool ImageBuffer::displayGrayAt(uint32_t row, uint32_t col, uint8_t &gray8)
{
    gray8 = 0;
    if (row >= height || col >= width || !buffer)
        return false;
    // Row-major sample index. Example: row 2, col 5 of a 100-wide image is 205, so a 16-bit read
    // needs (205 + 1) × 2 = 412 bytes within bufferSize.
    const quint64 i = quint64(row) * width + col;
    if (bitDepth == 16) {
        if ((i + 1) * 2 > bufferSize)
            return false;
        // The raw 16-bit value indexes the 65536-entry table directly, so every possible value has
        // an entry.
        gray8 = gray16Table[reinterpret_cast<const uint16_t *>(buffer.get())[i]];
        return true;
    }
    if (bitDepth == 8) {
        if (i >= bufferSize)
            return false;
        gray8 = buffer[i];
        return true;
    }
    return false;
}

bool ImageBuffer::rawGrayAt(uint32_t row, uint32_t col, int &value)
{
    // An unsupported depth returns false without touching value; the later refusals set it to 0
    // first.
    if (bitDepth != 16 && bitDepth != 8)
        return false;
    value = 0;
    if (row >= height || col >= width || !buffer)
        return false;
    const quint64 i = quint64(row) * width + col;
    if (bitDepth == 16) {
        if ((i + 1) * 2 > bufferSize)
            return false;
        value = reinterpret_cast<const uint16_t *>(buffer.get())[i];
    } else {
        if (i >= bufferSize)
            return false;
        value = buffer[i];
    }
    return true;
}

uint16_t *ImageBuffer::lines(uint32_t row)
{
    if (bitDepth != 16) {
        qCWarning(wzLogImage) << "ImageBuffer::lines, bitDepth != 16";
        return nullptr;
    }
    if (!buffer || row >= height)
        return nullptr;
    // The offset is counted in 16-bit samples, row × width from the raster start.
    return reinterpret_cast<uint16_t *>(buffer.get()) + quint64(row) * width;
}

uint8_t *ImageBuffer::lines8bit(uint32_t row)
{
    if (bitDepth != 8) {
        qCWarning(wzLogImage) << "ImageBuffer::lines8bit, bitDepth != 8";
        return nullptr;
    }
    if (!buffer || row >= height)
        return nullptr;
    return buffer.get() + quint64(row) * width;
}
