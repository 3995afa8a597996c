/*
 * Turns the view's pointer and key events into edits of the areas, lanes and bands of
 * WzAnalysisAreaList. Hit tests walk each list from last to first, bands before their lane and
 * lanes before their area. A press records a drag: its kind, a QPointer to the target, the grabbed
 * region, and the press position and rectangle. mouseMove reshapes the target against the edge
 * opposite the grabbed one; mouseRelease applies minimum sizes or finishes a new area. The last
 * grabbed edge is also kept for arrow-key nudges, and each editing entry point opens an
 * UpdateScope.
 */
#include "WzAnalysisInteraction.h"

#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisMath.h"
#include "WzBand.h"
#include "WzHitTest.h"
#include "WzLane.h"
#include "WzLogAnalysisModel.h"

#include <QtGlobal>

using namespace WzHitTest;

namespace {

// A dragged edge keeps this far from a neighbour or from the container's side.
constexpr int kGap = 4;

// Takes the event but leaves the cursor alone; every other field keeps WzAnalysisReply's defaults.
WzAnalysisReply accepted()
{
    WzAnalysisReply r;
    r.accepted = true;
    return r;
}

WzAnalysisReply acceptedWithCursor(Qt::CursorShape shape)
{
    WzAnalysisReply r;
    r.accepted = true;
    r.setsCursor = true;
    r.cursor = shape;
    return r;
}

// Under these tools a press that misses the object to delete passes through without selecting or
// dragging anything.
bool isDeleteTool(int action)
{
    return action == WzEnum::RemoveArea || action == WzEnum::RemoveLane || action == WzEnum::RemoveBand;
}

// Corner regions count for both their row and their column, so dragging a corner moves two sides
// at once.
bool isUpperRegion(int region) { return region == TopLeft || region == TopRight || region == Top; }
bool isLowerRegion(int region) { return region == BottomLeft || region == BottomRight || region == Bottom; }
bool isLeftRegion(int region) { return region == TopLeft || region == BottomLeft || region == Left; }
bool isRightRegion(int region) { return region == TopRight || region == BottomRight || region == Right; }

} // namespace

void WzAnalysisInteraction::reset()
{
    // Clears the edge kept for nudges as well as any drag, so arrow keys do nothing until the next
    // edge press.
    m_kind = Kind::None;
    m_target = nullptr;
    m_region = 0;
    m_createdBand = false;
    m_edgeObject = nullptr;
    m_edgeRegion = 0;
}

void WzAnalysisInteraction::startDrag(Kind kind, QObject *target, int region, const QPoint &pos, const QRect &rect)
{
    m_kind = kind;
    m_target = target;
    m_region = region;
    m_pressPos = pos;
    m_pressRect = rect;
    // The created-band mark is cleared for each new drag; pressLane sets it again right after
    // starting a drag on a band it made.
    m_createdBand = false;
}

