#pragma once
// A rectangle annotation: a 1-pixel outline, resized from its corners and edges, moved from
// inside. Texts and ellipses share its geometry and drags.
#include "WzAnnotation.h"

class WzAnnotationRect : public WzAnnotation {
    Q_OBJECT
public:
    explicit WzAnnotationRect(QObject *parent = nullptr);

    void paint(QPainter *painter) override;
    WzAnalysisReply mouseMoveEvent(const WzAnalysisEvent &e) override;
    int handleSize() const override { return 2; }
    // The regions of the shared hit test, with the centre counted as inside.
    int hitTest(const QPoint &p) const override;

protected:
    // The eight 5 × 5 handles at the corners and edge middles, while focused.
    void paintHandles(QPainter *painter) const;
    // Called after a drag step changed displayRect.
    virtual void dragged() {}
};
