/*
 * Root of the analysis model. It creates and deletes areas, passes tool, zoom and analyzer
 * settings down to them, hands pointer and key events to WzAnalysisInteraction, and runs lane
 * detection. Change announcements are coalesced by a depth counter. UpdateScope raises it, lanes
 * inside a scope register through deferLaneRefresh instead of refreshing, and
 * areaAnalysisDataChanged only marks data pending. When the outermost scope ends, endUpdate
 * flushes the held lanes while the depth is still 1, then emits analysisDataChanged at most once.
 */
#include "WzAnalysisAreaList.h"

#include "WzAnalysisArea.h"
#include "WzBand.h"
#include "WzAnalysisInteraction.h"
#include "WzGelDetection.h"
#include "WzLane.h"


// The QPointer in m_list means a list destroyed while the scope is open is skipped on exit instead
// of being called through a dangling pointer.
WzAnalysisAreaList::UpdateScope::UpdateScope(WzAnalysisAreaList *list) : m_list(list)
{
    if (m_list)
        m_list->beginUpdate();
}

WzAnalysisAreaList::UpdateScope::~UpdateScope()
{
    if (m_list)
        m_list->endUpdate();
}

WzAnalysisAreaList::WzAnalysisAreaList(QObject *parent)
    : WzImageAnalyzer(parent), m_interaction(new WzAnalysisInteraction(this))
{
}

// Each event goes to the interaction object, whose reply says whether the event was taken and
// which cursor to show.
WzAnalysisReply WzAnalysisAreaList::hoverMoveEvent(const WzAnalysisEvent &e) { return m_interaction->hoverMove(e); }
WzAnalysisReply WzAnalysisAreaList::mousePressEvent(const WzAnalysisEvent &e) { return m_interaction->mousePress(e); }
WzAnalysisReply WzAnalysisAreaList::mouseMoveEvent(const WzAnalysisEvent &e) { return m_interaction->mouseMove(e); }
WzAnalysisReply WzAnalysisAreaList::mouseReleaseEvent(const WzAnalysisEvent &e) { return m_interaction->mouseRelease(e); }
WzAnalysisReply WzAnalysisAreaList::keyPressEvent(const WzAnalysisEvent &e) { return m_interaction->keyPress(e); }
WzAnalysisReply WzAnalysisAreaList::keyReleaseEvent(const WzAnalysisEvent &e) { return m_interaction->keyRelease(e); }
bool WzAnalysisAreaList::isDragging() const { return m_interaction->isDragging(); }
void WzAnalysisAreaList::resetInteraction() { m_interaction->reset(); }

void WzAnalysisAreaList::remeasure()
{
    // Every band is measured again before its lane is told, and inside the scope the lanes'
    // refreshes and the list's signal are held until the scope closes.
    UpdateScope scope(this);
    for (WzAnalysisArea *area : qAsConst(m_areas)) {
        for (WzLane *lane : area->lanes()) {
            for (WzBand *band : lane->bands())
                band->calcAnalysisData();
            lane->bandAnalysisDataChanged();
        }
    }
}

WzAnalysisAreaList::~WzAnalysisAreaList()
{
    // Nothing is announced while the model goes away.
    m_updateDepth = 1;
    // The depth stays at 1 with no matching endUpdate, so the change reported by clearAreas only
    // sets the pending mark and never becomes a signal.
    clearAreas();
}

void WzAnalysisAreaList::beginUpdate() { ++m_updateDepth; }

void WzAnalysisAreaList::endUpdate()
{
    // Flushing happens before the decrement so each flushResults call still sees an open scope.
    if (m_updateDepth == 1) {
        // Still inside the scope: the lanes' own announcements only mark the data as changed.
        while (!m_deferredLanes.isEmpty()) {
            // Drained in arrival order; a lane deleted after being queued leaves a null QPointer
            // and is skipped.
            const QPointer<WzLane> lane = m_deferredLanes.takeFirst();
            if (lane)
                lane->flushResults();
        }
    }
    // Only the outermost endUpdate can emit. Example: two nested scopes take the depth 1, 2, 1, 0,
    // and one analysisDataChanged goes out, and only if something marked data pending.
    if (--m_updateDepth == 0 && m_dataPending) {
        m_dataPending = false;
        emit analysisDataChanged();
    }
}

