#pragma once
// Drawing of the gel analysis objects over the picture. The model measures and keeps geometry;
// this is the only place that turns it into lines.
class QPainter;
class QPoint;
class WzAnalysisAreaList;

namespace WzAnalysisPainter {
// Bands under their lanes under their area, for every area. `offset` is subtracted from view
// coordinates (the part of the canvas the picture starts at).
void paint(QPainter *painter, const WzAnalysisAreaList *list, const QPoint &offset);
} // namespace WzAnalysisPainter
