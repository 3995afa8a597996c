#pragma once
// Placement of a new lane (left to right) or band (top to bottom) in its ordered list.
//
// Neighbours may touch (share an edge row or column: detection cuts bands valley to valley, so
// one band starts on the row where the previous one ends). A rectangle that overlaps a
// neighbour is narrowed into the gap between its neighbours; when no gap is left (or only a shared
// edge) it is refused and the caller does not create the object. So every object lives in its
// list. A one-pixel object on a neighbour's edge fits: manual lanes all start at the press point.
#include <QList>
#include <QRect>

namespace WzAnalysisOrdering {

enum class Axis { Horizontal, Vertical };

inline int lowEdge(const QRect &r, Axis axis) { return axis == Axis::Horizontal ? r.left() : r.top(); }
inline int highEdge(const QRect &r, Axis axis) { return axis == Axis::Horizontal ? r.right() : r.bottom(); }

// Returns the index at which to insert, or −1 to refuse. `rect` may be narrowed along `axis`
// (normalised first: a rectangle drawn backwards is turned over).
template <typename T> int placeInList(const QList<T *> &items, QRect &rect, Axis axis)
{
    rect = rect.normalized();
    int low = lowEdge(rect, axis);
    int high = highEdge(rect, axis);
    int index = 0;
    while (index < items.size() && lowEdge(items.at(index)->displayRect(), axis) <= low)
        ++index;
    if (index > 0)
        low = qMax(low, highEdge(items.at(index - 1)->displayRect(), axis));
    if (index < items.size())
        high = qMin(high, lowEdge(items.at(index)->displayRect(), axis));
    // Nothing left, or only the neighbour's edge where the object had more: no room.
    const bool narrowed = low != lowEdge(rect, axis) || high != highEdge(rect, axis);
    if (high < low || (narrowed && high == low))
        return -1;
    if (axis == Axis::Horizontal) {
        rect.setLeft(low);
        rect.setRight(high);
    } else {
        rect.setTop(low);
        rect.setBottom(high);
    }
    return index;
}

} // namespace WzAnalysisOrdering
