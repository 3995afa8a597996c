/*
 * Shared behaviour of the view's annotations: each item keeps a display rectangle in view pixels
 * and an image rectangle in image pixels, and setZoom and updateImageRect convert one into the
 * other through the zoom percent. Hover and press ask hitTest for a region, and a press inside one
 * takes focus and records the press point and rectangle for the drag that follows. Nothing is
 * drawn here; repaints leave as updateRequested signals that the owning view turns into view
 * updates.
 */
#include "WzPaintedItem.h"

#include "WzHitTest.h"
#include "WzLogAnalysisView.h"

#include <QDebug>

namespace {
qint64 nextId()
{
    // Each item gets the next id, starting at 0; here it is used in log messages only.
    static qint64 counter = 0;
    return counter++;
}
} // namespace

WzPaintedItem::WzPaintedItem(QObject *parent) : QObject(parent), m_id(nextId()) {}

WzPaintedItem::~WzPaintedItem() = default;

void WzPaintedItem::updateImageRect(double zoom)
{
    // Display to image pixels, truncated: at zoom 200 a display rectangle at (100, 60) of 40 × 20
    // gives (50, 30) of 20 × 10.
    const double f = zoom / 100.0;
    m_imageRect = QRect(int(m_displayRect.left() / f), int(m_displayRect.top() / f), int(m_displayRect.width() / f),
                        int(m_displayRect.height() / f));
}

void WzPaintedItem::setImageRect(const QRect &rect)
{
    m_imageRect = rect;
    // The display rectangle is derived again from the new image rectangle at the stored zoom.
    setZoom(m_zoom);
}

// Two pixels of margin above and left, and two beyond the right and bottom edges.
QRect WzPaintedItem::boundingRect() const { return m_displayRect.adjusted(-2, -2, 4, 4); }

WzAnalysisReply WzPaintedItem::hoverMoveEvent(const WzAnalysisEvent &e)
{
    WzAnalysisReply reply;
    const int region = hitTest(e.pos);
    if (region != WzHitTest::Outside) {
        reply.accepted = true;
        reply.setsCursor = true;
        reply.cursor = WzHitTest::cursorFor(region);
    }
    return reply;
}

WzAnalysisReply WzPaintedItem::mousePressEvent(const WzAnalysisEvent &e)
{
    qCInfo(wzLogAnalysisView).noquote() << "PaintedItem::mousePressEvent\tpos:" << e.pos;
    WzAnalysisReply reply;
    m_dragRegion = hitTest(e.pos);
    if (m_dragRegion != WzHitTest::Outside) {
        setFocus(true);
        m_pressPos = e.pos;
        m_pressRect = m_displayRect;
        reply.accepted = true;
    }
    return reply;
}

WzAnalysisReply WzPaintedItem::mouseMoveEvent(const WzAnalysisEvent &)
{
    WzAnalysisReply reply;
    // Only a focused item keeps a drag, so the view stops handing the move to other items or the
    // model.
    reply.accepted = m_focused;
    return reply;
}

WzAnalysisReply WzPaintedItem::mouseReleaseEvent(const WzAnalysisEvent &)
{
    // Any release ends the creation phase; the reply is left at its defaults.
    m_creating = false;
    return WzAnalysisReply();
}

WzAnalysisReply WzPaintedItem::mouseDoubleClickEvent(const WzAnalysisEvent &) { return WzAnalysisReply(); }

void WzPaintedItem::setZoom(const double &zoom)
{
    m_zoom = zoom;
    const double f = zoom / 100.0;
    m_displayRect = QRect(int(m_imageRect.left() * f), int(m_imageRect.top() * f), int(m_imageRect.width() * f),
                          int(m_imageRect.height() * f));
}

void WzPaintedItem::setFocus(bool focus)
{
    qCDebug(wzLogAnalysisView).noquote() << "PaintedItem::setFocus," << focus << ", id:" << m_id;
    // An unchanged focus asks for no repaint.
    if (m_focused == focus)
        return;
    m_focused = focus;
    update(boundingRect());
}

void WzPaintedItem::setColor(const QColor &color)
{
    m_color = color;
    update(boundingRect());
}

void WzPaintedItem::update(const QRect &viewRect) { emit updateRequested(viewRect); }

void WzPaintedItem::beginCreating(const QPoint &pressPos)
{
    m_creating = true;
    m_pressPos = pressPos;
    m_pressRect = m_displayRect;
}
