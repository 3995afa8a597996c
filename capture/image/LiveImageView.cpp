/*
 * Holds the last preview frame as an 8-bit indexed picture with a gray colour table, copying each
 * pushed frame row by row and reallocating, with size signals, only when its size changes. Zoom is
 * a percentage, and the show size is the picture size times zoom/100. layout() computes the source
 * and target rectangles used by both paint() and selectRect(). With zoom off it fits and centres
 * the whole picture and writes its scale back into m_zoom; with zoom on, the item's position in
 * its scrolling parent picks the visible part.
 */
#include "LiveImageView.h"

#include "WzGrayRamp.h"
#include "WzViewRegistry.h"

#include <QPainter>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 10000;
} // namespace

LiveImageView::LiveImageView(QQuickItem *parent) : QQuickPaintedItem(parent), m_picture(800, 600, QImage::Format_Indexed8)
{
    m_picture.setColorTable(WzGrayRamp::table());
    // Until a frame arrives, shows an 800×600 picture of index 127, matching the default show size
    // at zoom 100.
    m_picture.fill(127);
    WzViewRegistry<LiveImageView>::enroll(this);
}

LiveImageView::~LiveImageView() { WzViewRegistry<LiveImageView>::withdraw(this); }

LiveImageView *LiveImageView::current() { return WzViewRegistry<LiveImageView>::current(); }

void LiveImageView::updateShowSize()
{
    // For example, a 1920×1200 picture at zoom 50 shows as 960×600.
    const int w = m_picture.width() * m_zoom / 100;
    const int h = m_picture.height() * m_zoom / 100;
    if (w != m_showWidth) {
        m_showWidth = w;
        emit showWidthChanged(w);
    }
    if (h != m_showHeight) {
        m_showHeight = h;
        emit showHeightChanged(h);
    }
}

void LiveImageView::updateImage(const uchar *imageData, QSize imageSize)
{
    if (!imageData || imageSize.width() <= 0 || imageSize.height() <= 0)
        return;
    if (imageSize != m_picture.size()) {
        const bool widthChanged = imageSize.width() != m_picture.width();
        const bool heightChanged = imageSize.height() != m_picture.height();
        m_picture = QImage(imageSize, QImage::Format_Indexed8);
        m_picture.setColorTable(WzGrayRamp::table());
        updateShowSize();
        // Each dimension signals only when it changed.
        if (widthChanged)
            emit imageWidthChanged(m_picture.width());
        if (heightChanged)
            emit imageHeightChanged(m_picture.height());
    }
    const size_t w = size_t(imageSize.width());
    // Copies row by row because QImage pads each scanline to 4 bytes: a width of 1001 has a stride
    // of 1004, so one block copy would skew the rows.
    for (int y = 0; y < imageSize.height(); ++y)
        std::memcpy(m_picture.scanLine(y), imageData + size_t(y) * w, w);
    m_hasImage = true;
    update();
}

void LiveImageView::clearImage()
{
    static const std::vector<uchar> neutral(800 * 600, 127);
    updateImage(neutral.data(), QSize(800, 600));
    // updateImage set the flag, so it is reset after drawing the neutral gray.
    m_hasImage = false;
}

void LiveImageView::setZoom(int z)
{
    // Limits zoom to 10 to 10000 percent; an unchanged zoom emits nothing.
    z = std::clamp(z, kMinZoom, kMaxZoom);
    if (z == m_zoom)
        return;
    emit zoomChanging(z);
    m_zoom = z;
    updateShowSize();
    update();
    emit zoomChanged(z);
}

void LiveImageView::fit(int destWidth, int destHeight)
{
    if (m_picture.isNull())
        return;
    const double scale = std::min(double(destWidth) / m_picture.width(), double(destHeight) / m_picture.height());
    // Takes the smaller ratio and subtracts 0.1 before truncating. For example, a 1000×800 target
    // and a 2000×1000 picture give min(0.5, 0.8) = 0.5, so 49.9, and the zoom becomes 49.
    setZoom(int(scale * 100 - 0.1));
}

void LiveImageView::setZoomEnabled(bool on)
{
    if (on == m_zoomEnabled)
        return;
    m_zoomEnabled = on;
    updateShowSize();
    emit zoomEnabledChanged(on);
    if (on)
        emit zoomChanged(m_zoom);
}

