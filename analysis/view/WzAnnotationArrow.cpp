/*
 * Keeps an arrow as two display points plus the same two points in image coordinates, converting
 * between them by the zoom in percent. setZoom and setImagePoints derive the display points from
 * the image points. updateImageRect, run after each drag, goes the other way and also refreshes
 * the display rectangle. Hit testing checks the end handles before the shaft, and a press records
 * the points a drag starts from.
 */
#include "WzAnnotationArrow.h"

#include "WzHitTest.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

// Whether the closed segments ab and cd meet.
bool segmentsCross(QPointF a, QPointF b, QPointF c, QPointF d)
{
    // cross is the signed area of o, p, q: positive on one side of op, negative on the other, zero
    // when the three are collinear.
    auto cross = [](QPointF o, QPointF p, QPointF q) {
        return (p.x() - o.x()) * (q.y() - o.y()) - (p.y() - o.y()) * (q.x() - o.x());
    };
    auto onSegment = [](QPointF p, QPointF q, QPointF r) {
        return qMin(p.x(), r.x()) <= q.x() && q.x() <= qMax(p.x(), r.x()) && qMin(p.y(), r.y()) <= q.y() &&
               q.y() <= qMax(p.y(), r.y());
    };
    const double d1 = cross(c, d, a);
    const double d2 = cross(c, d, b);
    const double d3 = cross(a, b, c);
    const double d4 = cross(a, b, d);
    // A proper crossing: each segment's ends lie strictly on opposite sides of the other segment.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // Touching cases: an endpoint that is collinear with the other segment and inside its bounding
    // box, as in a T-junction or overlapping collinear segments.
    return (d1 == 0 && onSegment(c, a, d)) || (d2 == 0 && onSegment(c, b, d)) || (d3 == 0 && onSegment(a, c, b)) ||
           (d4 == 0 && onSegment(a, d, b));
}

} // namespace

WzAnnotationArrow::WzAnnotationArrow(QObject *parent) : WzAnnotation(parent)
{
    m_itemType = WzEnum::ItemTypeArrow;
    m_dragRegion = WzHitTest::MoveStart;
}

void WzAnnotationArrow::setPoints(const QPointF &start, const QPointF &end)
{
    m_start = start;
    m_end = end;
}

void WzAnnotationArrow::setImagePoints(const QPointF &start, const QPointF &end)
{
    m_imageStart = start;
    m_imageEnd = end;
    // Recomputes the display points and rectangle from the new image points at the current zoom.
    setZoom(m_zoom);
}

int WzAnnotationArrow::hitTest(const QPoint &p) const
{
    const double h = handleSize();
    auto inHandle = [&](QPointF c) { return std::abs(p.x() - c.x()) <= h && std::abs(p.y() - c.y()) <= h; };
    // Ends are tested before the shaft, so a press on a handle drags that end rather than the
    // whole arrow.
    if (inHandle(m_start))
        return WzHitTest::MoveStart;
    if (inHandle(m_end))
        return WzHitTest::MoveEnd;
    const QPointF q(p);
    // A plus sign with arms h long around the point: with h = 5, the shaft is hit within 5 pixels
    // of it horizontally or vertically.
    if (segmentsCross(m_start, m_end, q - QPointF(h, 0), q + QPointF(h, 0)) ||
        segmentsCross(m_start, m_end, q - QPointF(0, h), q + QPointF(0, h)))
        return WzHitTest::Inside;
    return WzHitTest::Outside;
}

void WzAnnotationArrow::updateImageRect(double zoom)
{
    // floor and ceil make the integer rectangle cover fractional points: (2.5, 7.2) and (10.1,
    // 3.8) give corners (2, 3) and (11, 8).
    m_displayRect = QRect(QPoint(int(std::floor(qMin(m_start.x(), m_end.x()))), int(std::floor(qMin(m_start.y(), m_end.y())))),
                          QPoint(int(std::ceil(qMax(m_start.x(), m_end.x()))), int(std::ceil(qMax(m_start.y(), m_end.y())))));
    WzAnnotation::updateImageRect(zoom);
    // zoom is in percent: at zoom 200, f = 2 and display point (40, 60) becomes image point (20,
    // 30).
    const double f = zoom / 100.0;
    m_imageStart = m_start / f;
    m_imageEnd = m_end / f;
}