WzAnalysisReply WzAnalysisInteraction::hoverMove(const WzAnalysisEvent &e)
{
    // While dragging, the cursor chosen at press stays as it was.
    if (isDragging())
        return accepted();
    const int action = m_list->action();
    // With the area-drawing tools the whole view shows a cross, since a press anywhere starts a
    // new area.
    if (action == WzEnum::ManualAddArea || action == WzEnum::AutoLane)
        return acceptedWithCursor(Qt::CrossCursor);
    const QList<WzAnalysisArea *> areas = m_list->areas();
    for (int a = areas.size() - 1; a >= 0; --a) {
        WzAnalysisArea *area = areas.at(a);
        const QList<WzLane *> lanes = area->lanes();
        for (int l = lanes.size() - 1; l >= 0; --l) {
            WzLane *lane = lanes.at(l);
            const QList<WzBand *> bands = lane->bands();
            for (int b = bands.size() - 1; b >= 0; --b) {
                // Only a band's top, bottom or inside count; a hit on its sides falls through to
                // the lane, whose left and right edges are the draggable ones.
                const int region = bodyHitTest(e.pos, bands.at(b)->displayRect());
                if (region == Top || region == Bottom || region == Inside)
                    return acceptedWithCursor(cursorFor(region));
            }
            const int region = bodyHitTest(e.pos, lane->displayRect());
            if (region == Left || region == Right || region == Inside) {
                // Inside a lane the ManualAddBand tool shows a cross, since a press there creates
                // a band.
                const bool cross = region == Inside && action == WzEnum::ManualAddBand;
                return acceptedWithCursor(cross ? Qt::CrossCursor : cursorFor(region));
            }
        }
        const int region = bodyHitTest(e.pos, area->displayRect().normalized());
        if (region != Outside) {
            const bool cross = region == Inside && action == WzEnum::ManualAddLane;
            return acceptedWithCursor(cross ? Qt::CrossCursor : cursorFor(region));
        }
    }
    // Nothing was hit: the event is still taken and the cursor goes back to an arrow.
    return acceptedWithCursor(Qt::ArrowCursor);
}

WzAnalysisReply WzAnalysisInteraction::mousePress(const WzAnalysisEvent &e)
{
    // One scope covers the whole press, so a deletion, a new lane or a cleared list is announced
    // once.
    WzAnalysisAreaList::UpdateScope scope(m_list);
    // Any drag left from an earlier press is dropped before the new one is chosen.
    m_kind = Kind::None;
    m_target = nullptr;
    const int action = m_list->action();
    if (action == WzEnum::ManualAddArea || action == WzEnum::AutoLane) {
        // Drawing an area replaces every area, wherever the press lands.
        m_list->clearAreas();
        emit m_list->update(QRect());
        // The new area starts as a single point at the press and mouseMove grows it from
        // m_pressPos; in manual mode its lanes are made now, all at that point.
        WzAnalysisArea *area = m_list->addArea(QRect(e.pos, e.pos));
        if (action == WzEnum::ManualAddArea)
            area->beginManualLanes(m_list->manualAddAreaLaneCount(), m_list->manualAddAreaLanePercent(), e.pos);
        startDrag(Kind::CreatingArea, area, 0, e.pos, QRect(e.pos, e.pos));
        return accepted();
    }
    const QList<WzAnalysisArea *> areas = m_list->areas();
    for (int a = areas.size() - 1; a >= 0; --a) {
        const WzAnalysisReply reply = pressArea(areas.at(a), e);
        if (reply.accepted)
            return reply;
    }
    // With ManualAddLane, a press that hits no area is still reported as taken.
    return action == WzEnum::ManualAddLane ? accepted() : WzAnalysisReply();
}

WzAnalysisReply WzAnalysisInteraction::pressArea(WzAnalysisArea *area, const WzAnalysisEvent &e)
{
    const int action = m_list->action();
    const QList<WzLane *> lanes = area->lanes();
    for (int l = lanes.size() - 1; l >= 0; --l) {
        // Held in a QPointer because pressLane may delete the lane; after deletion it reads as
        // null and setCurrentLane stores null.
        QPointer<WzLane> lane = lanes.at(l);
        const WzAnalysisReply reply = pressLane(lane, e);
        if (reply.accepted) {
            area->setCurrentLane(lane);
            return reply;
        }
    }
    // No lane took the press, so the area is left without a current lane.
    area->setCurrentLane(nullptr);
    const QRect rect = area->displayRect().normalized();
    const int region = bodyHitTest(e.pos, rect);
    if (region == Outside)
        return WzAnalysisReply();
    // RemoveArea deletes on any hit, edge or inside; the area's destructor unlists it through
    // takeArea.
    if (action == WzEnum::RemoveArea) {
        delete area;
        return accepted();
    }
    if (isDeleteTool(action))
        return WzAnalysisReply();
    // Selecting the area deselects all its lanes first.
    for (WzLane *lane : lanes)
        lane->setActive(false);
    area->setActive(true);
    if (region == Inside && action == WzEnum::ManualAddLane) {
        // The new lane spans the area's own rows; the same press goes on dragging its right side.
        WzLane *lane = area->addLane(QRect(QPoint(e.pos.x(), rect.top()), QPoint(e.pos.x(), rect.bottom())));
        // If placement finds no room the press is still taken, but nothing is dragged.
        if (lane) {
            // The drag starts on the new zero-width lane's right side, which is also kept as the
            // edge to nudge.
            startDrag(Kind::Lane, lane, Right, e.pos, lane->displayRect());
            m_edgeObject = lane;
            m_edgeRegion = Right;
        }
        return accepted();
    }
    // A press inside only selects the area; only an edge or corner press starts a resize.
    if (region != Inside)
        startDrag(Kind::Area, area, region, e.pos, rect);
    return accepted();
}

