#pragma once
// One band: a horizontal stripe of a lane, with its measurement.
//
// Ownership: the band's QObject parent is its lane. Whichever way a band ends (deleteLater, a
// direct delete, its lane's deletion) its destructor takes it out of the lane's list first, so the
// lane never holds a dangling pointer.
#include "WzBandContainer.h"
#include "WzImageAnalyzer.h"

#include <QColor>
#include <QRect>
#include <QString>

class WzLane;

class WzBand : public WzImageAnalyzer {
    Q_OBJECT
public:
    WzBand(WzLane *lane, int zoom);
    ~WzBand() override;

    // The lane as the interface drags use; null once the lane has let the band go.
    WzBandContainer<WzBand> *container() const;
    WzLane *lane() const { return m_lane; }

    QRect displayRect() const { return m_displayRect; }
    QRect imageRect() const { return m_imageRect; }
    // Stores the view rectangle, derives the image rectangle from it, emits update.
    void setDisplayRect(const QRect &rect);
    // Stores the image rectangle (the exact one, as detection found it), derives the view
    // rectangle, emits update.
    void setImageRect(const QRect &rect);
    // Takes the lane's sides in both coordinate systems, leaving top and bottom alone.
    void setSides(int viewLeft, int viewRight, int imageLeft, int imageRight);

    int zoom() const { return m_zoom; }
    void setZoom(int zoom);
    int action() const { return m_action; }
    void setAction(int action) { m_action = action; }
    bool isActive() const { return m_active; }
    void setActive(bool active);

    // Recomputes grayAmount, peakRow and peakY from the image; emits nothing.
    void calcAnalysisData();

    quint64 grayAmount() const { return m_grayAmount; }
    int peakRow() const { return m_peakRow; }
    // peakRow in view coordinates; −1 while the band has no peak, at every zoom.
    int peakY() const { return m_peakY; }
    double molecularQuantity() const { return m_molecularQuantity; }
    void setMolecularQuantity(double value) { m_molecularQuantity = value; }
    double grayPercent() const { return m_grayPercent; }
    QString grayPercentStr() const { return m_grayPercentStr; }
    void setGrayPercent(double value, const QString &text);
    double content() const { return m_content; }
    QString contentStr() const { return m_contentStr; }
    void setContent(double value, const QString &text);

    QColor color() const { return m_color; }
    QColor activeColor() const { return m_activeColor; }


public slots:
    void setBlackBand(bool blackBand) override;
    void setSubtractBackground(bool subtract) override;
    void setBackgroundValue(int value) override;

signals:
    void update(QRect rect);
    void activeChanged(const WzBand *sender, bool active);
    void analysisDataChanged();

private:
    friend class WzLane;
    void detachFromLane() { m_lane = nullptr; }
    void updatePeakY();

    WzLane *m_lane = nullptr;
    QRect m_displayRect;
    QRect m_imageRect;
    int m_peakY = -1;
    int m_peakRow = -1;
    QColor m_color = Qt::cyan;
    int m_zoom = 100;
    bool m_active = false;
    QColor m_activeColor = Qt::red;
    int m_action = 0;
    quint64 m_grayAmount = 0;
    double m_molecularQuantity = 0.0;
    double m_grayPercent = 0.0;
    QString m_grayPercentStr;
    double m_content = 0.0;
    QString m_contentStr;
};
