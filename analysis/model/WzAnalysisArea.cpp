/*
 * Keeps one analysis area's lanes in left-to-right order and passes the area's settings, zoom,
 * tool and image down to them. Lanes are made through insertLane. It asks WzAnalysisOrdering for a
 * slot, copies the analyzer settings and tool, and wires the lane's signals to slots here. Those
 * slots forward repaints, selection, data changes and menu requests upward as the area's own
 * signals. The view and image rectangles are kept in step: whichever one is set, the other is
 * derived through WzAnalysisMath at the current zoom. Removal runs back up the same way: a lane's
 * destructor calls takeLane, and the area's destructor calls the list's takeArea.
 */
#include "WzAnalysisArea.h"

#include "WzAnalysisAreaList.h"
#include "WzAnalysisMath.h"
#include "WzAnalysisOrdering.h"
#include "WzEnhancedDetection.h"
#include "WzGelDetection.h"
#include "WzLane.h"
#include "WzLogAnalysisModel.h"


// The list pointer is a back link: it supplies the detection settings and update scopes, and it is
// told when the area is destroyed.
WzAnalysisArea::WzAnalysisArea(WzAnalysisAreaList *list, int zoom) : m_list(list), m_zoom(zoom) {}

WzAnalysisArea::~WzAnalysisArea()
{
    // The lanes are deleted as QObject children after this body; they must not call back.
    const QList<WzLane *> lanes = m_lanes;
    // The list and the current lane are cleared before the lanes are detached. A lane that reaches
    // takeLane during its teardown then finds no entry and returns at once, so no signal leaves a
    // half-destroyed area.
    m_lanes.clear();
    m_currentLane = nullptr;
    for (WzLane *lane : lanes)
        lane->detachFromArea();
    // Skipped when clearAreas has already detached the area; otherwise the list drops it, repaints
    // its old rectangle and reports a change of results.
    if (m_list)
        m_list->takeArea(this);
}

WzLane *WzAnalysisArea::addLane(const QRect &displayRect) { return insertLane(displayRect, nullptr); }

WzLane *WzAnalysisArea::addDetectedLane(const QRect &imageRect)
{
    // The view rectangle is derived at this area's zoom for placement, while the image rectangle
    // itself is handed on so it can be stored without a round trip through view coordinates.
    return insertLane(WzAnalysisMath::viewRectFromImage(imageRect, m_zoom), &imageRect);
}

WzLane *WzAnalysisArea::insertLane(QRect displayRect, const QRect *exactImageRect)
{
    // Taken before placement: placeInList receives displayRect and may narrow it into a gap, so
    // comparing afterwards with this normalised copy tells whether the rectangle came back as
    // drawn.
    const QRect wanted = displayRect.normalized();
    const int index = WzAnalysisOrdering::placeInList(m_lanes, displayRect, WzAnalysisOrdering::Axis::Horizontal);
    // A negative index means no gap between the neighbouring lanes can take the rectangle; nothing
    // is created and the caller gets null.
    if (index < 0) {
        qCInfo(wzLogAnalysisModel, "Area.addLane, no room between the neighbouring lanes");
        return nullptr;
    }
    auto *lane = new WzLane(this, m_zoom);
    // The new lane starts with the area's analyzer settings and current tool, so it measures like
    // its siblings.
    copySettingsTo(lane);
    lane->setAction(m_action);
    connect(lane, &WzLane::update, this, &WzAnalysisArea::laneUpdate);
    connect(lane, &WzLane::activeChanged, this, &WzAnalysisArea::laneActiveChanged);
    connect(lane, &WzLane::analysisDataChanged, this, &WzAnalysisArea::laneAnalysisDataChanged);
    connect(lane, &WzLane::popupLaneMenu, this, &WzAnalysisArea::popupLaneMenu);
    connect(lane, &WzLane::autoBands, this, &WzAnalysisArea::laneAutoBands);
    // The exact image rectangle is used only when placement left the rectangle equal to its
    // normalised form. A narrowed rectangle, or one drawn right to left, is set in view
    // coordinates and the image rectangle is derived from it.
    if (exactImageRect && displayRect == wanted)
        lane->setImageRect(*exactImageRect);
    else
        lane->setDisplayRect(displayRect);
    // The new lane becomes current; laneAutoBands and the list's activeLaneAutoBands act on the
    // current lane.
    m_currentLane = lane;
    m_lanes.insert(index, lane);
    return lane;
}