WzAnalysisReply WzAnalysisInteraction::pressLane(WzLane *lane, const WzAnalysisEvent &e)
{
    const int action = m_list->action();
    const QRect rect = lane->displayRect();
    if (action == WzEnum::RemoveLane) {
        // RemoveLane uses hitTest rather than bodyHitTest and deletes on any result other than
        // Outside.
        if (hitTest(e.pos, rect) == Outside)
            return WzAnalysisReply();
        delete lane;
        return accepted();
    }
    const QList<WzBand *> bands = lane->bands();
    // Bands are tried first, last to first, so a press on a band acts on the band rather than on
    // the lane.
    for (int b = bands.size() - 1; b >= 0; --b) {
        const WzAnalysisReply reply = pressBand(bands.at(b), e);
        if (reply.accepted)
            return reply;
    }
    if (isDeleteTool(action))
        return WzAnalysisReply();
    const int region = bodyHitTest(e.pos, rect);
    // Dragging a side selects the lane and keeps that side for arrow-key nudges.
    if (region == Left || region == Right) {
        lane->setActive(true);
        startDrag(Kind::Lane, lane, region, e.pos, rect);
        m_edgeObject = lane;
        m_edgeRegion = region;
        return accepted();
    }
    // The lane's top, bottom and outside regions are not taken here, so the press can still reach
    // the area.
    if (region != Inside)
        return WzAnalysisReply();
    lane->setActive(true);
    // A right-button press inside selects the lane and opens the lane menu at the press position
    // instead of adding a band.
    if (e.button == Qt::RightButton) {
        emit m_list->popupLaneMenu(e.pos.x(), e.pos.y());
        return accepted();
    }
    if (action == WzEnum::ManualAddBand) {
        // One row across the lane's own columns; the press goes on dragging its bottom edge.
        WzBand *band = lane->addBand(QRect(QPoint(rect.left(), e.pos.y()), QPoint(rect.right(), e.pos.y())));
        if (band) {
            // The new one-row band is dragged by its bottom edge; m_createdBand tells mouseRelease
            // to give it a minimum height.
            startDrag(Kind::Band, band, Bottom, e.pos, band->displayRect());
            m_createdBand = true;
            m_edgeObject = band;
            m_edgeRegion = Bottom;
        }
    }
    return accepted();
}

WzAnalysisReply WzAnalysisInteraction::pressBand(WzBand *band, const WzAnalysisEvent &e)
{
    const int action = m_list->action();
    const QRect rect = band->displayRect();
    if (action == WzEnum::RemoveBand) {
        if (hitTest(e.pos, rect) == Outside)
            return WzAnalysisReply();
        delete band;
        return accepted();
    }
    if (isDeleteTool(action))
        return WzAnalysisReply();
    const int region = bodyHitTest(e.pos, rect);
    if (region == Top || region == Bottom) {
        band->setActive(true);
        startDrag(Kind::Band, band, region, e.pos, rect);
        m_edgeObject = band;
        m_edgeRegion = region;
        return accepted();
    }
    // A press inside selects the band without starting a drag.
    if (region == Inside) {
        band->setActive(true);
        return accepted();
    }
    return WzAnalysisReply();
}

