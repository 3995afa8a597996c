/*
 * Classifies a point against a rectangle, with tolerance d, as a corner, edge, centre handle,
 * inside or outside, and maps a region code to a cursor shape. Corners are tested before edges and
 * edges before the centre, so the first match wins.
 */
#include "WzHitTest.h"

namespace WzHitTest {

int hitTest(const QPoint &p, const QRect &rect, int d)
{
    const int x = p.x();
    const int y = p.y();
    const int l = rect.left();
    const int t = rect.top();
    const int w = rect.width();
    const int h = rect.height();
    // r and b are l + w and t + h, one past QRect's right() and bottom().
    const int r = l + w;
    const int b = t + h;
    // Corners need a distance under d, while edges allow exactly d, e.g. d = 4 at edge 10 accepts
    // 7…13 and 6…14.
    auto near = [d](int v, int edge) { return edge - d < v && v < edge + d; };
    auto within = [d](int v, int edge) { return edge - d <= v && v <= edge + d; };
    if (near(x, l) && near(y, t))
        return TopLeft;
    if (near(x, r) && near(y, t))
        return TopRight;
    if (near(x, l) && near(y, b))
        return BottomLeft;
    if (near(x, r) && near(y, b))
        return BottomRight;
    const bool inX = l <= x && x <= r;
    const bool inY = t <= y && y <= b;
    if (inX && within(y, t))
        return Top;
    if (inX && within(y, b))
        return Bottom;
    if (inY && within(x, l))
        return Left;
    if (inY && within(x, r))
        return Right;
    // The centre handle is a square of side 2d + 1, e.g. l = 0, w = 100, d = 4 spans x 46…54.
    const int cx = l + w / 2 - d;
    const int cy = t + h / 2 - d;
    if (cx <= x && x <= cx + 2 * d && cy <= y && y <= cy + 2 * d)
        return Centre;
    if (inX && inY)
        return Inside;
    return Outside;
}

int bodyHitTest(const QPoint &p, const QRect &rect, int d)
{
    const int region = hitTest(p, rect, d);
    // Treats the centre handle as plain inside.
    return region == Centre ? Inside : region;
}

Qt::CursorShape cursorFor(int region)
{
    switch (region) {
    case TopLeft:
    case BottomRight:
        return Qt::SizeFDiagCursor;
    case TopRight:
    case BottomLeft:
        return Qt::SizeBDiagCursor;
    case Top:
    case Bottom:
    case 10:
        return Qt::SizeVerCursor;
    case Left:
    case Right:
    case 11:
        return Qt::SizeHorCursor;
    case MoveStart:
    case MoveEnd:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace WzHitTest
