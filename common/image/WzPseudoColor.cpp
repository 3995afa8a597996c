/*
 * Paints a palette as a one-pixel-thick colour bar: setRgbList stores the list and rebuild writes
 * its colours into m_picture, setVertical turns the picture between 256 × 1 and 1 × 256, and paint
 * scales it over the whole item. The list may arrive as a JS value, a JSON array or a variant
 * list, and toList turns each into a variant list.
 */
#include "WzPseudoColor.h"

#include "WzPalettes.h"

#include <QJSValue>
#include <QJsonArray>
#include <QPainter>

#include <algorithm>

namespace {

QVariantList toList(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QJSValue>())
        return value.value<QJSValue>().toVariant().toList();
    if (value.userType() == QMetaType::QJsonArray)
        return value.toJsonArray().toVariantList();
    return value.toList();
}

int component(const QVariantMap &entry, const char *key)
{
    // A missing key reads as 0; values outside 0–255 are clamped.
    return std::clamp(entry.value(QLatin1String(key)).toInt(), 0, 255);
}

} // namespace

WzPseudoColor::WzPseudoColor(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_picture(256, 1, QImage::Format_RGB888)
{
    m_picture.fill(Qt::black);
    // The gray ramp is the starting list, so the bar shows a gradient before any list is set.
    m_rgbList = WzPalettes::grayRamp().value(QStringLiteral("rgbList")).toArray().toVariantList();
    rebuild();
}

void WzPseudoColor::setRgbList(const QVariant &rgbList)
{
    m_rgbList = rgbList;
    emit rgbListChanged();
    rebuild();
    update();
}

void WzPseudoColor::setVertical(bool vertical)
{
    if (m_vertical == vertical)
        return;
    m_vertical = vertical;
    // The new picture starts as the old one turned, so no pixel is left undefined when the list
    // is shorter than 256.
    QImage turned(vertical ? 1 : 256, vertical ? 256 : 1, QImage::Format_RGB888);
    for (int b = 0; b < 256; ++b) {
        const QRgb colour = vertical ? m_picture.pixel(b, 0) : m_picture.pixel(0, b);
        if (vertical)
            turned.setPixel(0, b, colour);
        else
            turned.setPixel(b, 0, colour);
    }
    m_picture = turned;
    rebuild();
    emit verticalChanged(vertical);
    update();
}

void WzPseudoColor::rebuild()
{
    const QVariantList list = toList(m_rgbList);
    const int n = int(std::min<qsizetype>(list.size(), 256));
    for (int b = 0; b < n; ++b) {
        // A vertical bar reads the list backwards: with n = 256, row 0 at the top takes entry 255,
        // so entry 0 lands at the bottom.
        const QVariantMap entry = list.at(m_vertical ? n - 1 - b : b).toMap();
        const QRgb colour = qRgb(component(entry, "R"), component(entry, "G"), component(entry, "B"));
        if (m_vertical)
            m_picture.setPixel(0, b, colour);
        else
            m_picture.setPixel(b, 0, colour);
    }
}

void WzPseudoColor::paint(QPainter *painter)
{
    painter->drawImage(QRectF(0, 0, width(), height()), m_picture);
}
