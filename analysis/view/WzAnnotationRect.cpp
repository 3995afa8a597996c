/*
 * A rectangle annotation whose display rectangle is its geometry. mouseMoveEvent moves or resizes
 * the rectangle, starting from the one recorded at the press, according to the drag region. It
 * then updates the image rectangle and repaints. A focused rectangle shows eight handles.
 */
#include "WzAnnotationRect.h"

#include "WzHitTest.h"

#include <QPainter>

using namespace WzHitTest;

WzAnnotationRect::WzAnnotationRect(QObject *parent) : WzAnnotation(parent) { m_itemType = WzEnum::ItemTypeRectangle; }

int WzAnnotationRect::hitTest(const QPoint &p) const { return bodyHitTest(p, m_displayRect); }

WzAnalysisReply WzAnnotationRect::mouseMoveEvent(const WzAnalysisEvent &e)
{
    // Calls WzPaintedItem's handler directly and stops when that handler declines the move.
    WzAnalysisReply reply = WzPaintedItem::mouseMoveEvent(e);
    if (!reply.accepted)
        return reply;
    const QRect &p = m_pressRect;
    const int x = e.pos.x();
    const int y = e.pos.y();
    const QRect old = m_displayRect;
    QRect r = m_displayRect;
    const int region = m_dragRegion;
    if (region == Inside || region == Centre) {
        // Moving keeps the size: the top-left corner is the press position shifted by the mouse's
        // offset since the press.
        r.moveTopLeft(p.topLeft() + (e.pos - m_pressPos));
    } else if (region >= TopLeft && region <= Bottom) {
        // Every region but the side edges moves a horizontal edge, every one but the top and
        // bottom edges a vertical one; the opposite edge at the press is the anchor.
        if (region != Left && region != Right) {
            const bool upper = region == TopLeft || region == TopRight || region == Top;
            const int anchor = upper ? p.bottom() : p.top();
            // qMin and qAbs let an edge pass its anchor and flip. With top 10 and bottom 50 at the
            // press, dragging Top to y = 70 gives top 50 and height 20.
            r.setTop(qMin(anchor, y));
            r.setHeight(qAbs(anchor - y));
        }
        if (region != Top && region != Bottom) {
            const bool leftSide = region == TopLeft || region == BottomLeft || region == Left;
            const int anchor = leftSide ? p.right() : p.left();
            r.setLeft(qMin(anchor, x));
            r.setWidth(qAbs(anchor - x));
        }
    } else {
        reply.accepted = false;
        return reply;
    }
    m_displayRect = r;
    updateImageRect(m_zoom);
    const int h = handleSize() + 4;
    // The margin takes in the handles drawn outside the rectangle, at both the old and the new
    // position.
    update((old | r).adjusted(-h, -h, h, h));
    dragged();
    return reply;
}

void WzAnnotationRect::paint(QPainter *painter)
{
    painter->setPen(QPen(m_color, 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_displayRect.translated(-m_itemPos));
    paintHandles(painter);
}

void WzAnnotationRect::paintHandles(QPainter *painter) const
{
    if (!m_focused)
        return;
    const QRect r = m_displayRect.translated(-m_itemPos);
    const int w = r.width();
    const int h = r.height();
    const QPoint first(r.left() - 2, r.top() - 2);
    for (int j = 0; j <= 2; ++j) {
        for (int i = 0; i <= 2; ++i) {
            if (i == 1 && j == 1)
                continue;
            // i and j of 0, 1 and 2 pick left, middle and right (top, middle and bottom). Integer
            // division puts the middle of w = 21 at +10.
            const QPoint c(first.x() + i * w / 2, first.y() + j * h / 2);
            painter->fillRect(QRect(c.x() - 2, c.y() - 2, 5, 5), m_color);
        }
    }
}