bool WzAnalysisAreaList::deferLaneRefresh(WzLane *lane)
{
    // Outside any scope the lane refreshes at once. Inside one it is queued at most once, however
    // many of its bands change.
    if (m_updateDepth == 0)
        return false;
    for (const QPointer<WzLane> &held : qAsConst(m_deferredLanes)) {
        if (held == lane)
            return true;
    }
    m_deferredLanes.append(lane);
    return true;
}

WzAnalysisArea *WzAnalysisAreaList::addArea(const QRect &displayRect)
{
    // The new area's index is the list size before the append, which is the slot it is about to
    // fill.
    m_creatingAreaIndex = m_areas.size();
    // The zoom is stored as a double but areas take an int.
    auto *area = new WzAnalysisArea(this, int(m_zoom));
    copySettingsTo(area);
    area->setAction(m_action);
    m_areas.append(area);
    area->setDisplayRect(displayRect);
    connect(area, &WzAnalysisArea::update, this, &WzAnalysisAreaList::areaUpdate);
    connect(area, &WzAnalysisArea::analysisDataChanged, this, &WzAnalysisAreaList::areaAnalysisDataChanged);
    connect(area, &WzAnalysisArea::popupLaneMenu, this, &WzAnalysisAreaList::popupLaneMenu);
    return area;
}

void WzAnalysisAreaList::clearAreas()
{
    if (m_areas.isEmpty())
        return;
    // The list is emptied and each area detached before deletion, so each destructor's takeArea
    // call is skipped and the loop never walks a list that is changing.
    const QList<WzAnalysisArea *> areas = m_areas;
    m_areas.clear();
    m_creatingAreaIndex = -1;
    for (WzAnalysisArea *area : areas) {
        area->detachFromList();
        delete area;
    }
    // The results of the removed areas are gone with them.
    areaAnalysisDataChanged();
}

void WzAnalysisAreaList::takeArea(WzAnalysisArea *area)
{
    const int index = m_areas.indexOf(area);
    if (index < 0)
        return;
    m_areas.removeAt(index);
    // The creating index is dropped when it now points past the end. Example: with two areas and
    // index 1, removing either area leaves size 1, so the index becomes -1.
    if (m_creatingAreaIndex >= m_areas.size())
        m_creatingAreaIndex = -1;
    // Normalised because the area may have been drawn upward, then grown by 2 pixels so pixels
    // just outside it are repainted.
    emit update(area->displayRect().normalized().adjusted(-2, -2, 2, 2));
    areaAnalysisDataChanged();
}

void WzAnalysisAreaList::setAction(WzEnum::AnalysisAction action)
{
    // An unchanged tool returns before walking the areas. No actionChanged is emitted here;
    // releaseCreatingArea emits it itself.
    if (m_action == action)
        return;
    m_action = action;
    for (WzAnalysisArea *area : qAsConst(m_areas))
        area->setAction(action);
}

void WzAnalysisAreaList::setZoom(int zoom)
{
    m_zoom = zoom;
    for (WzAnalysisArea *area : qAsConst(m_areas))
        area->setZoom(zoom);
}

void WzAnalysisAreaList::setAreasActive(bool active)
{
    m_areasActive = active;
    // Only switching off reaches the areas, and through WzAnalysisArea::setActive every lane in
    // them; switching on just records the flag.
    if (!active) {
        for (WzAnalysisArea *area : qAsConst(m_areas))
            area->setActive(false);
    }
}

void WzAnalysisAreaList::activeLaneAutoBands()
{
    // An index of -1, set by clearAreas or takeArea, or one out of range does nothing.
    if (m_creatingAreaIndex >= 0 && m_creatingAreaIndex < m_areas.size())
        m_areas.at(m_creatingAreaIndex)->laneAutoBands();
}

int WzAnalysisAreaList::detectLanesInArea(WzAnalysisArea *area)
{
    // An area that is not in this list gives 0 without running detection.
    if (!area || !m_areas.contains(area))
        return 0;
    UpdateScope scope(this);
    // Setting the view rectangle to itself derives the image rectangle again at the current zoom
    // before detection reads it.
    area->setDisplayRect(area->displayRect());
    // Classic detection runs with default lane parameters and the inverse of the black-band flag,
    // as laneAutoBands does for bands.
    const int found = m_detectionMethod == WzDetectionMethod::Enhanced
        ? WzEnhancedDetection::detectLanes(area, area->imageRect(), m_imageBuffer, m_blackBand, m_enhancedParameters)
        : WzGelDetection::detectLanes(WzGelDetection::LaneParameters(), area, area->imageRect(), m_imageBuffer,
                                      !m_blackBand);
    areaAnalysisDataChanged();
    return found;
}

