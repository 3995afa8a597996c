/*
 * Copies the analysis tree into plain rectangles and rebuilds it from them. take walks areas,
 * lanes and bands in order and records each one's image rectangle. restore clears the list inside
 * one update scope, then adds every area, lane and band again. It measures once at the end and
 * announces the change with a single update.
 */
#include "WzAnalysisSnapshot.h"

#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzBand.h"
#include "WzLane.h"

WzAnalysisSnapshot WzAnalysisSnapshot::take(const WzAnalysisAreaList *list)
{
    WzAnalysisSnapshot s;
    for (const WzAnalysisArea *area : list->areas()) {
        Area a;
        a.imageRect = area->imageRect();
        for (const WzLane *lane : area->lanes()) {
            Lane l;
            l.imageRect = lane->imageRect();
            for (const WzBand *band : lane->bands())
                l.bands.append(band->imageRect());
            a.lanes.append(l);
        }
        s.areas.append(a);
    }
    return s;
}

void WzAnalysisSnapshot::restore(WzAnalysisAreaList *list, const WzAnalysisSnapshot &snapshot)
{
    WzAnalysisAreaList::UpdateScope scope(list);
    list->resetInteraction();
    list->clearAreas();
    for (const Area &a : snapshot.areas) {
        WzAnalysisArea *area = list->addArea(QRect());
        area->setImageRect(a.imageRect);
        for (const Lane &l : a.lanes) {
            // A lane the area refuses (null) is skipped together with all its bands.
            WzLane *lane = area->addDetectedLane(l.imageRect);
            if (!lane)
                continue;
            // Setting the stored rectangle after the add fixes the lane to exactly the saved
            // value, whatever the add made of it.
            lane->setImageRect(l.imageRect);
            for (const QRect &b : l.bands) {
                if (WzBand *band = lane->addDetectedBand(b)) {
                    band->setImageRect(b);
                    // Restored bands start unselected.
                    band->setActive(false);
                }
            }
        }
    }
    // Measuring runs once, after the whole tree exists, not once per added band.
    list->remeasure();
    emit list->update(QRect());
}
