#pragma once
// An arrow annotation: a shaft from `start` (the head) to `end`. Its handles are squares centred
// on the two points, matching the circles drawn around them; a press near the shaft moves it.
#include "WzAnnotation.h"

#include <QPointF>

class WzAnnotationArrow : public WzAnnotation {
    Q_OBJECT
public:
    explicit WzAnnotationArrow(QObject *parent = nullptr);

    void paint(QPainter *painter) override;
    void updateImageRect(double zoom) override;
    QRect boundingRect() const override;
    WzAnalysisReply mousePressEvent(const WzAnalysisEvent &e) override;
    WzAnalysisReply mouseMoveEvent(const WzAnalysisEvent &e) override;
    void setZoom(const double &zoom) override;
    int handleSize() const override { return m_creating ? 2 * m_handleSize : m_handleSize; }
    int hitTest(const QPoint &p) const override;

    QPointF start() const { return m_start; }
    QPointF end() const { return m_end; }
    void setPoints(const QPointF &start, const QPointF &end);
    QPointF imageStart() const { return m_imageStart; }
    QPointF imageEnd() const { return m_imageEnd; }
    void setImagePoints(const QPointF &start, const QPointF &end);

private:
    QPointF m_start;
    QPointF m_end;
    QPointF m_imageStart;
    QPointF m_imageEnd;
    QPointF m_pressStart;
    QPointF m_pressEnd;
    int m_handleSize = 5;
};
