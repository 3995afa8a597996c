/*
 * Median-filters 8-bit gray rasters in place: kernelSize turns a requested size into an odd kernel
 * of at least 3, and medianFilter8 checks the raster, wraps its pixels in an OpenCV matrix without
 * copying, blurs into a new matrix and copies the result back.
 */
#include "WzMedianFilter.h"

#include "WzLogImage.h"

#include <QDebug>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <climits>
#include <cstring>

namespace WzMedianFilter {

int kernelSize(int requested)
{
    if (requested <= 2)
        return 3;
    // Even sizes round up by one, so 4 gives a 5 × 5 kernel.
    if (requested % 2 == 1)
        return requested;
    return requested == INT_MAX - 1 ? INT_MAX : requested + 1;
}

bool medianFilter8(ImageBuffer &buffer, int size)
{
    // The views are refreshed first so data8 matches the current raster before it is checked.
    buffer.refreshViews();
    const quint64 pixels = quint64(buffer.width) * buffer.height;
    if (buffer.bitDepth != 8 || buffer.samplesPerPixel != 1 || pixels == 0 || !buffer.data8 ||
        pixels > buffer.bufferSize || buffer.width > uint32_t(INT_MAX) || buffer.height > uint32_t(INT_MAX)) {
        qCWarning(wzLogImage) << "medianFilter8: not an 8-bit gray raster";
        return false;
    }
    try {
        const cv::Mat source(int(buffer.height), int(buffer.width), CV_8UC1, buffer.data8);
        cv::Mat filtered;
        cv::medianBlur(source, filtered, kernelSize(size));
        if (!filtered.isContinuous() || filtered.total() != pixels)
            return false;
        std::memcpy(buffer.data8, filtered.data, size_t(pixels));
    } catch (const std::exception &e) {
        qCWarning(wzLogImage) << "medianFilter8:" << e.what();
        return false;
    }
    return true;
}

} // namespace WzMedianFilter
