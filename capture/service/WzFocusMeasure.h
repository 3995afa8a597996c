#pragma once
// Sharpness of an 8-bit picture over a rectangle: the sum of neighbour differences that are at
// least a tenth of the brighter neighbour (so noise in dark areas counts little).
#include <QRect>
#include <QSize>

#include <cstdint>

namespace WzFocusMeasure {
// rect uses inclusive right/bottom edges (QRect); it is clipped to the picture first.
qint64 sharpness(const uint8_t *picture, QSize size, const QRect &rect);
} // namespace WzFocusMeasure
