#pragma once
// Root of the gel analysis model: the analysis areas of the open image, the current tool and
// zoom, and the one place where changes of the results are announced.
//
// Ownership: created and deleted by the analysis view; owns its areas (deleted in clearAreas and
// in the destructor). Runs on the GUI thread only.
//
// Refreshes are coalesced: inside an UpdateScope (every operation that can touch many bands opens
// one) lanes recompute their percentages once at the end of the scope and the list emits
// analysisDataChanged at most once, so a user action costs one recomputation of the results.
#include "WzAnalysisEvent.h"
#include "WzDetectionMethod.h"
#include "WzEnhancedDetection.h"
#include "WzEnum.h"
#include "WzImageAnalyzer.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QVariantMap>

#include <memory>

class WzAnalysisArea;
class WzAnalysisInteraction;
class WzLane;

class WzAnalysisAreaList : public WzImageAnalyzer {
    Q_OBJECT
public:
    explicit WzAnalysisAreaList(QObject *parent = nullptr);
    ~WzAnalysisAreaList() override;

    // Holds back percentage updates and the data signal until the outermost scope ends.
    class UpdateScope {
    public:
        explicit UpdateScope(WzAnalysisAreaList *list);
        ~UpdateScope();
        UpdateScope(const UpdateScope &) = delete;
        UpdateScope &operator=(const UpdateScope &) = delete;

    private:
        QPointer<WzAnalysisAreaList> m_list;
    };

    const QList<WzAnalysisArea *> &areas() const { return m_areas; }
    // The area that results, CSV and quantification read; null without areas.
    WzAnalysisArea *firstArea() const { return m_areas.isEmpty() ? nullptr : m_areas.first(); }

    WzAnalysisArea *addArea(const QRect &displayRect);
    void clearAreas();
    int creatingAreaIndex() const { return m_creatingAreaIndex; }

    WzEnum::AnalysisAction action() const { return m_action; }
    void setAction(WzEnum::AnalysisAction action);
    double zoom() const { return m_zoom; }
    void setZoom(int zoom);
    int manualAddAreaLaneCount() const { return m_manualAddAreaLaneCount; }
    void setManualAddAreaLaneCount(int count) { m_manualAddAreaLaneCount = count; }
    int manualAddAreaLanePercent() const { return m_manualAddAreaLanePercent; }
    void setManualAddAreaLanePercent(int percent) { m_manualAddAreaLanePercent = percent; }

    void setAreasActive(bool active);
    bool areasActive() const { return m_areasActive; }
    // Band detection on the current lane of the area being drawn.
    void activeLaneAutoBands();
    // Lane detection over the area's image rectangle, then band detection in every new lane,
    // with the analysis's detection method. Returns the number of lane candidates (the classic
    // method) or of lanes added (the enhanced one).
    int detectLanesInArea(WzAnalysisArea *area);
    // The detection method of this analysis (classic by default); applies to the next detection.
    WzDetectionMethod::Method detectionMethod() const { return m_detectionMethod; }
    void setDetectionMethod(WzDetectionMethod::Method method) { m_detectionMethod = method; }
    // The enhanced method's parameters (for example optical-density integrals for stained gels).
    const WzEnhancedDetection::Parameters &enhancedParameters() const { return m_enhancedParameters; }
    void setEnhancedParameters(const WzEnhancedDetection::Parameters &params) { m_enhancedParameters = params; }
    // The method and its parameters, for reports and exports ("method" holds its option text).
    QVariantMap detectionRecord() const;
    // Delete the active bands of the active lanes / the active lanes; the change is announced once.
    void deleteActiveBands();
    void deleteActiveLanes();


    // Pointer and key events in view coordinates (see WzAnalysisInteraction).
    WzAnalysisReply hoverMoveEvent(const WzAnalysisEvent &e);
    WzAnalysisReply mousePressEvent(const WzAnalysisEvent &e);
    WzAnalysisReply mouseMoveEvent(const WzAnalysisEvent &e);
    WzAnalysisReply mouseReleaseEvent(const WzAnalysisEvent &e);
    WzAnalysisReply keyPressEvent(const WzAnalysisEvent &e);
    WzAnalysisReply keyReleaseEvent(const WzAnalysisEvent &e);
    bool isDragging() const;
    // Forgets the pointer state; called before the tree is rebuilt from outside.
    void resetInteraction();

    // Measures every band again (the raster under them changed) and announces it once.
    void remeasure();

    // Called by a lane inside an update scope: true when the lane's refresh was held back.
    bool deferLaneRefresh(WzLane *lane);
    bool isUpdating() const { return m_updateDepth > 0; }

public slots:
    void setScale(const double &scale) override;
    void setImageBuffer(ImageBuffer *buffer) override;
    void setBlackBand(bool blackBand) override;
    void setSubtractBackground(bool subtract) override;
    void setBackgroundValue(int value) override;

    void areaUpdate(QRect rect);
    void areaActiveChanged(bool active);
    void areaAnalysisDataChanged();

signals:
    void update(QRect rect);
    void actionChanged(WzEnum::AnalysisAction action);
    void analysisDataChanged();
    void popupLaneMenu(int x, int y);

private:
    friend class WzAnalysisArea;
    // Called from an area's destructor.
    void takeArea(WzAnalysisArea *area);
    void beginUpdate();
    void endUpdate();

    std::unique_ptr<WzAnalysisInteraction> m_interaction;
    QList<WzAnalysisArea *> m_areas;
    WzEnum::AnalysisAction m_action = WzEnum::AnalysisActionNone;
    int m_creatingAreaIndex = -1;
    int m_manualAddAreaLaneCount = 5;
    int m_manualAddAreaLanePercent = 90;
    double m_zoom = 100.0;
    QPoint m_pressPos;
    bool m_areasActive = false;
    WzDetectionMethod::Method m_detectionMethod = WzDetectionMethod::Classic;
    WzEnhancedDetection::Parameters m_enhancedParameters;

    int m_updateDepth = 0;
    bool m_dataPending = false;
    QList<QPointer<WzLane>> m_deferredLanes;
};
