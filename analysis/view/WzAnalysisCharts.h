#pragma once
// Data of the two small charts beside the results: the row profile of one lane with its bands,
// and the molecular-weight standard curve with the marker points and the bands placed on it.
// Plain maps for QML; nothing here keeps state.
#include <QVariantMap>

class ImageBuffer;
class WzAnalysisAreaList;
class WzAnalysisQuantifier;
class WzLane;

namespace WzAnalysisCharts {
// The lane whose profile is shown: lane `index` of the first area when there is one, else its
// first active lane, else its first lane.
const WzLane *profileLane(const WzAnalysisAreaList *list, int index);
// {"lane": 0-based index, "firstRow", "values": mean per row (bands as peaks whatever their
// look), "max", "bands": [{"top", "bottom", "peak"}] in image rows}; empty without a lane.
QVariantMap laneProfile(const WzAnalysisAreaList *list, int index, ImageBuffer *buffer, bool darkBands);
// {"markers": [{"row", "weight"}], "curve": [{"row", "weight"}] (every few rows),
// "bands": [{"row", "weight", "lane"}]}; empty without a calibration.
QVariantMap standardCurve(const WzAnalysisAreaList *list, const WzAnalysisQuantifier &quantifier);
} // namespace WzAnalysisCharts
