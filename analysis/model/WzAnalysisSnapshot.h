#pragma once
// The analysis tree as image rectangles: enough to rebuild areas, lanes and bands exactly and to
// measure them again. Undo and redo store one snapshot before and one after each user edit.
#include <QList>
#include <QRect>

class WzAnalysisAreaList;

struct WzAnalysisSnapshot {
    struct Lane {
        QRect imageRect;
        QList<QRect> bands;
        bool operator==(const Lane &o) const { return imageRect == o.imageRect && bands == o.bands; }
    };
    struct Area {
        QRect imageRect;
        QList<Lane> lanes;
        bool operator==(const Area &o) const { return imageRect == o.imageRect && lanes == o.lanes; }
    };
    QList<Area> areas;

    bool operator==(const WzAnalysisSnapshot &o) const { return areas == o.areas; }
    bool operator!=(const WzAnalysisSnapshot &o) const { return !(*this == o); }

    static WzAnalysisSnapshot take(const WzAnalysisAreaList *list);
    // Replaces the list's areas by the snapshot's, measures every band, announces the change once.
    static void restore(WzAnalysisAreaList *list, const WzAnalysisSnapshot &snapshot);
};
