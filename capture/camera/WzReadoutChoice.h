#pragma once
// The camera's readout speed table and the choice of readout for preview and captures.
// Pure functions; any thread.
#include <QString>
#include <QVector>

#include <cstdint>

struct WzSpeedEntry {
    int portIndex = 0;      // position of the port in the camera's enumeration
    int32_t portValue = 0;  // the SDK's enumeration value of the port
    QString portName;
    int16_t speedIndex = 0;
    float readoutMHz = 0;   // 1000 / pixel time in ns
    int16_t bitDepth = 0;
    QVector<int16_t> gains; // gain indexes from the minimum to the maximum; never empty
};

namespace WzReadoutChoice {

// Frequency of the slow preview.
inline constexpr float kSlowPreviewMHz = 25.0f;

// Gain indexes from `minimum` to `maximum` by `increment`. An increment of 0 or less counts as 1
// (the camera reports nothing sensible then); a maximum below the minimum gives the minimum alone.
QVector<int16_t> gainList(int16_t minimum, int16_t maximum, int16_t increment);

// Entry for the preview: with `slow`, the first entry at exactly kSlowPreviewMHz (entry 0 when
// none is); otherwise the fastest entry (the first on a tie). -1 for an empty table.
int forPreview(const QVector<WzSpeedEntry> &table, bool slow);

// Entry for a capture: with a frequency above 0, the first entry from the second one on at exactly
// that frequency (entry 0 when none is); with none (0 or less), the slowest entry (the first on a
// tie). -1 for an empty table.
int forCapture(const QVector<WzSpeedEntry> &table, double readoutMHz);

} // namespace WzReadoutChoice