QVariantMap WzAnalysisAreaList::detectionRecord() const
{
    if (m_detectionMethod == WzDetectionMethod::Enhanced)
        return m_enhancedParameters.toVariantMap();
    // Both places in this code that run classic detection use default-constructed parameters, so
    // the record reports those defaults.
    const WzGelDetection::LaneParameters lanes;
    const WzGelDetection::BandParameters bands;
    return {{QStringLiteral("method"), WzDetectionMethod::name(WzDetectionMethod::Classic)},
            {QStringLiteral("minLaneWidth"), lanes.minLaneWidth},
            {QStringLiteral("minBandExtent"), bands.minBandExtent},
            {QStringLiteral("derivativeScale"), bands.derivativeScale}};
}

void WzAnalysisAreaList::deleteActiveBands()
{
    UpdateScope scope(this);
    for (WzAnalysisArea *area : qAsConst(m_areas)) {
        // Copies of the lane and band lists are walked, lanes from the last back, so the loops do
        // not depend on the lanes' lists while objects are deleted.
        const QList<WzLane *> lanes = area->lanes();
        for (int i = lanes.size() - 1; i >= 0; --i) {
            WzLane *lane = lanes.at(i);
            if (!lane->isActive())
                continue;
            const QList<WzBand *> bands = lane->bands();
            for (WzBand *band : bands) {
                if (!band->isActive())
                    continue;
                // The rectangle is read before the band is deleted, since the pointer cannot be
                // used afterwards.
                const QRect rect = band->displayRect().adjusted(0, 0, 1, 1);
                delete band;
                emit update(rect);
            }
        }
    }
}

void WzAnalysisAreaList::deleteActiveLanes()
{
    UpdateScope scope(this);
    for (WzAnalysisArea *area : qAsConst(m_areas)) {
        const QList<WzLane *> lanes = area->lanes();
        for (int i = lanes.size() - 1; i >= 0; --i) {
            WzLane *lane = lanes.at(i);
            if (!lane->isActive())
                continue;
            const QRect rect = lane->displayRect();
            // The lane's destructor calls WzAnalysisArea::takeLane, whose data report only marks
            // the data pending inside this scope.
            delete lane;
            emit update(rect);
        }
    }
}


void WzAnalysisAreaList::setScale(const double &scale)
{
    WzImageAnalyzer::setScale(scale);
    for (WzAnalysisArea *area : qAsConst(m_areas))
        area->setScale(scale);
}

void WzAnalysisAreaList::setImageBuffer(ImageBuffer *buffer)
{
    WzImageAnalyzer::setImageBuffer(buffer);
    for (WzAnalysisArea *area : qAsConst(m_areas))
        area->setImageBuffer(buffer);
}

void WzAnalysisAreaList::setBlackBand(bool blackBand)
{
    WzImageAnalyzer::setBlackBand(blackBand);
    for (WzAnalysisArea *area : qAsConst(m_areas))
        area->setBlackBand(blackBand);
}

void WzAnalysisAreaList::setSubtractBackground(bool subtract)
{
    WzImageAnalyzer::setSubtractBackground(subtract);
    for (WzAnalysisArea *area : qAsConst(m_areas))
        area->setSubtractBackground(subtract);
}

void WzAnalysisAreaList::setBackgroundValue(int value)
{
    WzImageAnalyzer::setBackgroundValue(value);
    for (WzAnalysisArea *area : qAsConst(m_areas))
        area->setBackgroundValue(value);
}

void WzAnalysisAreaList::areaUpdate(QRect rect) { emit update(rect); }

// Only records the flag; nothing is forwarded or repainted.
void WzAnalysisAreaList::areaActiveChanged(bool active) { m_areasActive = active; }

void WzAnalysisAreaList::areaAnalysisDataChanged()
{
    // Inside a scope the change is remembered and emitted by the outermost endUpdate; outside any
    // scope it goes out at once.
    if (m_updateDepth > 0) {
        m_dataPending = true;
        return;
    }
    emit analysisDataChanged();
}
