/*
 * Places and draws a picture on a printable area. place decides whether to turn the picture a
 * quarter turn, shrinks it only when it is larger than the area, and centres it; paint applies
 * that placement through a painter.
 */
#include "WzPrintLayout.h"

#include <QImage>
#include <QPainter>

namespace WzPrintLayout {

Placement place(const QSize &picture, const QSize &area)
{
    Placement p;
    if (picture.isEmpty() || area.isEmpty())
        return p;
    const bool areaWide = area.width() > area.height();
    const bool pictureWide = picture.width() > picture.height();
    const bool pictureTall = picture.height() > picture.width();
    // For example, a 300×200 picture on a 200×300 area is wide on an upright area, so it is
    // turned. A square picture is neither wide nor tall and is never turned.
    p.rotate = (areaWide && pictureTall) || (!areaWide && pictureWide);
    QSize s = p.rotate ? picture.transposed() : picture;
    if (s.width() > area.width() || s.height() > area.height())
        s = s.scaled(area, Qt::KeepAspectRatio);
    // Scaling a very thin picture can round a side down to 0; the 1×1 floor keeps the target
    // non-empty.
    s = s.expandedTo(QSize(1, 1));
    p.target = QRect((area.width() - s.width()) / 2, (area.height() - s.height()) / 2, s.width(), s.height());
    return p;
}

void paint(QPainter &painter, const QImage &picture, const QSize &area)
{
    const Placement p = place(picture.size(), area);
    if (p.target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (p.rotate) {
        // Turn clockwise about the target's top left corner: the picture's height runs along x.
        painter.translate(p.target.left() + p.target.width(), p.target.top());
        painter.rotate(90);
        painter.drawImage(QRect(0, 0, p.target.height(), p.target.width()), picture);
    } else {
        painter.drawImage(p.target, picture);
    }
    painter.restore();
}

} // namespace WzPrintLayout
