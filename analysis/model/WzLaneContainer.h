#pragma once
// What a lane may ask of the area that holds it: its neighbours and the area's rectangle,
// so that edge drags keep clear of them. Implemented by WzAnalysisArea over its lanes.
#include <QRect>

template <typename T> class WzLaneContainer {
public:
    virtual ~WzLaneContainer() = default;
    // Position in the ordered list; −1 when absent.
    virtual int indexOf(const T *item) const = 0;
    // The following element; null for the last and for an element not in the list.
    virtual T *next(const T *item) const = 0;
    // The preceding element; null for the first and for an element not in the list.
    virtual T *previous(const T *item) const = 0;
    // The container's own displayRect.
    virtual QRect containerRect() const = 0;
};