WzAnalysisReply WzAnalysisInteraction::mouseMove(const WzAnalysisEvent &e)
{
    if (m_kind == Kind::None)
        return WzAnalysisReply();
    // The QPointer becomes null when the target is deleted mid-drag; the drag then ends quietly.
    if (!m_target) {
        m_kind = Kind::None;
        return WzAnalysisReply();
    }
    WzAnalysisAreaList::UpdateScope scope(m_list);
    const QPoint p = e.pos;
    const QRect &pr = m_pressRect;
    switch (m_kind) {
    case Kind::CreatingArea: {
        auto *area = static_cast<WzAnalysisArea *>(m_target.data());
        const QRect old = area->displayRect();
        // Normalised from the fixed press point, so the area can be drawn in any direction.
        const QRect rect = QRect(m_pressPos, p).normalized();
        area->setDisplayRect(rect);
        if (area->isManualLanes())
            area->layoutManualLanes();
        // The repaint covers the old and new rectangles with a 10-pixel margin on every side.
        emit m_list->update((old | rect).adjusted(-10, -10, 10, 10));
        break;
    }
    case Kind::Band: {
        // The anchor is the edge opposite the grabbed one at press time, and min and max let the
        // pointer cross it. Example: a band on rows 50–60 grabbed at Top with the pointer at 70
        // asks for 60–70 before moveBandEdges clamps it.
        const int anchor = m_region == Top ? pr.bottom() : pr.top();
        moveBandEdges(static_cast<WzBand *>(m_target.data()), qMin(p.y(), anchor), qMax(p.y(), anchor));
        break;
    }
    case Kind::Lane: {
        // The same rule across: a lane's left side dragged past its right side makes the old right
        // side the new left.
        const int anchor = m_region == Left ? pr.right() : pr.left();
        moveLaneSides(static_cast<WzLane *>(m_target.data()), qMin(p.x(), anchor), qMax(p.x(), anchor));
        break;
    }
    case Kind::Area:
        dragArea(static_cast<WzAnalysisArea *>(m_target.data()), p);
        break;
    case Kind::None:
        break;
    }
    return accepted();
}

bool WzAnalysisInteraction::moveBandEdges(WzBand *band, int top, int bottom)
{
    WzLane *lane = band->lane();
    if (!lane)
        return false;
    const QRect laneRect = lane->displayRect();
    // The top stops 4 rows below the previous band or the lane's top, and the bottom 4 above the
    // next band or the lane's bottom. Example: with neighbours ending at 40 and starting at 60, a
    // request for 30–70 becomes 44–56.
    if (const WzBand *prev = lane->previous(band))
        top = qMax(top, prev->displayRect().bottom() + kGap);
    else
        top = qMax(top, laneRect.top() + kGap);
    if (const WzBand *next = lane->next(band))
        bottom = qMin(bottom, next->displayRect().top() - kGap);
    else
        bottom = qMin(bottom, laneRect.bottom() - kGap);
    // Between close neighbours the clamps can cross: the band keeps its rectangle then.
    if (top > bottom)
        return false;
    // The band keeps its left and right. An unchanged rectangle counts as success without
    // measuring or repainting.
    const QRect old = band->displayRect();
    const QRect rect(QPoint(old.left(), top), QPoint(old.right(), bottom));
    if (rect == old)
        return true;
    band->setDisplayRect(rect);
    // The band is measured before the lane is told, so the lane's refresh sees the new value.
    band->calcAnalysisData();
    lane->bandAnalysisDataChanged();
    emit m_list->update((old | rect).adjusted(-2, -2, 4, 4));
    return true;
}

