/*
 * A band keeps its rectangle in both view and image coordinates, and each setter derives the other
 * one through the zoom. It also keeps a measurement taken from the lane's image. calcAnalysisData
 * integrates the band region through integrateBand and stores the gray amount and the peak row.
 * The peak's view row then follows from that row and the zoom. Changing the black-band flag,
 * background subtraction or background value passes the change to the analyzer base and measures
 * again.
 */
#include "WzBand.h"

#include "WzAnalysisMath.h"
#include "WzBandIntegral.h"
#include "WzLane.h"
#include "WzLogAnalysisModel.h"
#include "WzRasterRows.h"

#include <QtGlobal>

WzBand::WzBand(WzLane *lane, int zoom) : WzImageAnalyzer(lane), m_lane(lane), m_zoom(zoom) {}

WzBand::~WzBand()
{
    // m_lane is null once the lane has detached the band, so a band the lane already let go is not
    // taken out a second time.
    if (m_lane)
        m_lane->takeBand(this);
}

WzBandContainer<WzBand> *WzBand::container() const { return m_lane; }

void WzBand::setDisplayRect(const QRect &rect)
{
    m_displayRect = rect;
    m_imageRect = WzAnalysisMath::imageRectFromView(rect, m_zoom);
    emit update(m_displayRect);
}

void WzBand::setImageRect(const QRect &rect)
{
    m_imageRect = rect;
    m_displayRect = WzAnalysisMath::viewRectFromImage(rect, m_zoom);
    emit update(m_displayRect);
}

void WzBand::setSides(int viewLeft, int viewRight, int imageLeft, int imageRight)
{
    // The repaint covers both the old and the new extent, so the strip the band just left is
    // redrawn too.
    const QRect old = m_displayRect;
    m_displayRect.setLeft(viewLeft);
    m_displayRect.setRight(viewRight);
    m_imageRect.setLeft(imageLeft);
    m_imageRect.setRight(imageRight);
    emit update(old | m_displayRect);
}

void WzBand::setZoom(int zoom)
{
    // Only the derived view values change here; no update signal is emitted.
    m_zoom = zoom;
    m_displayRect = WzAnalysisMath::viewRectFromImage(m_imageRect, zoom);
    updatePeakY();
}

void WzBand::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit update(m_displayRect.adjusted(0, 0, 1, 1));
    emit activeChanged(this, active);
}

// A missing peak stays −1 at every zoom instead of being scaled.
void WzBand::updatePeakY() { m_peakY = m_peakRow < 0 ? -1 : WzAnalysisMath::viewFromImage(m_peakRow, m_zoom); }

void WzBand::calcAnalysisData()
{
    // On any status but Ok the previous gray amount and peak row are kept unchanged.
    const WzRasterRows raster(m_imageBuffer);
    switch (raster.status()) {
    case WzRasterRows::Status::NoBuffer:
        qCWarning(wzLogAnalysisModel, "Band.calcAnalysisData, imageBuffer == nullptr");
        return;
    case WzRasterRows::Status::UnsupportedDepth:
        qCWarning(wzLogAnalysisModel, "Band.calcAnalysisData, bitDepth != 8/16 ");
        return;
    case WzRasterRows::Status::NoRaster:
        qCWarning(wzLogAnalysisModel, "Band.calcAnalysisData, the image holds no raster");
        return;
    case WzRasterRows::Status::Ok:
        break;
    }
    const WzBandIntegral integral =
        integrateBand(raster, m_imageRect, m_blackBand, m_subtractBackground, m_backgroundValue);
    m_grayAmount = integral.grayAmount;
    m_peakRow = integral.peakRow;
    updatePeakY();
}

void WzBand::setGrayPercent(double value, const QString &text)
{
    m_grayPercent = value;
    m_grayPercentStr = text;
}

void WzBand::setContent(double value, const QString &text)
{
    m_content = value;
    m_contentStr = text;
}

void WzBand::setBlackBand(bool blackBand)
{
    // The base class stores the flag first, so the new measurement already uses it.
    WzImageAnalyzer::setBlackBand(blackBand);
    calcAnalysisData();
}

void WzBand::setSubtractBackground(bool subtract)
{
    WzImageAnalyzer::setSubtractBackground(subtract);
    calcAnalysisData();
}

void WzBand::setBackgroundValue(int value)
{
    WzImageAnalyzer::setBackgroundValue(value);
    calcAnalysisData();
}

