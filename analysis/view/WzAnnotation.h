#pragma once
// A user annotation: a painted item the user draws, drags and deletes. Rectangles, ellipses,
// texts and arrows derive from it.
#include "WzPaintedItem.h"

class WzAnnotation : public WzPaintedItem {
    Q_OBJECT
public:
    explicit WzAnnotation(QObject *parent = nullptr) : WzPaintedItem(parent) {}
};