bool WzAnalysisInteraction::moveLaneSides(WzLane *lane, int left, int right)
{
    WzAnalysisArea *area = lane->area();
    if (!area)
        return false;
    const QRect areaRect = area->displayRect().normalized();
    // The same clamps across: the right side stops 4 pixels short of the next lane or the area's
    // right side, the left side 4 past the previous lane or the area's left side. If they cross,
    // the lane stays as it was.
    if (const WzLane *next = area->next(lane))
        right = qMin(right, next->displayRect().left() - kGap);
    else
        right = qMin(right, areaRect.right() - kGap);
    if (const WzLane *prev = area->previous(lane))
        left = qMax(left, prev->displayRect().right() + kGap);
    else
        left = qMax(left, areaRect.left() + kGap);
    if (left > right)
        return false;
    const QRect old = lane->displayRect();
    const QRect rect(QPoint(left, old.top()), QPoint(right, old.bottom()));
    if (rect == old)
        return true;
    lane->setDisplayRect(rect);
    // The bands take the lane's new sides before they are measured again.
    lane->updateBandsLeftRight();
    for (WzBand *band : lane->bands())
        band->calcAnalysisData();
    lane->bandAnalysisDataChanged();
    emit m_list->update((old | rect).adjusted(-2, -2, 4, 4));
    return true;
}

void WzAnalysisInteraction::dragArea(WzAnalysisArea *area, const QPoint &p)
{
    const QRect &pr = m_pressRect;
    // Horizontal travel since the press, used only when the area holds lanes.
    const int dx = p.x() - m_pressPos.x();
    const QList<WzLane *> lanes = area->lanes();
    const QRect old = area->displayRect().normalized();
    int left = old.left(), right = old.right(), top = old.top(), bottom = old.bottom();
    // A top or bottom drag anchors on the edge opposite the grabbed one at press time, as for
    // bands.
    if (isUpperRegion(m_region)) {
        top = qMin(p.y(), pr.bottom());
        bottom = qMax(p.y(), pr.bottom());
    } else if (isLowerRegion(m_region)) {
        top = qMin(p.y(), pr.top());
        bottom = qMax(p.y(), pr.top());
    }
    // With lanes the side moves by the pointer's travel and stays clear of the outer lanes.
    if (isLeftRegion(m_region)) {
        // Example: left side at 100 at press, first lane at 110, pointer moved 20 right: min(120,
        // 106) puts the side at 106.
        if (!lanes.isEmpty()) {
            left = qMin(pr.left() + dx, lanes.first()->displayRect().left() - kGap);
        } else {
            // Without lanes the side follows the pointer and may cross the opposite side, which
            // then becomes the other edge.
            left = qMin(p.x(), pr.right());
            right = qMax(p.x(), pr.right());
        }
    } else if (isRightRegion(m_region)) {
        if (!lanes.isEmpty()) {
            right = qMax(pr.right() + dx, lanes.last()->displayRect().right() + kGap);
        } else {
            left = qMin(p.x(), pr.left());
            right = qMax(p.x(), pr.left());
        }
    }
    const QRect rect(QPoint(left, top), QPoint(right, bottom));
    if (rect == old)
        return;
    area->setDisplayRect(rect);
    // Lanes are refitted only when the height changed; a sideways drag leaves them alone.
    if (top != old.top() || bottom != old.bottom())
        area->lanesFollowHeight();
    emit m_list->update((old | rect).adjusted(-2, -2, 4, 4));
}

