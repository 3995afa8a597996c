#pragma once
// Pointer and key handling of the gel analysis model: hit tests, hover cursors, drawing areas,
// adding lanes and bands by hand, dragging edges, selecting, the lane menu, deleting, keyboard
// nudging. Children are offered an event before their container, the last drawn (topmost) first.
//
// A press decides the one object that a drag moves, from the press point itself (never from an
// earlier hover); moves and the release act only on that object. Each event opens one update
// scope of the list, so it costs at most one rebuild of the results.
//
// Ownership: owned by its area list; holds guarded pointers to the dragged object only.
#include "WzAnalysisEvent.h"

#include <QPointer>
#include <QRect>

class WzAnalysisArea;
class WzAnalysisAreaList;
class WzBand;
class WzLane;

class WzAnalysisInteraction {
public:
    explicit WzAnalysisInteraction(WzAnalysisAreaList *list) : m_list(list) {}

    WzAnalysisReply hoverMove(const WzAnalysisEvent &e);
    WzAnalysisReply mousePress(const WzAnalysisEvent &e);
    WzAnalysisReply mouseMove(const WzAnalysisEvent &e);
    WzAnalysisReply mouseRelease(const WzAnalysisEvent &e);
    // Delete and the letter A act on release; held keys (auto-repeat) are ignored.
    WzAnalysisReply keyRelease(const WzAnalysisEvent &e);
    // Arrow keys nudge the edge last pressed by one image pixel (Shift: ten).
    WzAnalysisReply keyPress(const WzAnalysisEvent &e);

    bool isDragging() const { return m_kind != Kind::None; }
    // Forgets the drag and the nudge target (the tree is about to be rebuilt).
    void reset();

private:
    enum class Kind { None, CreatingArea, Area, Lane, Band };

    WzAnalysisReply pressArea(WzAnalysisArea *area, const WzAnalysisEvent &e);
    WzAnalysisReply pressLane(WzLane *lane, const WzAnalysisEvent &e);
    WzAnalysisReply pressBand(WzBand *band, const WzAnalysisEvent &e);
    void startDrag(Kind kind, QObject *target, int region, const QPoint &pos, const QRect &rect);
    void dragArea(WzAnalysisArea *area, const QPoint &p);
    bool moveLaneSides(WzLane *lane, int left, int right);
    bool moveBandEdges(WzBand *band, int top, int bottom);
    void releaseCreatingArea();
    bool nudge(int dx, int dy);

    WzAnalysisAreaList *m_list;
    Kind m_kind = Kind::None;
    QPointer<QObject> m_target;
    int m_region = 0;
    QPoint m_pressPos;
    QRect m_pressRect;
    bool m_createdBand = false; // the dragged band was made by this press (add-band tool)
    // The lane or band edge last pressed: arrow keys move it.
    QPointer<QObject> m_edgeObject;
    int m_edgeRegion = 0;
};
