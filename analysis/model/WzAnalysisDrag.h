#pragma once
// Pointer state that every analysis object keeps while the user drags one of its edges.
#include <QPoint>
#include <QRect>

struct WzAnalysisDrag {
    int hoverRegion = 0;  // region code under the pointer
    QPoint pressPos;      // where the current drag started (view coordinates)
    bool pressed = false; // a drag is in progress
    QRect pressRect;      // displayRect at press time
};