WzAnalysisReply WzAnalysisInteraction::mouseRelease(const WzAnalysisEvent &e)
{
    if (m_kind == Kind::None)
        return WzAnalysisReply();
    // The drag state is cleared before any work, so the drag is over even when the target has
    // gone.
    const Kind kind = m_kind;
    QPointer<QObject> target = m_target;
    m_kind = Kind::None;
    m_target = nullptr;
    if (!target)
        return WzAnalysisReply();
    WzAnalysisAreaList::UpdateScope scope(m_list);
    switch (kind) {
    case Kind::CreatingArea:
        // releaseCreatingArea reads m_target, so the target is put back for that call and cleared
        // again after it.
        m_target = target;
        releaseCreatingArea();
        m_target = nullptr;
        break;
    case Kind::Band:
        if (m_createdBand) {
            // Only the band this press made gets its minimum height, inside its neighbours.
            auto *band = static_cast<WzBand *>(target.data());
            const QRect r = band->displayRect();
            // A band under 5 rows is set to top..top+4 through moveBandEdges so it stays clear of
            // its neighbours; if the clamps cross, it keeps its thin rectangle.
            if (r.height() < 5)
                moveBandEdges(band, r.top(), r.top() + 4);
            band->calcAnalysisData();
            if (WzLane *lane = band->lane())
                lane->bandAnalysisDataChanged();
            m_createdBand = false;
        }
        break;
    case Kind::Area: {
        auto *area = static_cast<WzAnalysisArea *>(target.data());
        QRect r = area->displayRect().normalized();
        const bool vertical = isUpperRegion(m_region) || isLowerRegion(m_region);
        // An area left under 5 rows high after a top or bottom drag gets 5 rows on the side the
        // pointer ended: above the anchor the bottom is kept, otherwise the top.
        if (vertical && r.height() < 5) {
            const int anchor = isUpperRegion(m_region) ? m_pressRect.bottom() : m_pressRect.top();
            if (e.pos.y() < anchor)
                r.setTop(r.bottom() - 4);
            else
                r.setBottom(r.top() + 4);
            area->setDisplayRect(r);
            area->lanesFollowHeight();
            emit m_list->update(r.adjusted(-2, -2, 4, 4));
        }
        break;
    }
    // Lane drags need nothing more here, since each move already measured the bands again.
    case Kind::Lane:
    case Kind::None:
        break;
    }
    return accepted();
}

void WzAnalysisInteraction::releaseCreatingArea()
{
    auto *area = static_cast<WzAnalysisArea *>(m_target.data());
    const int action = m_list->action();
    if (action == WzEnum::AutoLane) {
        const QRect image = area->imageRect().normalized();
        // Detection needs at least 3 image pixels each way; a smaller area stays without lanes.
        if (image.width() >= 3 && image.height() >= 3)
            m_list->detectLanesInArea(area);
        else
            qCInfo(wzLogAnalysisModel, "Interaction, the area is too small for lane detection");
        emit m_list->update(QRect());
    } else if (action == WzEnum::ManualAddArea) {
        area->endManualLanes();
    }
    // Drawing an area is a one-shot tool: the tool goes back to none, and actionChanged is emitted
    // here because the list's setAction does not emit it.
    m_list->setAction(WzEnum::AnalysisActionNone);
    emit m_list->actionChanged(WzEnum::AnalysisActionNone);
}

WzAnalysisReply WzAnalysisInteraction::keyRelease(const WzAnalysisEvent &e)
{
    // Auto-repeat releases are ignored, so holding a key acts once.
    if (e.autoRepeat)
        return WzAnalysisReply();
    if (e.key != Qt::Key_Delete && e.key != Qt::Key_A)
        return WzAnalysisReply();
    WzAnalysisAreaList::UpdateScope scope(m_list);
    const QList<WzAnalysisArea *> areas = m_list->areas();
    // At most one object changes per release: the first match ends the walk.
    for (int a = areas.size() - 1; a >= 0; --a) {
        WzAnalysisArea *area = areas.at(a);
        const QList<WzLane *> lanes = area->lanes();
        for (int l = lanes.size() - 1; l >= 0; --l) {
            WzLane *lane = lanes.at(l);
            // Delete removes an active band before lane selection is looked at, even a band in a
            // lane that is not selected.
            if (e.key == Qt::Key_Delete) {
                const QList<WzBand *> bands = lane->bands();
                for (int b = bands.size() - 1; b >= 0; --b) {
                    if (bands.at(b)->isActive()) {
                        delete bands.at(b);
                        return accepted();
                    }
                }
            }
            if (!lane->isActive())
                continue;
            if (e.key == Qt::Key_Delete) {
                delete lane;
                return accepted();
            }
            // The letter A: band detection in the selected lane.
            area->setCurrentLane(lane);
            // The letter A acts on the first selected lane found, and the reply is left
            // unaccepted.
            area->laneAutoBands();
            return WzAnalysisReply();
        }
    }
    return WzAnalysisReply();
}

