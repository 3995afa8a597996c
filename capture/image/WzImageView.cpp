/*
 * Shows one RGB32 source picture as a painted Quick item scaled by a percentage zoom, with an
 * optional colour bar drawn over it when the source came from 8-bit gray. The source is filled by
 * copying a gray or ARGB raster, or by sharing a caller's RGB32 picture. Each new source, table,
 * inversion, gray range or bar switch clears the cached display picture, and paint rebuilds that
 * picture on demand. Setting a source or a zoom resizes the item to source size × zoom / 100.
 * Views built with registration enroll in WzViewRegistry, and current() asks it for the active
 * one.
 */
#include "WzImageView.h"

#include "WzColorBar.h"
#include "WzGrayRamp.h"
#include "WzViewRegistry.h"

#include <QPainter>
#include <QVariantMap>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

namespace {
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 500;
} // namespace

// The 100×100 gray placeholder gives paint something to draw before any image arrives. The
// registration flag is kept so that the destructor withdraws only views that enrolled.
WzImageView::WzImageView(QQuickItem *parent, bool registerAsCurrent)
    : QQuickPaintedItem(parent), m_source(100, 100, QImage::Format_RGB32), m_applied(WzGrayRamp::table()), m_sourceTable(WzGrayRamp::table())
{
    m_source.fill(qRgb(204, 204, 204));
    m_registered = registerAsCurrent;
    if (m_registered)
        WzViewRegistry<WzImageView>::enroll(this);
}

WzImageView::~WzImageView()
{
    if (m_registered)
        WzViewRegistry<WzImageView>::withdraw(this);
}

WzImageView *WzImageView::current() { return WzViewRegistry<WzImageView>::current(); }

// Returns the applied table, which is inverted when inversion is on. Reading it back after
// setColorTable under inversion therefore gives the entries in reversed order.
QVariant WzImageView::colorTable() const
{
    QVariantList list;
    list.reserve(m_applied.size());
    for (QRgb c : m_applied)
        list.append(QVariantMap{{"R", qRed(c)}, {"G", qGreen(c)}, {"B", qBlue(c)}});
    return list;
}

void WzImageView::setColorTable(const QVariant &table)
{
    m_sourceTable.clear();
    const QVariantList list = table.toList();
    for (const QVariant &e : list) {
        const QVariantMap m = e.toMap();
        // Each channel keeps only its low 8 bits, so 300 becomes 44; a missing key reads as 0.
        m_sourceTable.append(qRgb(m.value("R").toInt() & 0xff, m.value("G").toInt() & 0xff, m.value("B").toInt() & 0xff));
    }
    rebuildApplied();
    emit colorTableChanged();
    update();
}

// The applied table is always rebuilt from the source table, so toggling inversion twice restores
// the original order.
void WzImageView::rebuildApplied()
{
    m_applied = m_sourceTable;
    if (m_colorTableInvert)
        std::reverse(m_applied.begin(), m_applied.end());
    m_display = QImage();
}

void WzImageView::setShowColorBar(bool on)
{
    if (on == m_showColorBar)
        return;
    m_showColorBar = on;
    m_display = QImage();
    emit showColorBarChanged(on);
    update();
}

void WzImageView::setColorTableInvert(bool on)
{
    if (on == m_colorTableInvert)
        return;
    m_colorTableInvert = on;
    emit colorTableInvertChanged();
    rebuildApplied();
}

void WzImageView::setGrayLow(int v)
{
    if (v == m_grayLow)
        return;
    m_grayLow = v;
    m_display = QImage();
    emit grayLowChanged();
}

void WzImageView::setGrayHigh(int v)
{
    if (v == m_grayHigh)
        return;
    m_grayHigh = v;
    m_display = QImage();
    emit grayHighChanged();
}

void WzImageView::applyItemSize()
{
    // For example, zoom 150 on a 640×480 source gives a 960×720 item.
    setWidth(qreal(m_zoom) * m_source.width() / 100);
    setHeight(qreal(m_zoom) * m_source.height() / 100);
}

