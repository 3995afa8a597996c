#pragma once
// The one raster record of both programs: a 16-bit (or 8-bit) raster with its window table.
//
// Ownership: the record owns `buffer` (array new/delete through unique_ptr). Whoever loads a new
// raster builds it completely first and then hands it over with replaceRaster(), which frees the
// old one. `data8`/`data16` never own memory; refreshViews() re-points them at `buffer`.
// Not thread-safe: the owner serialises access (a camera frame crosses threads as a copy).
#include "WzEnum.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

class ImageBuffer {
public:
    static constexpr int kTableSize = 65536;
    // Largest raster we allocate (bytes); a header asking for more is refused, not trusted.
    static constexpr quint64 kMaxBufferBytes = quint64(1) << 31;

    ImageBuffer();
    ImageBuffer(const ImageBuffer &) = delete;
    ImageBuffer &operator=(const ImageBuffer &) = delete;

    uint8_t gray16Table[kTableSize];
    int32_t low = 0;
    int32_t high = 65535;
    QString imageFile;
    QString imageThumbFile;
    uint32_t exposureMs = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitDepth = 0;
    uint32_t samplesPerPixel = 1;
    uint8_t *data8 = nullptr;
    uint16_t *data16 = nullptr;
    QDateTime captureDate;
    std::unique_ptr<uint8_t[]> buffer;
    uint32_t bufferSize = 0;

    // Allocates a zeroed raster of the given size without throwing; null when the size is 0,
    // larger than kMaxBufferBytes or the allocation fails. `bytes` receives the size.
    static std::unique_ptr<uint8_t[]> allocateRaster(quint64 width, quint64 height, quint64 bytesPerSample,
                                                     quint64 samplesPerPixel, quint64 *bytes = nullptr);

    // Takes over a completely read raster (frees the old one) and re-points the views.
    void replaceRaster(std::unique_ptr<uint8_t[]> raster, uint32_t size, uint32_t w, uint32_t h, uint32_t depth,
                       uint32_t spp);
    // Allocates a zeroed raster of the given shape; false (record unchanged) when it cannot.
    bool allocate(uint32_t w, uint32_t h, uint32_t depth, uint32_t spp = 1);
    // Frees the raster; size, depth and views return to empty.
    void clear();
    bool hasRaster() const { return buffer != nullptr && bufferSize != 0; }
    // Bytes one full raster of the recorded shape needs (width × height × spp × depth/8).
    quint64 expectedBytes() const;

    void refreshViews();
    void getMinMax(int &min, int &max);
    void updateGray16Table(int low, int high);
    bool displayGrayAt(uint32_t row, uint32_t col, uint8_t &gray8);
    bool rawGrayAt(uint32_t row, uint32_t col, int &value);
    uint16_t *lines(uint32_t row);
    uint8_t *lines8bit(uint32_t row);
};
