/*
 * Pure raster helpers for the marker frame: a sampled brightness test, a centred bilinear rescale,
 * a population standard deviation and the marker path for a capture time. None keeps state; each
 * reads only the frame pointer and sizes it is given.
 */
#include "WzMarkerImage.h"

#include "WzImagePaths.h"

#include <QDir>

#include <cmath>

namespace WzMarkerImage {

Check check(const uint16_t *frame, QSize size, int threshold, double *sumOut, qint64 *countOut)
{
    if (!frame)
        return Check::NoFrame;
    if (size.width() <= 0)
        return Check::NoWidth;
    if (size.height() <= 0)
        return Check::NoHeight;
    if (threshold <= 0)
        return Check::Ok;
    // At least one row per step, so frames under five rows are still sampled.
    const int step = std::max(1, int(double(size.height()) / 5));
    double sum = 0;
    qint64 count = 0;
    for (int row = step; row < size.height(); row += step) {
        const uint16_t *p = frame + qint64(row) * size.width();
        for (int x = 0; x < size.width(); ++x)
            sum += p[x];
        count += size.width();
    }
    if (sumOut)
        *sumOut = sum;
    if (countOut)
        *countOut = count;
    // The mean is sum/count, so a threshold of 500 against a mean of 480 fails.
    if (count == 0 || threshold > sum / double(count))
        return Check::TooDark;
    return Check::Ok;
}

std::vector<uint16_t> scaleTo(const uint16_t *frame, QSize size, QSize target)
{
    const int w = size.width(), h = size.height();
    const int tw = target.width(), th = target.height();
    std::vector<uint16_t> out;
    if (!frame || w <= 0 || h <= 0 || tw <= 0 || th <= 0)
        return out;
    out.assign(size_t(tw) * size_t(th), 0);
    if (tw == w && th == h) {
        std::copy(frame, frame + size_t(w) * size_t(h), out.begin());
        return out;
    }
    const double s = double(tw) / w;
    auto at = [&](qint64 x, qint64 y) -> double {
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0 : double(frame[y * w + x]);
    };
    for (int j = 0; j < th; ++j) {
        // Each output pixel maps back through the centre. For 100×80 scaled to 50×40, s is 0.5 and
        // j = 20 lands on y = 40, the source centre. A target height out of proportion to the
        // width reaches past the frame, and those rows read 0.
        const double y = double(j - th / 2) / s + h / 2;
        const qint64 y0 = qint64(std::floor(y));
        const double fy = y - std::floor(y);
        for (int i = 0; i < tw; ++i) {
            const double x = double(i - tw / 2) / s + w / 2;
            const qint64 x0 = qint64(std::floor(x));
            const double fx = x - std::floor(x);
            const double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
            const double top = a + (b - a) * fx;
            const double bottom = c + (d - c) * fx;
            out[size_t(j) * size_t(tw) + size_t(i)] = uint16_t(top + (bottom - top) * fy);
        }
    }
    return out;
}

qint64 standardDeviation(const uint16_t *frame, qint64 count)
{
    if (!frame || count <= 0)
        return 0;
    double sum = 0;
    for (qint64 i = 0; i < count; ++i)
        sum += frame[i];
    const double mean = sum / double(count);
    double sq = 0;
    for (qint64 i = 0; i < count; ++i) {
        const double d = frame[i] - mean;
        sq += d * d;
    }
    // Computed in two passes, the mean and then the mean squared deviation. For samples 1 and 3
    // the mean is 2, the variance 1 and the result 1.
    return qint64(float(std::sqrt(sq / double(count))));
}

QString markerFilePath(const QString &imagePath, const QDateTime &t)
{
    const QString day = QDir(imagePath).absoluteFilePath(t.date().toString(QStringLiteral("yyyy-MM-dd")));
    return WzImagePaths::markerFilePath(day, t.date(), t.time());
}

} // namespace WzMarkerImage
