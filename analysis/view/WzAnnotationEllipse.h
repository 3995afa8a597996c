#pragma once
// An ellipse annotation: the ellipse inscribed in the rectangle's geometry.
#include "WzAnnotationRect.h"

class WzAnnotationEllipse : public WzAnnotationRect {
    Q_OBJECT
public:
    explicit WzAnnotationEllipse(QObject *parent = nullptr);
    void paint(QPainter *painter) override;
};
