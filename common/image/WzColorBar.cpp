/*
 * Draws a vertical colour ramp flush with the painter's lower right corner, with the window's
 * high, middle and low numbers written to its left.
 */
#include "WzColorBar.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

void WzColorBar::draw(QPainter &p, int targetWidth, int targetHeight, int barHeight,
                      const QVector<QRgb> &table, int grayLow, int grayHigh)
{
    const int a = barHeight;
    // Example: a 300-pixel bar is 23 pixels wide. A bar under 26 pixels long comes out under 2
    // wide, and nothing is drawn.
    const int b = int(a * 0.078);
    if (a <= 0 || b < 2 || table.isEmpty())
        return;
    QImage bar(1, 256, QImage::Format_Indexed8);
    QVector<QRgb> ramp = table;
    // A shorter table is padded with zero entries up to 256; a longer one is cut.
    ramp.resize(256);
    bar.setColorTable(ramp);
    for (int i = 0; i < 256; ++i)
        bar.scanLine(i)[0] = uchar(i);
    const int sw = targetWidth, sh = targetHeight;
    p.save();
    p.drawImage(QRect(sw - b, sh - a, b, a), bar);

    QFont font("Arial");
    font.setPointSize(12);
    p.setFont(font);
    p.setPen(Qt::white);
    // Exclusion lets the white labels contrast with whatever lies underneath them.
    p.setCompositionMode(QPainter::CompositionMode_Exclusion);
    const QFontMetrics fm(font);
    auto label = [&](int value, int baseline) {
        const QString text = QString::number(value);
        p.drawText(sw - b - 5 - fm.horizontalAdvance(text), baseline, text);
    };
    label(grayHigh, fm.height() + sh - a - 4);
    label(grayLow, sh - 4);
    label(grayLow + (grayHigh - grayLow) / 2, sh - a / 2);
    p.restore();
}
