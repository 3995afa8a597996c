/*
 * Paints each analysis area's lanes and their bands, then the area's outline, shifting display
 * rectangles by the canvas offset. Lanes and bands are culled against the visible rectangle,
 * widened by 2 pixels on each side. Pen and brush are set for each item and are left as last set.
 */
#include "WzAnalysisPainter.h"

#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzBand.h"
#include "WzLane.h"

#include <QPainter>

namespace {

// Dotted top and bottom edges while the band or its lane is selected; the peak line always.
void paintBand(QPainter *painter, const WzBand *band, const QPoint &offset)
{
    // Display rectangles are in view coordinates; subtracting the offset puts them in the
    // painter's.
    const QRect r = band->displayRect().translated(-offset);
    const bool laneActive = band->lane() && band->lane()->isActive();
    if (laneActive || band->isActive()) {
        painter->setPen(QPen(band->isActive() ? band->activeColor() : band->color(), 1, Qt::DotLine));
        painter->drawLine(QPoint(r.left() + 2, r.top()), QPoint(r.right(), r.top()));
        painter->drawLine(QPoint(r.left() + 2, r.bottom()), QPoint(r.right(), r.bottom()));
    }
    // A negative peakY means no peak. peakY is in view coordinates, so only y is shifted.
    if (band->peakY() >= 0) {
        const int y = band->peakY() - offset.y();
        painter->setPen(QPen(band->activeColor(), 1, Qt::SolidLine));
        painter->drawLine(QPoint(r.left() + 2, y), QPoint(r.left() + r.width(), y));
    }
}

void paintLane(QPainter *painter, const WzLane *lane, const QPoint &offset, const QRect &visible)
{
    // Lanes and bands off the painted part cost nothing.
    if (!lane->displayRect().adjusted(-2, -2, 2, 2).intersects(visible))
        return;
    // Bands are painted before the lane's side lines, so those lines lie on top of them.
    for (const WzBand *band : lane->bands()) {
        if (band->displayRect().adjusted(-2, -2, 2, 2).intersects(visible))
            paintBand(painter, band, offset);
    }
    const QRect r = lane->displayRect().translated(-offset);
    painter->setPen(QPen(lane->isActive() ? lane->activeColor() : lane->color(), 1, Qt::SolidLine));
    // Only the two vertical sides are drawn; a lane gets no top or bottom line.
    painter->drawLine(r.bottomLeft(), r.topLeft());
    painter->drawLine(r.bottomRight(), r.topRight());
}

} // namespace

void WzAnalysisPainter::paint(QPainter *painter, const WzAnalysisAreaList *list, const QPoint &offset)
{
    // The painted part in view coordinates.
    const QRect visible = painter->device() ? QRect(offset, QSize(painter->device()->width(), painter->device()->height()))
                                            : QRect(offset, QSize(1 << 20, 1 << 20));
    // When the painter has no device, the 2^20-pixel square above culls nothing. Each area's
    // outline is drawn after its lanes, over them, and with no fill so the picture shows through.
    for (const WzAnalysisArea *area : list->areas()) {
        for (const WzLane *lane : area->lanes())
            paintLane(painter, lane, offset, visible);
        painter->setPen(QPen(area->color(), 1, Qt::SolidLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(area->displayRect().normalized().translated(-offset));
    }
}
