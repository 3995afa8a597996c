/*
 * Integrates a band region of a raster row by row. integrateBand trims and clips the region and
 * picks one of four per-sample formulas. It then instantiates integrate for that formula, so the
 * choice is made once and not per sample. integrate adds each row through rowSum and records the
 * first row with the largest sum.
 */
#include "WzBandIntegral.h"

#include "WzRasterRows.h"

namespace {

enum class Mode { Raw, RawMinusBackground, Complement, BackgroundMinus };

template <Mode mode, typename Sum, typename Sample>
Sum rowSumIn(const Sample *row, int left, int right, qint64 full, qint64 background)
{
    Sum sum = 0;
    for (int x = left; x <= right; ++x) {
        const qint64 v = row[x];
        // mode is a template parameter, so each instantiation keeps only one of these branches.
        if (mode == Mode::Raw)
            sum += Sum(v);
        else if (mode == Mode::RawMinusBackground)
            sum += v > background ? Sum(v - background) : 0;
        else if (mode == Mode::Complement)
            sum += Sum(full - v);
        else
            sum += v < background ? Sum(background - v) : 0;
    }
    return sum;
}

// Every term lies in 0…65535: up to 65537 of them add up in 32 bits, several per instruction.
template <Mode mode, typename Sample>
quint64 rowSum(const Sample *row, int left, int right, qint64 full, qint64 background)
{
    // Count is right − left + 1, at most 65537 here: 65537 × 65535 = 4,294,967,295, exactly the
    // 32-bit maximum, so one more column switches to 64-bit sums.
    if (right - left < 65537)
        return rowSumIn<mode, quint32>(row, left, right, full, background);
    return rowSumIn<mode, quint64>(row, left, right, full, background);
}

template <Mode mode>
WzBandIntegral integrate(const WzRasterRows &raster, const QRect &r, qint64 background)
{
    WzBandIntegral result;
    quint64 best = 0;
    bool haveBest = false;
    const qint64 full = raster.fullScale();
    raster.forRows(r.top(), r.bottom(), [&](int y, const auto *row) {
        const quint64 sum = rowSum<mode>(row, r.left(), r.right(), full, background);
        result.grayAmount += sum;
        // Strict > keeps the topmost row on ties; haveBest lets a first row summing to zero still
        // become the peak.
        if (!haveBest || sum > best) {
            best = sum;
            haveBest = true;
            result.peakRow = y;
        }
    });
    return result;
}

} // namespace

WzBandIntegral integrateBand(const WzRasterRows &raster, const QRect &imageRect, bool blackBand,
                             bool subtractBackground, int backgroundValue)
{
    if (!raster.isValid())
        return {};
    // The summed region excludes the inclusive bottom row and right column.
    const QRect summed(QPoint(imageRect.left(), imageRect.top()),
                       QPoint(imageRect.right() - 1, imageRect.bottom() - 1));
    // A rectangle one pixel wide or high sums nothing: left 10, right 10 gives a summed right of
    // 9, width 0.
    if (summed.width() <= 0 || summed.height() <= 0)
        return {};
    // Clipping comes after the trim, so a band reaching past the image edge sums only its part
    // inside the raster.
    const QRect r = summed & raster.bounds();
    if (r.isEmpty())
        return {};
    // A negative background means that none could be measured: there is nothing to subtract.
    if (backgroundValue < 0)
        subtractBackground = false;
    const qint64 b = backgroundValue;
    if (!blackBand)
        return subtractBackground ? integrate<Mode::RawMinusBackground>(raster, r, b) : integrate<Mode::Raw>(raster, r, b);
    return subtractBackground ? integrate<Mode::BackgroundMinus>(raster, r, b) : integrate<Mode::Complement>(raster, r, b);
}
