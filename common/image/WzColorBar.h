#pragma once
// The colour bar both programs draw into a picture's lower right corner: the applied colour
// table as a vertical ramp with the window's high, middle and low values beside it.
#include <QColor>
#include <QVector>

class QPainter;

namespace WzColorBar {
// Draws onto the painter's device of size targetWidth x targetHeight; barHeight is the bar's
// length (its width is 7.8 % of that). Nothing is drawn when the bar would be under 2 pixels
// wide or the table is empty.
void draw(QPainter &p, int targetWidth, int targetHeight, int barHeight, const QVector<QRgb> &table,
          int grayLow, int grayHigh);
} // namespace WzColorBar
