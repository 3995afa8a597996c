#pragma once
// Region of a rectangle under a point, shared by areas, lanes, bands and annotations, and the
// cursor that each region shows. The rectangle's right and bottom edges lie one past the QRect's
// right() and bottom(), so the edges sit where the outline is drawn between pixels.
#include <QPoint>
#include <QRect>
#include <Qt>

namespace WzHitTest {

enum Region {
    Outside = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomLeft = 3,
    BottomRight = 4,
    Top = 5,
    Left = 6,
    Right = 7,
    Bottom = 8,
    Centre = 9,
    Inside = 12,
    MoveStart = 13, // annotation handles
    MoveEnd = 14
};

constexpr int kTolerance = 3;

// The first matching region in the order corners, top, bottom, left, right, centre, inside.
int hitTest(const QPoint &p, const QRect &rect, int d = kTolerance);
// The same with the centre square counted as inside: what a press on a body means.
int bodyHitTest(const QPoint &p, const QRect &rect, int d = kTolerance);
Qt::CursorShape cursorFor(int region);

} // namespace WzHitTest
