/*
 * Keeps a lane's bands in a list ordered top to bottom, together with the lane's rectangle in view
 * and image coordinates, and passes band signals on as the lane's own. Bands are created only
 * through insertBand, which copies the lane's settings into each band and connects its update,
 * activation and data signals to the lane's slots. Settings and zoom set on the lane go to every
 * band in list order. Changes to the bands or their measurements go through refreshResults, which
 * recomputes the gray shares and emits analysisDataChanged unless the area list defers it.
 */
#include "WzLane.h"

#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisMath.h"
#include "WzAnalysisNumbers.h"
#include "WzAnalysisOrdering.h"
#include "WzBand.h"
#include "WzLogAnalysisModel.h"


WzLane::WzLane(WzAnalysisArea *area, int zoom) : WzImageAnalyzer(area), m_area(area), m_zoom(zoom) {}

WzLane::~WzLane()
{
    // The bands are deleted as QObject children after this body; they must not call back.
    const QList<WzBand *> bands = m_bands;
    m_bands.clear();
    for (WzBand *band : bands)
        band->detachFromLane();
    // This runs only while the area has not detached the lane; the area then drops the lane from
    // its list.
    if (m_area)
        m_area->takeLane(this);
}

WzLaneContainer<WzLane> *WzLane::container() const { return m_area; }

WzAnalysisAreaList *WzLane::areaList() const { return m_area ? m_area->areaList() : nullptr; }

WzBand *WzLane::addBand(const QRect &displayRect) { return insertBand(displayRect, nullptr); }

WzBand *WzLane::addDetectedBand(const QRect &imageRect)
{
    return insertBand(WzAnalysisMath::viewRectFromImage(imageRect, m_zoom), &imageRect);
}

WzBand *WzLane::insertBand(QRect displayRect, const QRect *exactImageRect)
{
    // The normalized copy serves only to tell afterwards whether placement changed the rectangle.
    const QRect wanted = displayRect.normalized();
    const int index = WzAnalysisOrdering::placeInList(m_bands, displayRect, WzAnalysisOrdering::Axis::Vertical);
    // A negative index means the rectangle found no free place among the existing bands.
    if (index < 0) {
        qCInfo(wzLogAnalysisModel, "Lane.addBand, no room between the neighbouring bands");
        return nullptr;
    }
    auto *band = new WzBand(this, m_zoom);
    // Settings and connections come before setActive, so the activation reaches bandActiveChanged
    // and the lane's other bands are deactivated.
    copySettingsTo(band);
    band->setAction(m_action);
    connect(band, &WzBand::update, this, &WzLane::bandUpdate);
    connect(band, &WzBand::activeChanged, this, &WzLane::bandActiveChanged);
    connect(band, &WzBand::analysisDataChanged, this, &WzLane::bandAnalysisDataChanged);
    // The detected image rectangle is kept as is only when displayRect still equals its normalized
    // form after placement; otherwise the image rectangle is derived from the view rectangle.
    if (exactImageRect && displayRect == wanted)
        band->setImageRect(*exactImageRect);
    else
        band->setDisplayRect(displayRect);
    m_bands.insert(index, band);
    band->setActive(true);
    return band;
}

void WzLane::takeBand(WzBand *band)
{
    const int index = m_bands.indexOf(band);
    if (index < 0)
        return;
    m_bands.removeAt(index);
    // Repaints the space the band covered, then recomputes the shares without it.
    emit update(band->displayRect());
    refreshResults();
}

void WzLane::removeAllBands()
{
    if (m_bands.isEmpty())
        return;
    const QList<WzBand *> bands = m_bands;
    m_bands.clear();
    for (WzBand *band : bands) {
        // Each band is detached before deletion so its destructor does not call takeBand; the
        // shares are refreshed once after the loop, not once per band.
        band->detachFromLane();
        emit update(band->displayRect());
        delete band;
    }
    refreshResults();
}

void WzLane::setDisplayRect(const QRect &rect)
{
    m_displayRect = rect;
    m_imageRect = WzAnalysisMath::imageRectFromView(rect, m_zoom);
    emit update(rect);
}

void WzLane::setImageRect(const QRect &rect)
{
    m_imageRect = rect;
    m_displayRect = WzAnalysisMath::viewRectFromImage(rect, m_zoom);
    emit update(m_displayRect);
}

void WzLane::setTopBottom(int viewTop, int viewBottom, int imageTop, int imageBottom)
{
    const QRect old = m_displayRect;
    m_displayRect.setTop(viewTop);
    m_displayRect.setBottom(viewBottom);
    m_imageRect.setTop(imageTop);
    m_imageRect.setBottom(imageBottom);
    // The union repaints both extents: a lane going from rows 10–50 to 20–40 repaints 10–50.
    emit update(old | m_displayRect);
}

void WzLane::setZoom(int zoom)
{
    m_zoom = zoom;
    // The image rectangle is the fixed reference; only the view rectangle is rebuilt for the new
    // zoom.
    m_displayRect = WzAnalysisMath::viewRectFromImage(m_imageRect, zoom);
    for (WzBand *band : qAsConst(m_bands))
        band->setZoom(zoom);
}

void WzLane::setAction(int action)
{
    m_action = action;
    for (WzBand *band : qAsConst(m_bands))
        band->setAction(action);
}

