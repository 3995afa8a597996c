#pragma once
// What a band may ask of the lane that holds it. Implemented by WzLane over its bands.
#include <QRect>

template <typename T> class WzBandContainer {
public:
    virtual ~WzBandContainer() = default;
    // Position in the ordered list; −1 when absent.
    virtual int indexOf(const T *item) const = 0;
    // The following element; null for the last and for an element not in the list.
    virtual T *next(const T *item) const = 0;
    // The preceding element; null for the first and for an element not in the list.
    virtual T *previous(const T *item) const = 0;
    // The container's own displayRect.
    virtual QRect containerRect() const = 0;
    // Whether the lane is the selected one (bands show their edges then).
    virtual bool isContainerActive() const = 0;
};
