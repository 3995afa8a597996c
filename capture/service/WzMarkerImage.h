#pragma once
// Checks and transforms of the held marker frame (the last raw preview frame under white
// light): brightness check, scaling to a capture's size, and the preview's spread.
// Pure functions over caller-owned rasters.
#include <QDateTime>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace WzMarkerImage {

enum class Check { Ok, NoFrame, NoWidth, NoHeight, TooDark };

// Samples whole rows at height/5 steps (row 0 is not sampled) and compares their mean with
// threshold; threshold <= 0 accepts any frame of positive size. sum/count receive the sample.
Check check(const uint16_t *frame, QSize size, int threshold, double *sum = nullptr, qint64 *count = nullptr);

// Scales a w × h frame to exactly target (bilinear, samples outside the frame count as 0),
// keeping the centre in place. The scale factor comes from the widths (binning is square);
// the height follows the target so the result always matches the capture's size.
std::vector<uint16_t> scaleTo(const uint16_t *frame, QSize size, QSize target);

// Standard deviation of all samples, in single precision, truncated.
qint64 standardDeviation(const uint16_t *frame, qint64 count);

// Marker file of a capture taken at t under imagePath:
// imagePath/yyyy-MM-dd/.nivo_marker/marker_yyyy-MM-dd_hh-mm-ss.tif
QString markerFilePath(const QString &imagePath, const QDateTime &t);

} // namespace WzMarkerImage
