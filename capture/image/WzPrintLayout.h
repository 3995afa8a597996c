#pragma once
// Where a picture goes on a printed page. Pure functions, so the rule is tested without a printer.
#include <QRect>
#include <QSize>

class QPainter;
class QImage;

namespace WzPrintLayout {

struct Placement {
    bool rotate = false; // the picture is turned by 90 degrees before it is placed
    QRect target;        // in the printable area's coordinates (its top left corner is 0, 0)
};

// The picture is turned when its orientation differs from the area's (a square area counts as
// upright), shrunk to fit the area keeping its aspect ratio when it is larger, and centred.
// An empty picture or area gives an empty target.
Placement place(const QSize &picture, const QSize &area);

// Draws `picture` on a painter whose origin is the printable area's top left corner (as on a
// printer), at full resolution into the placement's target.
void paint(QPainter &painter, const QImage &picture, const QSize &area);

} // namespace WzPrintLayout
