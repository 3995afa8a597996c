#pragma once
// The analysis view's share of the quantification, over the first area of the model: the
// background value under a rectangle, molecular weights from a marker lane, contents from a
// standard band, the result list and the CSV file. The view keeps one instance with the user's
// options and delegates to it; it is a plain value type without signals.
#include <QList>
#include <QMap>
#include <QRect>
#include <QString>
#include <QVariantList>

class ImageBuffer;
class WzAnalysisAreaList;

class WzAnalysisQuantifier {
public:
    struct MarkerPoint {
        int row = 0;         // image row of the marker band's peak
        double weight = 0.0; // its molecular weight
    };

    bool molecularQuantityEnabled = false;
    bool showGrayPercent = false;
    bool showContent = false;
    double content = 0.0;      // content of the standard band, user units
    int contentLaneIndex = -1; // 0-based, in the first area
    int contentBandIndex = -1; // 0-based, in that lane
    int molecularLaneIndex = -1;
    QList<double> molecularNumbers;
    // Molecular weight per image row, rebuilt by calcMolecularQuantity. Rows without a positive
    // weight are absent.
    QMap<int, double> calibration;

    // Mean raw sample under a view rectangle (drawn in any direction), converted to image pixels
    // and clipped to the raster; the bottom row and right column are excluded unless that leaves
    // nothing (a click measures the pixel under it). −1 without an image or without a sample;
    // 0 for a depth other than 8/16.
    static int calcBackgroundValue(ImageBuffer *buffer, const QRect &viewRect, int zoom);

    // laneIndex counts from 1. Blank entries are dropped; an entry that is not a positive number
    // refuses the whole list (no weights). Weights are kept with single precision.
    void setMolecularOption(int laneIndex, const QVariantList &numbers);
    void calcMolecularQuantity(const WzAnalysisAreaList *list);
    void calcContent(const WzAnalysisAreaList *list);

    // Molecular weights and contents as the options ask, then the result list of the first area.
    QVariantList refresh(const WzAnalysisAreaList *list);
    static QVariantList buildResults(const WzAnalysisAreaList *list, bool withMolecularQuantity);

    QString csvText(const WzAnalysisAreaList *list) const;
    // False when there is nothing to write or the file could not be written completely.
    bool analysisResultsToCsv(const WzAnalysisAreaList *list, const QString &fileName) const;

    // Piecewise linear weight per row through points with strictly increasing rows, continued
    // above the first and below the last point (down to `lastRow`), keeping positive weights only.
    // Fewer than two points give an empty map.
    static QMap<int, double> buildCalibration(const QList<MarkerPoint> &points, int lastRow);
};
