/*
 * Builds one frame's catalogue row as a map: files, exposure, date and sample come from the
 * camera's record, the group from the request, and the light and invert flags from the rules.
 */
#include "WzFrameEntry.h"

#include "WzCapturedFrame.h"

namespace WzFrameEntry {

QVariantMap forFrame(const WzCapturedFrame &facts, qint64 groupId, const WzLightRules::Rules &rules)
{
    QVariantMap entry;
    entry.insert("imageFile", facts.imageFile);
    entry.insert("imageThumbFile", facts.thumbFile);
    entry.insert("imageSource", 0);
    // The camera records the exposure the saved image holds (summed frames included).
    entry.insert("exposureMs", facts.exposureMs);
    entry.insert("groupId", groupId);
    entry.insert("captureDate", facts.captureDateTime);
    entry.insert("sampleName", facts.sampleName);
    // Both marker gray bounds read 0 when the record carries no marker gray range.
    entry.insert("grayLowMarker", facts.hasMarkerGray ? facts.markerMinGray : 0);
    entry.insert("grayHighMarker", facts.hasMarkerGray ? facts.markerMaxGray : 0);
    entry.insert("openedLight", rules.light);
    entry.insert("imageInvert", rules.invert);
    return entry;
}

} // namespace WzFrameEntry