void LiveImageView::layout()
{
    const int pw = m_picture.width(), ph = m_picture.height();
    const double iw = width(), ih = height();
    if (pw <= 0 || ph <= 0 || iw <= 0 || ih <= 0)
        return;
    if (!m_zoomEnabled) {
        m_sourceRect = QRect(0, 0, pw, ph);
        double scale = 100;
        // A picture that fits the item is centred at its own size. Otherwise the axis with the
        // larger overhang fills the item: an 800×600 item and a 1600×900 picture give dx -800 and
        // dy -300, so scale 50, height 450 and a y offset of 75.
        if (iw >= pw && ih >= ph) {
            m_targetRect = QRect(int((iw - pw) * 0.5), int((ih - ph) * 0.5), pw, ph);
        } else {
            const double dx = iw - pw, dy = ih - ph;
            if (dx < dy) {
                scale = iw / pw * 100;
                const int th = int(ph * scale / 100);
                m_targetRect = QRect(0, int((ih - th) * 0.5), int(iw), th);
            } else if (dy < dx) {
                scale = ih / ph * 100;
                const int tw = int(pw * scale / 100);
                m_targetRect = QRect(int((iw - tw) * 0.5), 0, tw, int(ih));
            } else {
                scale = ih / ph * 100;
                m_targetRect = QRect(0, 0, int(ih), int(ih));
            }
        }
        // The zoom follows the placement silently; never 0, which would break selectRect.
        m_zoom = std::max(1, int(scale));
        return;
    }
    // Zoomed: the item scrolls in its parent; its position picks the visible columns and rows.
    auto axis = [](int picture, int show, double item, double pos, int &srcStart, int &srcLen, int &dstStart,
                   int &dstLen) {
        // The shown size is smaller than the item on this axis: the whole picture is centred.
        if (item > show) {
            srcStart = 0;
            srcLen = picture;
            dstStart = int((item - show) * 0.5);
            dstLen = show;
            return;
        }
        dstStart = 0;
        dstLen = int(item);
        // Maps the item's position to a picture index as picture·pos/show, and the item length to
        // a picture span. For picture 2000, show 4000, pos 1000 and item 800, that gives srcStart
        // 500, per 500 and srcLen 400. The clamps keep the span inside the picture.
        srcStart = pos == 0 ? 0 : int(double(picture) * 100 / (double(show) * 100 / pos));
        const int per = std::max(1, int(qint64(show) * 100 / qint64(std::max(1.0, item))));
        srcLen = int(qint64(picture) * 100 / per);
        srcLen = std::clamp(srcLen, 1, picture);
        srcStart = std::clamp(srcStart, 0, picture - srcLen);
    };
    int sx, sw, tx, tw, sy, sh, ty, th;
    axis(pw, m_showWidth, iw, x(), sx, sw, tx, tw);
    axis(ph, m_showHeight, ih, y(), sy, sh, ty, th);
    m_sourceRect = QRect(sx, sy, sw, sh);
    m_targetRect = QRect(tx, ty, tw, th);
}

void LiveImageView::paint(QPainter *painter)
{
    layout();
    if (m_targetRect.isEmpty() || m_sourceRect.isEmpty())
        return;
    painter->drawImage(m_targetRect, m_picture, m_sourceRect);
}

QRect LiveImageView::selectRect(int x1, int x2, int y1, int y2)
{
    // Item coordinates become picture pixels: the item's position is added, the target offset
    // subtracted and the result divided by zoom/100. For example, at zoom 50 with target left 75
    // and x() 0, x 175 maps to column 200.
    layout();
    auto conv = [this](double v) {
        int i = std::max(0, int(v));
        if (m_zoom != 100)
            i = i * 100 / m_zoom;
        return i;
    };
    const int left = conv(x() + std::min(x1, x2) - m_targetRect.left());
    const int right = conv(x() + std::max(x1, x2) - m_targetRect.left());
    const int top = conv(y() + std::min(y1, y2) - m_targetRect.top());
    const int bottom = conv(y() + std::max(y1, y2) - m_targetRect.top());
    // Clipped to the picture: auto focus measures inside what it selects.
    const QRect picture(0, 0, m_picture.width(), m_picture.height());
    m_selected = QRect(QPoint(left, top), QPoint(right, bottom)).intersected(picture);
    return m_selected;
}

bool LiveImageView::debugCutImage(QRect rect)
{
    // Returns false when the clipped rectangle is empty or the save fails.
    const QRect part = rect.intersected(m_picture.rect());
    if (part.isEmpty())
        return false;
    const QString file = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/nivo_cut.jpg";
    return m_picture.copy(part).save(file);
}