QRect WzAnnotationArrow::boundingRect() const
{
    // Two pixels beyond the handle, so repaints take in the focus circles at both ends.
    const int h = handleSize() + 2;
    return m_displayRect.adjusted(-h, -h, h, h);
}

WzAnalysisReply WzAnnotationArrow::mousePressEvent(const WzAnalysisEvent &e)
{
    WzAnalysisReply reply = WzAnnotation::mousePressEvent(e);
    // The points at the press are the base from which the whole arrow moves by the mouse's offset.
    m_pressStart = m_start;
    m_pressEnd = m_end;
    // Accepted only when the drag region, as the base handler leaves it, lies on a handle or on
    // the shaft.
    reply.accepted = m_dragRegion == WzHitTest::Inside || m_dragRegion == WzHitTest::MoveStart ||
                     m_dragRegion == WzHitTest::MoveEnd;
    return reply;
}

WzAnalysisReply WzAnnotationArrow::mouseMoveEvent(const WzAnalysisEvent &e)
{
    WzAnalysisReply reply = WzAnnotation::mouseMoveEvent(e);
    // Only a left-button drag moves the arrow.
    if (!reply.accepted || !(e.buttons & Qt::LeftButton)) {
        reply.accepted = false;
        return reply;
    }
    // The bounding rectangle before the move is joined with the one after and repainted, so no
    // trace of the old position remains.
    const QRect old = boundingRect();
    const QPointF p(e.pos);
    if (m_dragRegion == WzHitTest::Inside) {
        const QPointF delta = p - QPointF(m_pressPos);
        m_start = m_pressStart + delta;
        m_end = m_pressEnd + delta;
    } else if (m_dragRegion == WzHitTest::MoveStart) {
        m_start = p;
    } else if (m_dragRegion == WzHitTest::MoveEnd) {
        m_end = p;
    } else {
        reply.accepted = false;
        return reply;
    }
    // Keeps the image points in step with the dragged display points.
    updateImageRect(m_zoom);
    update(old | boundingRect());
    return reply;
}

void WzAnnotationArrow::setZoom(const double &zoom)
{
    WzAnnotation::setZoom(zoom);
    const double f = zoom / 100.0;
    m_start = m_imageStart * f;
    m_end = m_imageEnd * f;
    // The display rectangle is rebuilt here as well, since painting and hit tests work in display
    // coordinates.
    m_displayRect = QRect(QPoint(int(std::floor(qMin(m_start.x(), m_end.x()))), int(std::floor(qMin(m_start.y(), m_end.y())))),
                          QPoint(int(std::ceil(qMax(m_start.x(), m_end.x()))), int(std::ceil(qMax(m_start.y(), m_end.y())))));
}

void WzAnnotationArrow::paint(QPainter *painter)
{
    // Painting is relative to the item's position.
    const QPointF s = m_start - QPointF(m_itemPos);
    const QPointF t = m_end - QPointF(m_itemPos);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(m_color, 1));
    painter->drawLine(s, t);
    // The head is a triangle with its tip at start. For a shaft pointing right, a = 0 and the
    // other two vertices lie at (0.87, ±0.5) × len, 30° either side of the shaft. len is 10 pixels
    // at zoom 100 and 20 at zoom 200.
    const double pi3 = 1.0471975511965976;
    const double pi = 3.141592653589793;
    const double a = std::atan2(-(t.y() - s.y()), t.x() - s.x());
    const double len = m_zoom / 100.0 * 10.0;
    QPolygonF head;
    head << s << s + QPointF(std::sin(a + pi3) * len, std::cos(a + pi3) * len)
         << s + QPointF(std::sin(a + pi - pi3) * len, std::cos(a + pi - pi3) * len);
    painter->setBrush(m_color);
    painter->drawPolygon(head);
    // While the arrow has focus, circles of the fixed handle size mark its ends, whatever
    // handleSize() returns during creation.
    if (m_focused) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(m_color, 1, Qt::DotLine));
        painter->drawEllipse(s, m_handleSize, m_handleSize);
        painter->drawEllipse(t, m_handleSize, m_handleSize);
    }
    painter->restore();
}
