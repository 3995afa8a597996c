/*
 * Takes its geometry, hit testing and dragging from the rectangle annotation; only painting
 * differs, drawing the inscribed ellipse with the same handles.
 */
#include "WzAnnotationEllipse.h"

#include <QPainter>

WzAnnotationEllipse::WzAnnotationEllipse(QObject *parent) : WzAnnotationRect(parent)
{
    m_itemType = WzEnum::ItemTypeEllipse;
}

void WzAnnotationEllipse::paint(QPainter *painter)
{
    painter->setPen(QPen(m_color, 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(m_displayRect.translated(-m_itemPos));
    paintHandles(painter);
}
