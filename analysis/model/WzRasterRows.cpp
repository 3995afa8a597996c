/*
 * Checks that an ImageBuffer holds a one-sample, 8- or 16-bit raster whose buffer size covers its
 * expected bytes, and keeps the row-0 pointer for that depth, or the reason it cannot.
 */
#include "WzRasterRows.h"

#include "ImageBuffer.h"

#include <climits>

WzRasterRows::WzRasterRows(ImageBuffer *buffer)
{
    if (!buffer) {
        m_status = Status::NoBuffer;
        return;
    }
    if ((buffer->bitDepth != 8 && buffer->bitDepth != 16) || buffer->samplesPerPixel != 1) {
        m_status = Status::UnsupportedDepth;
        return;
    }
    if (!buffer->hasRaster() || buffer->width == 0 || buffer->height == 0 || buffer->width > INT_MAX
        || buffer->height > INT_MAX || buffer->expectedBytes() > buffer->bufferSize) {
        m_status = Status::NoRaster;
        return;
    }
    m_width = int(buffer->width);
    m_height = int(buffer->height);
    m_depth = int(buffer->bitDepth);
    // Rows are read through the record's own accessors; row 0 starts the contiguous raster.
    if (m_depth == 16)
        m_data16 = buffer->lines(0);
    else
        m_data8 = buffer->lines8bit(0);
    // Ok only when the accessor for the chosen depth returned a non-null pointer.
    m_status = (m_data16 || m_data8) ? Status::Ok : Status::NoRaster;
}
