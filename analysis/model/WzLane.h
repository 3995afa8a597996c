#pragma once
// One lane: a vertical strip of an analysis area holding bands ordered top to bottom.
//
// Ownership: the lane's QObject parent is its area; it owns its bands as QObject children and
// lists each of them in `bands` (a band that does not fit between its neighbours is not created).
// Its destructor takes it out of the area's list first.
#include "WzBandContainer.h"
#include "WzImageAnalyzer.h"
#include "WzLaneContainer.h"

#include <QColor>
#include <QList>
#include <QRect>

class WzAnalysisArea;
class WzAnalysisAreaList;
class WzBand;

class WzLane : public WzImageAnalyzer, public WzBandContainer<WzBand> {
    Q_OBJECT
public:
    WzLane(WzAnalysisArea *area, int zoom);
    ~WzLane() override;

    WzLaneContainer<WzLane> *container() const;
    WzAnalysisArea *area() const { return m_area; }

    // Adds a band with the given view rectangle, placed by position and made active. An
    // overlapping rectangle is narrowed into its gap; null (nothing created) when there is none.
    WzBand *addBand(const QRect &displayRect);
    // The same for a band found by detection: the image rectangle is kept exactly.
    WzBand *addDetectedBand(const QRect &imageRect);
    const QList<WzBand *> &bands() const { return m_bands; }
    // Deletes every band; percentages and listeners are brought up to date once.
    void removeAllBands();

    QRect displayRect() const { return m_displayRect; }
    QRect imageRect() const { return m_imageRect; }
    // Stores the view rectangle, derives the image rectangle, emits update.
    void setDisplayRect(const QRect &rect);
    // Stores the exact image rectangle, derives the view rectangle, emits update.
    void setImageRect(const QRect &rect);
    // Takes the area's top and bottom in both coordinate systems; bands are not moved.
    void setTopBottom(int viewTop, int viewBottom, int imageTop, int imageBottom);

    int zoom() const { return m_zoom; }
    void setZoom(int zoom);
    int action() const { return m_action; }
    void setAction(int action);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isModified() const { return m_modified; }

    // Shares of the lane's gray, three decimals, adding up to 1.
    void calcGrayPercent();

    QColor color() const { return m_color; }
    QColor activeColor() const { return m_activeColor; }

    // WzBandContainer
    int indexOf(const WzBand *band) const override;
    WzBand *next(const WzBand *band) const override;
    WzBand *previous(const WzBand *band) const override;
    QRect containerRect() const override { return m_displayRect; }
    bool isContainerActive() const override { return m_active; }

public slots:
    void setScale(const double &scale) override;
    void setImageBuffer(ImageBuffer *buffer) override;
    void setBlackBand(bool blackBand) override;
    void setSubtractBackground(bool subtract) override;
    void setBackgroundValue(int value) override;

    void bandActiveChanged(const WzBand *sender, bool active);
    void bandUpdate(QRect rect);
    void bandAnalysisDataChanged();
    void updateBandsLeft();
    void updateBandsRight();
    void updateBandsLeftRight();

signals:
    void update(QRect rect);
    void activeChanged(const WzLane *sender, bool active);
    void analysisDataChanged();
    void popupLaneMenu(int x, int y);
    void autoBands();

private:
    friend class WzBand;
    friend class WzAnalysisArea;
    friend class WzAnalysisAreaList;
    void detachFromArea() { m_area = nullptr; }
    WzAnalysisAreaList *areaList() const;
    // Called from a band's destructor.
    void takeBand(WzBand *band);
    WzBand *insertBand(QRect displayRect, const QRect *exactImageRect);
    // Recomputes percentages and announces the change, or leaves both to the end of the
    // current update scope of the area list.
    void refreshResults();
    // Percentages and the announcement, now.
    void flushResults();

    QList<WzBand *> m_bands;
    WzAnalysisArea *m_area = nullptr;
    QRect m_displayRect;
    QRect m_imageRect;
    QColor m_color = Qt::cyan;
    int m_zoom = 100;
    bool m_active = false;
    QColor m_activeColor = Qt::red;
    int m_action = 0;
    bool m_modified = false;
};
