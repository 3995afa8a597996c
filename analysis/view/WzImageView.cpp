// Stand-in until the analysis view lands.
#include "WzImageView.h"

#include "WzViewRegistry.h"

#include <QPainter>

#include <cstring>

WzImageView::WzImageView(QQuickItem *parent) : QQuickPaintedItem(parent) { WzViewRegistry<WzImageView>::enroll(this); }

WzImageView::~WzImageView() { WzViewRegistry<WzImageView>::withdraw(this); }

void WzImageView::setAnalysisImage(const uchar *gray, int width, int height, ImageBuffer *)
{
    if (!gray) {
        m_image = QImage(800, 600, QImage::Format_Grayscale8);
        m_image.fill(QColor(127, 127, 127));
    } else {
        m_image = QImage(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y)
            std::memcpy(m_image.scanLine(y), gray + size_t(y) * size_t(width), size_t(width));
    }
    update();
}

void WzImageView::paint(QPainter *painter)
{
    if (!m_image.isNull())
        painter->drawImage(boundingRect(), m_image);
}