void WzImageView::setZoom(int z)
{
    // The zoom is clamped to 10..500 before the no-change test. zoomChanging carries the new value
    // while m_zoom still holds the old one.
    z = std::clamp(z, kMinZoom, kMaxZoom);
    if (z == m_zoom)
        return;
    emit zoomChanging(z);
    m_zoom = z;
    applyItemSize();
    update();
    emit zoomChanged(z);
}

void WzImageView::fit(int destWidth, int destHeight)
{
    if (m_source.isNull() || m_source.width() <= 0 || m_source.height() <= 0)
        return;
    // Uses the smaller of the two ratios so the whole source fits. Subtracting 0.1 before
    // truncating rounds an exact fit down: 800×600 into 400×400 gives scale 0.5, so int(49.9) =
    // 49.
    const double scale = std::min(double(destWidth) / m_source.width(), double(destHeight) / m_source.height());
    setZoom(int(scale * 100 - 0.1));
}

void WzImageView::setImageArgb(const uint *argb, int width, int height)
{
    if (!argb || width <= 0 || height <= 0)
        return;
    m_source8 = false;
    // A picture shared through setPicture is replaced, never reused. Otherwise a same-size RGB32
    // buffer is overwritten in place.
    if (m_sharedSource || m_source.width() != width || m_source.height() != height ||
        m_source.format() != QImage::Format_RGB32)
        m_source = QImage(width, height, QImage::Format_RGB32);
    m_sharedSource = false;
    for (int y = 0; y < height; ++y)
        std::memcpy(m_source.scanLine(y), argb + size_t(y) * size_t(width), size_t(width) * 4);
    m_display = QImage();
    applyItemSize();
    update();
}

void WzImageView::setImage8(const uchar *gray, int width, int height)
{
    if (!gray || width <= 0 || height <= 0)
        return;
    m_source8 = true;
    if (m_sharedSource || m_source.width() != width || m_source.height() != height ||
        m_source.format() != QImage::Format_RGB32)
        m_source = QImage(width, height, QImage::Format_RGB32);
    m_sharedSource = false;
    for (int y = 0; y < height; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(m_source.scanLine(y));
        const uchar *src = gray + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(src[x], src[x], src[x]);
    }
    m_display = QImage();
    applyItemSize();
    update();
}

void WzImageView::setPicture(const QImage &picture)
{
    // Any other format, or a null picture, is ignored silently and the old source stays.
    if (picture.isNull() || picture.format() != QImage::Format_RGB32)
        return;
    m_source8 = false;
    m_source = picture;
    m_sharedSource = true;
    m_display = QImage();
    applyItemSize();
    update();
}

// The source is drawn over a mid-gray fill. The bar is added only for an 8-bit source with the bar
// switched on, and it is sized from the item's current height, not from the source's.
QImage WzImageView::renderDisplayPicture() const
{
    QImage display(m_source.size(), QImage::Format_RGB32);
    display.fill(qRgb(127, 127, 127));
    QPainter p(&display);
    p.drawImage(0, 0, m_source);
    if (m_source8 && m_showColorBar)
        WzColorBar::draw(p, display.width(), display.height(), int(height() * 0.5), m_applied, m_grayLow,
                         m_grayHigh);
    p.end();
    return display;
}

void WzImageView::paint(QPainter *painter)
{
    if (m_source.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF target(0, 0, width(), height());
    // Without a bar, the cache is dropped and the source is drawn directly, scaled to the item.
    if (!m_source8 || !m_showColorBar) {
        // The opaque source is the picture as painted: no copy.
        m_display = QImage();
        painter->drawImage(target, m_source);
        return;
    }
    // The bar's size follows the item's height, so a zoom also rebuilds it.
    if (m_display.isNull() || m_displayHeight != height()) {
        m_display = renderDisplayPicture();
        m_displayHeight = height();
    }
    painter->drawImage(target, m_display);
}

void WzImageView::wheelEvent(QWheelEvent *event)
{
    if (m_source.isNull()) {
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    // Any positive vertical delta zooms in by 10 points; zero or negative zooms out by 10, always
    // within 10..500.
    setZoom(delta > 0 ? std::min(m_zoom + 10, kMaxZoom) : std::max(m_zoom - 10, kMinZoom));
    event->accept();
}
