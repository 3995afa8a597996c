#pragma once
// Checked read access to the gray raster of an ImageBuffer for profiles and integrals.
//
// Does not own the buffer; valid only while the buffer keeps its raster. A raster is usable when
// it is one sample per pixel, 8 or 16 bits deep, and the buffer really holds width × height
// samples; anything else reads as invalid, so no caller can run past the allocation.
#include <QRect>

#include <cstdint>

class ImageBuffer;

class WzRasterRows {
public:
    enum class Status { Ok, NoBuffer, UnsupportedDepth, NoRaster };

    explicit WzRasterRows(ImageBuffer *buffer);

    Status status() const { return m_status; }
    bool isValid() const { return m_status == Status::Ok; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int bitDepth() const { return m_depth; }
    // 2^bitDepth − 1: the complement base of dark bands.
    quint32 fullScale() const { return m_depth == 16 ? 65535u : 255u; }
    // The raster as a rectangle; every rectangle is clipped to it before samples are read.
    QRect bounds() const { return QRect(0, 0, m_width, m_height); }

    // Calls fn(y, row) for rows top…bottom (inclusive, already clipped by the caller) with a
    // pointer to the row's first sample (const uint8_t* or const uint16_t*).
    template <typename Fn> void forRows(int top, int bottom, Fn &&fn) const
    {
        if (!isValid())
            return;
        for (int y = top; y <= bottom; ++y) {
            if (m_depth == 16)
                fn(y, m_data16 + qint64(y) * m_width);
            else
                fn(y, m_data8 + qint64(y) * m_width);
        }
    }

private:
    Status m_status = Status::NoBuffer;
    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
    const uint8_t *m_data8 = nullptr;
    const uint16_t *m_data16 = nullptr;
};
