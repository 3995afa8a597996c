#pragma once
// An analysis area: a rectangle drawn over the gel, holding lanes ordered left to right.
//
// Ownership: the area list owns areas (no QObject parent). An area owns its lanes as QObject
// children and lists each of them in `lanes`; a lane that does not fit between its neighbours is
// not created. Before its children are deleted the area lets them go, so no lane calls back into
// a half-destroyed area.
#include "WzImageAnalyzer.h"
#include "WzLaneContainer.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>

class WzAnalysisAreaList;
class WzLane;

class WzAnalysisArea : public WzImageAnalyzer, public WzLaneContainer<WzLane> {
    Q_OBJECT
public:
    WzAnalysisArea(WzAnalysisAreaList *list, int zoom);
    ~WzAnalysisArea() override;

    WzAnalysisAreaList *areaList() const { return m_list; }

    // Adds a lane with the given view rectangle, placed by position and made the current lane.
    // An overlapping rectangle is narrowed into its gap; null (nothing created) when there is none.
    WzLane *addLane(const QRect &displayRect);
    // The same for a lane found by detection: the image rectangle is kept exactly.
    WzLane *addDetectedLane(const QRect &imageRect);
    const QList<WzLane *> &lanes() const { return m_lanes; }
    WzLane *currentLane() const { return m_currentLane; }
    void setCurrentLane(WzLane *lane);

    QRect displayRect() const { return m_displayRect; }
    QRect imageRect() const { return m_imageRect; }
    // Stores the view rectangle (as drawn, possibly not normalised) and derives the image one.
    void setDisplayRect(const QRect &rect);
    // Stores the exact image rectangle and derives the view one.
    void setImageRect(const QRect &rect);
    // The area's height changed: every lane takes its new top and bottom.
    void lanesFollowHeight();

    int zoom() const { return m_zoom; }
    void setZoom(int zoom);
    int action() const { return m_action; }
    void setAction(int action);
    bool isActive() const { return m_active; }
    void setActive(bool active);

    // Manual lanes while the area is drawn with the manual-area tool.
    void beginManualLanes(int count, int percent, const QPoint &p);
    void layoutManualLanes();
    void endManualLanes() { m_manualLanes = false; }
    bool isManualLanes() const { return m_manualLanes; }

    QColor color() const { return m_color; }

    // WzLaneContainer
    int indexOf(const WzLane *lane) const override;
    WzLane *next(const WzLane *lane) const override;
    WzLane *previous(const WzLane *lane) const override;
    QRect containerRect() const override { return m_displayRect; }

public slots:
    void setScale(const double &scale) override;
    void setImageBuffer(ImageBuffer *buffer) override;
    void setBlackBand(bool blackBand) override;
    void setSubtractBackground(bool subtract) override;
    void setBackgroundValue(int value) override;

    void laneActiveChanged(const WzLane *sender, bool active);
    void laneUpdate(QRect rect);
    void laneAnalysisDataChanged();
    // Replaces the current lane's bands by detected ones.
    void laneAutoBands();

signals:
    void update(QRect rect);
    void activeChanged(const WzAnalysisArea *sender, bool active);
    void analysisDataChanged();
    void popupLaneMenu(int x, int y);

private:
    friend class WzLane;
    friend class WzAnalysisAreaList;
    void detachFromList() { m_list = nullptr; }
    // Called from a lane's destructor.
    void takeLane(WzLane *lane);
    WzLane *insertLane(QRect displayRect, const QRect *exactImageRect);

    WzAnalysisAreaList *m_list = nullptr;
    QRect m_displayRect;
    QRect m_imageRect;
    QColor m_color = Qt::blue;
    QList<WzLane *> m_lanes;
    WzLane *m_currentLane = nullptr;
    bool m_active = false;
    int m_zoom = 100;
    bool m_manualLanes = false;
    int m_laneCount = 1;
    int m_lanePercent = 90;
    int m_action = 0;
};