void WzLane::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    // Deactivation reaches every band; activation leaves the bands as they are.
    if (!active) {
        for (WzBand *band : qAsConst(m_bands))
            band->setActive(false);
    }
    // One pixel more to the right and bottom covers the outline drawn one past right() and
    // bottom().
    emit update(m_displayRect.adjusted(0, 0, 1, 1));
    emit activeChanged(this, active);
}

void WzLane::calcGrayPercent()
{
    if (m_bands.isEmpty())
        return;
    quint64 sum = 0;
    for (const WzBand *band : qAsConst(m_bands))
        sum += band->grayAmount();
    if (sum == 0) {
        // No share is defined: show empty cells rather than "nan".
        qCWarning(wzLogAnalysisModel, "Lane.calcGrayPercent, the bands of the lane hold no gray");
        for (WzBand *band : qAsConst(m_bands))
            band->setGrayPercent(0.0, QString());
        return;
    }
    double total = 0.0;
    for (WzBand *band : qAsConst(m_bands)) {
        // Each value is read back from its three-decimal text, so the stored number matches the
        // text shown.
        const QString text = WzAnalysisNumbers::fixed3(double(band->grayAmount()) / double(sum));
        const double value = text.toDouble();
        band->setGrayPercent(value, text);
        total += value;
    }
    // Rounding can leave the total short, and the last band takes the remainder: three equal bands
    // give 0.333 each, total 0.999, and the last becomes 1 − 0.666 = 0.334. A total of 1 or more
    // is not adjusted.
    if (total < 1.0) {
        WzBand *last = m_bands.last();
        const double value = 1.0 - (total - last->grayPercent());
        last->setGrayPercent(value, WzAnalysisNumbers::fixed3(value));
    }
}


int WzLane::indexOf(const WzBand *band) const { return m_bands.indexOf(const_cast<WzBand *>(band)); }

WzBand *WzLane::next(const WzBand *band) const
{
    const int i = indexOf(band);
    // A band not in the list (index −1) and the last band both give null.
    return (i >= 0 && i + 1 < m_bands.size()) ? m_bands.at(i + 1) : nullptr;
}

WzBand *WzLane::previous(const WzBand *band) const
{
    const int i = indexOf(band);
    return i > 0 ? m_bands.at(i - 1) : nullptr;
}

void WzLane::setScale(const double &scale)
{
    WzImageAnalyzer::setScale(scale);
    for (WzBand *band : qAsConst(m_bands))
        band->setScale(scale);
}

void WzLane::setImageBuffer(ImageBuffer *buffer)
{
    WzImageAnalyzer::setImageBuffer(buffer);
    for (WzBand *band : qAsConst(m_bands))
        band->setImageBuffer(buffer);
}

// The polarity and background setters change every band's amount, so the shares follow.
void WzLane::setBlackBand(bool blackBand)
{
    WzImageAnalyzer::setBlackBand(blackBand);
    for (WzBand *band : qAsConst(m_bands))
        band->setBlackBand(blackBand);
    calcGrayPercent();
}

void WzLane::setSubtractBackground(bool subtract)
{
    WzImageAnalyzer::setSubtractBackground(subtract);
    for (WzBand *band : qAsConst(m_bands))
        band->setSubtractBackground(subtract);
    calcGrayPercent();
}

void WzLane::setBackgroundValue(int value)
{
    WzImageAnalyzer::setBackgroundValue(value);
    for (WzBand *band : qAsConst(m_bands))
        band->setBackgroundValue(value);
    calcGrayPercent();
}

void WzLane::bandActiveChanged(const WzBand *sender, bool active)
{
    // A band turning inactive needs nothing here; one turning active makes the lane active and
    // becomes the lane's only active band.
    if (!active)
        return;
    setActive(true);
    for (WzBand *band : qAsConst(m_bands)) {
        if (band != sender)
            band->setActive(false);
    }
}

void WzLane::bandUpdate(QRect rect) { emit update(rect); }

void WzLane::bandAnalysisDataChanged() { refreshResults(); }

void WzLane::refreshResults()
{
    if (WzAnalysisAreaList *list = areaList()) {
        // When the area list takes the refresh over it returns true and nothing is computed here.
        if (list->deferLaneRefresh(this))
            return;
    }
    flushResults();
}

void WzLane::flushResults()
{
    calcGrayPercent();
    emit analysisDataChanged();
}

void WzLane::updateBandsLeft()
{
    // Each band takes the lane's left edge in both coordinate systems and keeps its own right
    // edge.
    for (WzBand *band : qAsConst(m_bands))
        band->setSides(m_displayRect.left(), band->displayRect().right(), m_imageRect.left(), band->imageRect().right());
}

void WzLane::updateBandsRight()
{
    for (WzBand *band : qAsConst(m_bands))
        band->setSides(band->displayRect().left(), m_displayRect.right(), band->imageRect().left(), m_imageRect.right());
}

void WzLane::updateBandsLeftRight()
{
    // Each band spans the lane's full width.
    for (WzBand *band : qAsConst(m_bands))
        band->setSides(m_displayRect.left(), m_displayRect.right(), m_imageRect.left(), m_imageRect.right());
}
