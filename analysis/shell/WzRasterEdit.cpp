/*
 * Implements crop and rotation of a gray raster. Both check the buffer with holdsGrayRaster and
 * build a new raster with ImageBuffer::allocateRaster. Only then do they hand it to replaceRaster,
 * so a failed check or allocation leaves the buffer as it was. Crop copies rows, while rotation
 * samples each output pixel through rotateInto, a template used for 8- and 16-bit samples.
 * cropRegion turns a drawn selection into the region crop expects.
 */
#include "WzRasterEdit.h"

#include <cmath>
#include <cstring>

namespace WzRasterEdit {

namespace {

// The condition both edits need: one 8- or 16-bit sample per pixel, a non-empty size, and a buffer
// at least width × height × sample bytes long, so the row arithmetic below stays inside it.
bool holdsGrayRaster(const ImageBuffer &buffer)
{
    return buffer.hasRaster() && buffer.samplesPerPixel == 1 && (buffer.bitDepth == 8 || buffer.bitDepth == 16)
           && buffer.width > 0 && buffer.height > 0 && buffer.expectedBytes() <= buffer.bufferSize;
}

template <typename Sample>
void rotateInto(const Sample *src, Sample *dst, int w, int h, double angle, Sample background)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The rotated image's bounding box, never smaller than the image, so its central image-sized
    // part is always inside it; only that part is computed.
    const int boxW = std::max(int(std::lround(std::fabs((w - 1) * c) + std::fabs((h - 1) * s))), w);
    const int boxH = std::max(int(std::lround(std::fabs((h - 1) * c) + std::fabs((w - 1) * s))), h);
    // Centres round down for even sizes: w = 100 gives cx = 49.
    const int cx = (w - 1) / 2, cy = (h - 1) / 2;
    const int boxCx = (boxW - 1) / 2, boxCy = (boxH - 1) / 2;
    // offX and offY place the image-sized output in the middle of the box. At angle 0 the box
    // equals the image, so di = i − cy and dj = j − cx, which gives x = j and y = i: an exact
    // copy.
    const int offX = (boxW - w) / 2, offY = (boxH - h) / 2;
    // Neighbours outside the source read as the background value, so edges blend into it instead
    // of being read out of bounds.
    const auto at = [&](long x, long y) -> double {
        return (x < 0 || y < 0 || x >= w || y >= h) ? double(background) : double(src[size_t(y) * size_t(w) + size_t(x)]);
    };
    for (int i = 0; i < h; ++i) {
        const double di = double(i + offY - boxCy);
        Sample *out = dst + size_t(i) * size_t(w);
        for (int j = 0; j < w; ++j) {
            const double dj = double(j + offX - boxCx);
            // Inverse mapping: each output pixel turns its offset from the centre back into the
            // source, so every output pixel gets exactly one value and none is left empty.
            const double x = dj * c + cx - di * s;
            const double y = dj * s + cy + di * c;
            // Floor, not truncation: a position left of or above the image must take its own
            // neighbours, not those of column or row 0.
            const double fx0 = std::floor(x), fy0 = std::floor(y);
            const double fx = x - fx0, fy = y - fy0;
            const long x0 = long(fx0), y0 = long(fy0);
            // Interpolated as differences, so equal neighbours give exactly their value.
            const double top = at(x0, y0) + fx * (at(x0 + 1, y0) - at(x0, y0));
            const double bottom = at(x0, y0 + 1) + fx * (at(x0 + 1, y0 + 1) - at(x0, y0 + 1));
            const double v = top + fy * (bottom - top);
            // fx and fy lie in [0, 1), so v lies between its neighbours' values and the conversion
            // stays in the sample's range.
            out[j] = Sample(v);
        }
    }
}

} // namespace

QRect cropRegion(const QRect &selection, int width, int height)
{
    const QRect r = selection.normalized();
    // A selection from (10, 20) to (30, 40) normalizes to a 21 × 21 QRect. Shrinking it to 20 × 20
    // keeps columns 10 … 29 and rows 20 … 39, and & then clips it to the image.
    const QRect kept = QRect(r.topLeft(), QSize(r.width() - 1, r.height() - 1)) & QRect(0, 0, width, height);
    if (kept.width() < 2 || kept.height() < 2)
        return QRect();
    return kept;
}

bool crop(ImageBuffer &buffer, const QRect &region)
{
    if (!holdsGrayRaster(buffer) || region.isEmpty()
        || !QRect(0, 0, int(buffer.width), int(buffer.height)).contains(region))
        return false;
    // bitDepth is 8 or 16 here, so 1 or 2 bytes per sample.
    const size_t bytesPerSample = buffer.bitDepth / 8;
    quint64 bytes = 0;
    auto raster = ImageBuffer::allocateRaster(quint64(region.width()), quint64(region.height()), bytesPerSample, 1, &bytes);
    if (!raster)
        return false;
    const size_t rowBytes = size_t(region.width()) * bytesPerSample;
    const size_t srcStride = size_t(buffer.width) * bytesPerSample;
    const uint8_t *src = buffer.buffer.get() + size_t(region.top()) * srcStride + size_t(region.left()) * bytesPerSample;
    // Rows are copied one at a time because the source stride spans the whole image width, while
    // the new raster is packed at the region's width.
    for (int row = 0; row < region.height(); ++row)
        std::memcpy(raster.get() + size_t(row) * rowBytes, src + size_t(row) * srcStride, rowBytes);
    // The old raster is replaced only after the copy, which reads from it.
    buffer.replaceRaster(std::move(raster), uint32_t(bytes), uint32_t(region.width()), uint32_t(region.height()),
                         buffer.bitDepth, 1);
    return true;
}

bool rotate(ImageBuffer &buffer, double angle, bool blackBackground)
{
    if (!std::isfinite(angle) || !holdsGrayRaster(buffer))
        return false;
    const int w = int(buffer.width), h = int(buffer.height);
    quint64 bytes = 0;
    // The new raster has the same size. The old one stays in place until replaceRaster, because
    // rotateInto reads it while writing the new one.
    auto raster = ImageBuffer::allocateRaster(quint64(w), quint64(h), buffer.bitDepth / 8, 1, &bytes);
    if (!raster)
        return false;
    // The bytes are read as 16-bit samples in the machine's byte order. The background is the
    // sample type's smallest or largest value.
    if (buffer.bitDepth == 16) {
        rotateInto(reinterpret_cast<const uint16_t *>(buffer.buffer.get()), reinterpret_cast<uint16_t *>(raster.get()), w, h,
                   angle, uint16_t(blackBackground ? 0 : 65535));
    } else {
        rotateInto(buffer.buffer.get(), raster.get(), w, h, angle, uint8_t(blackBackground ? 0 : 255));
    }
    buffer.replaceRaster(std::move(raster), uint32_t(bytes), uint32_t(w), uint32_t(h), buffer.bitDepth, 1);
    return true;
}

} // namespace WzRasterEdit