WzAnalysisReply WzAnalysisInteraction::keyPress(const WzAnalysisEvent &e)
{
    // Shift makes a step of 10 instead of 1; nudge applies the step in image pixels.
    const int step = (e.modifiers & Qt::ShiftModifier) ? 10 : 1;
    int dx = 0, dy = 0;
    switch (e.key) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    default: return WzAnalysisReply();
    }
    // Arrow keys are ignored during a drag so they do not compete with the pointer.
    if (isDragging())
        return WzAnalysisReply();
    WzAnalysisAreaList::UpdateScope scope(m_list);
    return nudge(dx, dy) ? accepted() : WzAnalysisReply();
}

bool WzAnalysisInteraction::nudge(int dx, int dy)
{
    // The kept edge object is a QPointer, so a deleted band or lane makes the nudge do nothing.
    QObject *object = m_edgeObject.data();
    if (!object)
        return false;
    if (auto *band = qobject_cast<WzBand *>(object)) {
        // A band moves only vertically, only while active, and only by the edge last grabbed.
        if (dy == 0 || !band->isActive() || (m_edgeRegion != Top && m_edgeRegion != Bottom))
            return false;
        // The step is applied to the image rectangle so one press moves one image pixel at any
        // zoom; pushing an edge past the other is refused.
        QRect image = band->imageRect();
        if (m_edgeRegion == Top)
            image.setTop(image.top() + dy);
        else
            image.setBottom(image.bottom() + dy);
        if (image.top() > image.bottom())
            return false;
        const QRect view = WzAnalysisMath::viewRectFromImage(image, band->zoom());
        const QRect before = band->displayRect();
        // The view rectangle then goes through the same clamps as a drag.
        if (!moveBandEdges(band, view.top(), view.bottom()))
            return false;
        // Unclamped: keep the exact image rows rather than the ones the view rows give back.
        if (band->displayRect() == view && band->imageRect() != image) {
            band->setImageRect(image);
            band->calcAnalysisData();
            band->lane()->bandAnalysisDataChanged();
            emit m_list->update((before | view).adjusted(-2, -2, 4, 4));
        }
        return true;
    }
    if (auto *lane = qobject_cast<WzLane *>(object)) {
        // The same for a lane: only horizontal steps, only while active, and only on the left or
        // right side last grabbed.
        if (dx == 0 || !lane->isActive() || (m_edgeRegion != Left && m_edgeRegion != Right))
            return false;
        QRect image = lane->imageRect();
        if (m_edgeRegion == Left)
            image.setLeft(image.left() + dx);
        else
            image.setRight(image.right() + dx);
        if (image.left() > image.right())
            return false;
        const QRect view = WzAnalysisMath::viewRectFromImage(image, lane->zoom());
        const QRect before = lane->displayRect();
        if (!moveLaneSides(lane, view.left(), view.right()))
            return false;
        // As for bands, an unclamped result keeps the exact image columns; the bands then follow
        // the sides and are measured again.
        if (lane->displayRect() == view && lane->imageRect() != image) {
            lane->setImageRect(image);
            lane->updateBandsLeftRight();
            for (WzBand *band : lane->bands())
                band->calcAnalysisData();
            lane->bandAnalysisDataChanged();
            emit m_list->update((before | view).adjusted(-2, -2, 4, 4));
        }
        return true;
    }
    return false;
}
