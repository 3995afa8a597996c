// The analysis view's picture for saving at full resolution and the data of its charts.
#include "WzImageView.h"
#include "WzLogAnalysisView.h"

#include "WzAnalysisAreaList.h"
#include "WzAnalysisCharts.h"
#include "WzAnalysisPainter.h"
#include "WzColorBar.h"
#include "WzPaintedItem.h"

#include <QDebug>
#include <QPainter>

QImage WzImageView::renderFullResolution()
{
    if (m_picture.isNull() || m_zoom <= 0)
        return QImage();
    if (m_rgbPicture.isNull())
        m_rgbPicture = m_picture.convertToFormat(QImage::Format_RGB32);
    QImage out = m_rgbPicture.copy();
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The overlays keep view coordinates at the current zoom: scaled back to image pixels.
    p.save();
    p.scale(100.0 / m_zoom, 100.0 / m_zoom);
    const QPoint origin(0, 0);
    WzAnalysisPainter::paint(&p, m_model, origin);
    for (WzPaintedItem *item : annotations()) {
        item->setItemPos(origin);
        item->paint(&p);
    }
    p.restore();
    if (m_showColorBar)
        WzColorBar::draw(p, out.width(), out.height(), int(out.height() * 0.5), m_appliedTable, m_grayLow, m_grayHigh);
    p.end();
    // The next paint places the annotations for the screen again.
    update();
    return out;
}

bool WzImageView::saveAnnotatedImage(const QString &fileName)
{
    const QImage image = renderFullResolution();
    if (image.isNull()) {
        qCWarning(wzLogAnalysisView) << "saveAnnotatedImage, no picture to save";
        return false;
    }
    if (!image.save(fileName)) {
        qCWarning(wzLogAnalysisView) << "saveAnnotatedImage, cannot write" << fileName;
        return false;
    }
    return true;
}

QVariantMap WzImageView::laneProfile(int laneIndex) const
{
    return WzAnalysisCharts::laneProfile(m_model, laneIndex, m_buffer, m_blackBand);
}

QVariantMap WzImageView::standardCurve() const
{
    return WzAnalysisCharts::standardCurve(m_model, m_quantifier);
}
