/*
 * Expands a camera's gain range into a list of gain indexes and picks entries of the readout speed
 * table for preview and capture, each from its arguments alone.
 */
#include "WzReadoutChoice.h"

namespace WzReadoutChoice {

QVector<int16_t> gainList(int16_t minimum, int16_t maximum, int16_t increment)
{
    QVector<int16_t> gains;
    const int step = increment > 0 ? increment : 1;
    // The counter is an int, so a maximum near 32767 ends the loop instead of wrapping an int16_t.
    for (int g = minimum; g <= maximum; g += step)
        gains.append(int16_t(g));
    if (gains.isEmpty())
        gains.append(minimum);
    return gains;
}

int forPreview(const QVector<WzSpeedEntry> &table, bool slow)
{
    if (table.isEmpty())
        return -1;
    if (slow) {
        for (int i = 0; i < table.size(); ++i)
            if (table[i].readoutMHz == kSlowPreviewMHz)
                return i;
        return 0;
    }
    int best = 0;
    // A strict comparison keeps the earlier entry on a tie, e.g. rates 10, 20, 20 give entry 1.
    for (int i = 1; i < table.size(); ++i)
        if (table[i].readoutMHz > table[best].readoutMHz)
            best = i;
    return best;
}

int forCapture(const QVector<WzSpeedEntry> &table, double readoutMHz)
{
    if (table.isEmpty())
        return -1;
    if (readoutMHz > 0) {
        for (int i = 1; i < table.size(); ++i)
            if (double(table[i].readoutMHz) == readoutMHz)
                return i;
        return 0;
    }
    int best = 0;
    for (int i = 1; i < table.size(); ++i)
        if (table[i].readoutMHz < table[best].readoutMHz)
            best = i;
    return best;
}

} // namespace WzReadoutChoice