void WzAnalysisArea::takeLane(WzLane *lane)
{
    const int index = m_lanes.indexOf(lane);
    if (index < 0)
        return;
    m_lanes.removeAt(index);
    if (m_currentLane == lane)
        m_currentLane = nullptr;
    // Grown by 2 pixels on each side so pixels just outside the lane's rectangle are repainted
    // too.
    emit update(lane->displayRect().adjusted(-2, -2, 2, 2));
    // A lane less is a change of the results whichever way it went.
    emit analysisDataChanged();
}

void WzAnalysisArea::setCurrentLane(WzLane *lane)
{
    // A lane that is not listed in this area is stored as null, so currentLane holds either null
    // or one of this area's lanes.
    m_currentLane = (lane && m_lanes.contains(lane)) ? lane : nullptr;
}

void WzAnalysisArea::setDisplayRect(const QRect &rect)
{
    m_displayRect = rect;
    // The image rectangle follows the rectangle as passed, normalised or not; readers that need
    // ordered edges normalise it themselves.
    m_imageRect = WzAnalysisMath::imageRectFromView(rect, m_zoom);
}

void WzAnalysisArea::setImageRect(const QRect &rect)
{
    m_imageRect = rect;
    m_displayRect = WzAnalysisMath::viewRectFromImage(rect, m_zoom);
}

void WzAnalysisArea::lanesFollowHeight()
{
    // Both rectangles are normalised so an area drawn upward still gives each lane a top above its
    // bottom.
    const QRect view = m_displayRect.normalized();
    const QRect image = m_imageRect.normalized();
    for (WzLane *lane : qAsConst(m_lanes))
        lane->setTopBottom(view.top(), view.bottom(), image.top(), image.bottom());
}

void WzAnalysisArea::setZoom(int zoom)
{
    m_zoom = zoom;
    // The image rectangle stays fixed and only the view one is recomputed, so repeated zoom
    // changes do not shift the image position through rounding.
    m_displayRect = WzAnalysisMath::viewRectFromImage(m_imageRect, zoom);
    for (WzLane *lane : qAsConst(m_lanes))
        lane->setZoom(zoom);
}

void WzAnalysisArea::setAction(int action)
{
    m_action = action;
    for (WzLane *lane : qAsConst(m_lanes))
        lane->setAction(action);
}

void WzAnalysisArea::setActive(bool active)
{
    // Switching the selected lane clears the area's mark while a lane stays selected, so
    // deselecting always reaches the lanes, whatever the mark says.
    if (!active) {
        for (WzLane *lane : qAsConst(m_lanes))
            lane->setActive(false);
    }
    if (m_active == active)
        return;
    m_active = active;
    emit update(m_displayRect.adjusted(0, 0, 1, 1));
}

void WzAnalysisArea::beginManualLanes(int count, int percent, const QPoint &p)
{
    m_manualLanes = true;
    // At least one lane is made even for a count of 0 or less. Every lane starts as the single
    // point p and gets its width when layoutManualLanes runs during the drag.
    m_laneCount = qMax(1, count);
    m_lanePercent = percent;
    for (int i = 0; i < m_laneCount; ++i)
        addLane(QRect(p, p));
}

void WzAnalysisArea::layoutManualLanes()
{
    // An area drawn up or to the left is laid out over its normalised rectangle.
    const QRect area = m_displayRect.normalized();
    // 4 pixels stay free on each side. Example: width 108, 5 lanes at 90 percent. Then d is 100
    // and e is 4.9 pitches. Each lane is f = 100 × 90 / 490 ≈ 18.37 wide and the pitch is 100 /
    // 4.9 ≈ 20.41. With left at 0 the lanes span 4–22, 24–42, 44–63 and so on up to 85–103, ending
    // 4 before the right edge at 107.
    const double d = qMax(0, area.width() - 8);
    double e = 1.0;
    double f = d;
    // With one lane, e is 1 and f is d, so that lane fills the width between the margins.
    // Otherwise the percent is each lane's share of its pitch, and the rest of the pitch is the
    // gap to the next lane.
    if (m_laneCount != 1) {
        e = (m_laneCount - 1) + m_lanePercent / 100.0;
        f = d * m_lanePercent / (e * 100.0);
    }
    const double pitch = d / e;
    const double left = area.left();
    // Runs over the lanes actually listed; qMax keeps a lane's right edge from falling left of its
    // left edge when d is 0.
    for (int i = 0; i < m_lanes.size(); ++i) {
        const int l = int(left + pitch * i) + 4;
        const int r = int(left + pitch * i + f) + 4;
        m_lanes.at(i)->setDisplayRect(QRect(QPoint(l, area.top()), QPoint(qMax(l, r), area.bottom())));
    }
}


// The const_cast only matches QList::indexOf's element type; the list is not changed.
int WzAnalysisArea::indexOf(const WzLane *lane) const { return m_lanes.indexOf(const_cast<WzLane *>(lane)); }

WzLane *WzAnalysisArea::next(const WzLane *lane) const
{
    const int i = indexOf(lane);
    // A lane that is not listed gives index -1, so both next and previous return null for it, as
    // they do at the ends.
    return (i >= 0 && i + 1 < m_lanes.size()) ? m_lanes.at(i + 1) : nullptr;
}

WzLane *WzAnalysisArea::previous(const WzLane *lane) const
{
    const int i = indexOf(lane);
    return i > 0 ? m_lanes.at(i - 1) : nullptr;
}

void WzAnalysisArea::setScale(const double &scale)
{
    // The base analyzer stores the value and every lane gets the same one; the other setters below
    // follow the same pattern.
    WzImageAnalyzer::setScale(scale);
    for (WzLane *lane : qAsConst(m_lanes))
        lane->setScale(scale);
}

void WzAnalysisArea::setImageBuffer(ImageBuffer *buffer)
{
    WzImageAnalyzer::setImageBuffer(buffer);
    for (WzLane *lane : qAsConst(m_lanes))
        lane->setImageBuffer(buffer);
}

void WzAnalysisArea::setBlackBand(bool blackBand)
{
    WzImageAnalyzer::setBlackBand(blackBand);
    for (WzLane *lane : qAsConst(m_lanes))
        lane->setBlackBand(blackBand);
}

void WzAnalysisArea::setSubtractBackground(bool subtract)
{
    WzImageAnalyzer::setSubtractBackground(subtract);
    for (WzLane *lane : qAsConst(m_lanes))
        lane->setSubtractBackground(subtract);
}

void WzAnalysisArea::setBackgroundValue(int value)
{
    WzImageAnalyzer::setBackgroundValue(value);
    for (WzLane *lane : qAsConst(m_lanes))
        lane->setBackgroundValue(value);
}

void WzAnalysisArea::laneActiveChanged(const WzLane *sender, bool active)
{
    // A lane becoming active makes the area active, announced only on the change, and deselects
    // every other lane so only the sender stays selected. A lane going inactive clears the area's
    // mark.
    if (active) {
        if (!m_active) {
            m_active = true;
            emit activeChanged(this, true);
        }
        for (WzLane *lane : qAsConst(m_lanes)) {
            if (lane != sender)
                lane->setActive(false);
        }
    } else if (m_active) {
        m_active = false;
        emit activeChanged(this, false);
    }
    // Repaints the area whichever way the state went, one extra pixel to the right and below.
    emit update(m_displayRect.adjusted(0, 0, 1, 1));
}

// Lane repaint requests and data changes pass through unchanged as the area's own signals.
void WzAnalysisArea::laneUpdate(QRect rect) { emit update(rect); }

void WzAnalysisArea::laneAnalysisDataChanged() { emit analysisDataChanged(); }

void WzAnalysisArea::laneAutoBands()
{
    WzLane *lane = m_currentLane;
    if (!lane)
        return;
    // The scope holds back the lane's percentage refresh and the list's data signal until
    // detection and calcGrayPercent are done; without a list the scope does nothing.
    WzAnalysisAreaList::UpdateScope scope(m_list);
    lane->removeAllBands();
    // The enhanced method runs only when the area belongs to a list set to it. Otherwise classic
    // detection runs with default parameters and receives the inverse of the black-band flag.
    if (m_list && m_list->detectionMethod() == WzDetectionMethod::Enhanced)
        WzEnhancedDetection::detectBands(lane, m_imageBuffer, m_blackBand, m_list->enhancedParameters());
    else
        WzGelDetection::detectBands(WzGelDetection::BandParameters(), m_imageBuffer, lane, !m_blackBand);
    lane->calcGrayPercent();
    emit update(lane->displayRect());
    emit analysisDataChanged();
}
