/*
 * Turns the bands of the first analysis area into numbers: a background level from a drawn
 * rectangle, molecular weights read off a marker lane, contents relative to a standard band, and
 * the result lists and CSV text. setMolecularOption stores the marker weights, and
 * calcMolecularQuantity pairs them with the marker bands' peak rows; buildCalibration turns those
 * pairs into a row-to-weight map. refresh runs the enabled calculations and then builds the
 * results. Every function reads only the first area.
 */
#include "WzAnalysisQuantifier.h"

#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisCsv.h"
#include "WzAnalysisMath.h"
#include "WzAnalysisNumbers.h"
#include "WzBand.h"
#include "WzLane.h"
#include "WzLogAnalysisModel.h"
#include "WzRasterRows.h"

#include "ImageBuffer.h"

#include <QDebug>
#include <QLocale>
#include <QVariantMap>

#include <cmath>

namespace {

// Every band of every lane in the first area, lane by lane; empty for a null list or no area.
QList<WzBand *> bandsOfFirstArea(const WzAnalysisAreaList *list)
{
    QList<WzBand *> bands;
    if (const WzAnalysisArea *area = list ? list->firstArea() : nullptr) {
        for (const WzLane *lane : area->lanes())
            bands += lane->bands();
    }
    return bands;
}

void clearMolecularQuantities(const WzAnalysisAreaList *list)
{
    for (WzBand *band : bandsOfFirstArea(list))
        band->setMolecularQuantity(0.0);
}

void clearContents(const WzAnalysisAreaList *list)
{
    for (WzBand *band : bandsOfFirstArea(list))
        band->setContent(0.0, QString());
}

// Parses one weight entry: 1 = a weight, 0 = blank (dropped), −1 = not a positive number.
int parseWeight(const QVariant &entry, double *weight)
{
    if (!entry.isValid() || entry.isNull())
        return 0;
    bool ok = false;
    double value = 0.0;
    // Text is tried in the C locale first and then in the user's locale, so a comma decimal also
    // parses where that locale uses one.
    if (entry.type() == QVariant::String || entry.type() == QVariant::ByteArray) {
        const QString text = entry.toString().trimmed();
        if (text.isEmpty())
            return 0;
        value = QLocale::c().toDouble(text, &ok);
        if (!ok)
            value = QLocale().toDouble(text, &ok);
    } else {
        value = entry.toDouble(&ok);
    }
    if (!ok || !std::isfinite(value) || value <= 0.0)
        return -1;
    *weight = value;
    return 1;
}

} // namespace

// Returns the truncated mean sample of the rectangle in image pixels. It gives 0 for an
// unsupported depth, and −1 when there is no buffer, no raster or no sample inside.
int WzAnalysisQuantifier::calcBackgroundValue(ImageBuffer *buffer, const QRect &viewRect, int zoom)
{
    if (!buffer)
        return -1;
    qCInfo(wzLogAnalysisModel).noquote() << "calcBackgroundValue, rect:" << viewRect.left() << viewRect.top() << viewRect.right()
                      << viewRect.bottom();
    // The rectangle runs from the press point to the current point in any direction.
    const QRect view = viewRect.normalized();
    // Each corner is converted separately: at zoom 200 the view rectangle (0,0)–(9,9) becomes
    // image (0,0)–(4,4).
    const QRect r(QPoint(WzAnalysisMath::imageFromView(view.left(), zoom), WzAnalysisMath::imageFromView(view.top(), zoom)),
                  QPoint(WzAnalysisMath::imageFromView(view.right(), zoom),
                         WzAnalysisMath::imageFromView(view.bottom(), zoom)));
    qCInfo(wzLogAnalysisModel).noquote() << "calcBackgroundValue, r:" << r.left() << r.top() << r.right() << r.bottom();
    const WzRasterRows raster(buffer);
    if (raster.status() == WzRasterRows::Status::UnsupportedDepth) {
        qCWarning(wzLogAnalysisModel, "ImageView::calcBackgroundValue, bitDepth != 8/16");
        return 0;
    }
    if (!raster.isValid()) {
        qCWarning(wzLogAnalysisModel, "ImageView::calcBackgroundValue, the image holds no raster");
        return -1;
    }
    // The right column and bottom row are dropped, so (0,0)–(4,4) averages the 16 samples of
    // (0,0)–(3,3). A rectangle one pixel wide or high would then hold nothing, so it falls back to
    // the whole rectangle clipped to the image.
    QRect region = QRect(r.topLeft(), QPoint(r.right() - 1, r.bottom() - 1)) & raster.bounds();
    if (region.isEmpty())
        region = r & raster.bounds();
    if (region.isEmpty()) {
        qCWarning(wzLogAnalysisModel, "ImageView::calcBackgroundValue, the rectangle holds no sample of the image");
        return -1;
    }
    quint64 sum = 0;
    raster.forRows(region.top(), region.bottom(), [&](int, const auto *row) {
        for (int x = region.left(); x <= region.right(); ++x)
            sum += row[x];
    });
    // count is nonzero because region is not empty; the division truncates, so samples 3 and 4
    // average to 3.
    const quint64 count = quint64(region.width()) * quint64(region.height());
    return int(sum / count);
}

void WzAnalysisQuantifier::setMolecularOption(int laneIndex, const QVariantList &numbers)
{
    qCDebug(wzLogAnalysisModel) << "ImageView::setMolecularOption, numbers:" << numbers;
    // laneIndex counts from 1; 0 or less leaves an index below zero, which calcMolecularQuantity
    // treats as no marker lane.
    molecularLaneIndex = laneIndex - 1;
    molecularNumbers.clear();
    QList<double> weights;
    for (const QVariant &entry : numbers) {
        double weight = 0.0;
        const int parsed = parseWeight(entry, &weight);
        // One bad entry discards the whole list: molecularNumbers is already cleared, so no
        // weights remain.
        if (parsed < 0) {
            qCWarning(wzLogAnalysisModel) << "ImageView::setMolecularOption, not a molecular weight:" << entry;
            return;
        }
        if (parsed > 0)
            weights.append(double(float(weight)));
    }
    molecularNumbers = weights;
}

// Precondition: point rows strictly increase, as calcMolecularQuantity ensures, so no segment
// divides by zero. Example: row 10 with weight 100 and row 30 with weight 50 give slope −2.5. Row
// 0 then maps to 125, row 20 to 75 and row 49 to 2.5, while row 50 reaches 0 and gets no entry.
QMap<int, double> WzAnalysisQuantifier::buildCalibration(const QList<MarkerPoint> &points, int lastRow)
{
    QMap<int, double> map;
    const int n = points.size();
    if (n < 2)
        return map;
    const auto slope = [&](int j) {
        return (points[j + 1].weight - points[j].weight) / double(points[j + 1].row - points[j].row);
    };
    const auto put = [&](int row, double weight) {
        // Continued lines fall to zero and below: such rows have no weight.
        if (row >= 0 && std::isfinite(weight) && weight > 0.0)
            map.insert(row, weight);
    };
    // Above the first marker: the first segment's line continued upward.
    const double first = slope(0);
    for (int row = 0; row < points[0].row; ++row)
        put(row, (row - points[0].row) * first + points[0].weight);
    // Between markers.
    for (int j = 0; j + 1 < n; ++j) {
        const double s = slope(j);
        for (int row = points[j].row; row <= points[j + 1].row; ++row)
            put(row, (row - points[j].row) * s + points[j].weight);
    }
    // Below the last marker: the last segment's line continued downward.
    const double last = slope(n - 2);
    for (int row = points[n - 1].row; row <= lastRow; ++row)
        put(row, (row - points[n - 1].row) * last + points[n - 1].weight);
    // Writing each marker's own weight last makes the marker rows exact, whatever rounding the
    // slope arithmetic left.
    for (const MarkerPoint &p : points)
        put(p.row, p.weight);
    return map;
}

void WzAnalysisQuantifier::calcMolecularQuantity(const WzAnalysisAreaList *list)
{
    const WzAnalysisArea *area = list ? list->firstArea() : nullptr;
    if (!area) {
        qCDebug(wzLogAnalysisModel, "calcMolecularQuantity, areas.count == 0");
        return;
    }
    calibration.clear();
    // More than two weights are needed. With too few weights, or no such lane, every band's weight
    // goes back to 0.
    if (molecularNumbers.size() <= 2 || molecularLaneIndex < 0 || molecularLaneIndex >= area->lanes().size()) {
        clearMolecularQuantities(list);
        return;
    }
    // Band k of the marker lane goes with weight k; bands without a peak, or whose peak is not
    // below the previous one, are left out with their weights.
    const QList<WzBand *> &markers = area->lanes().at(molecularLaneIndex)->bands();
    QList<MarkerPoint> points;
    const int pairs = qMin(markers.size(), molecularNumbers.size());
    for (int k = 0; k < pairs; ++k) {
        const int row = markers.at(k)->peakRow();
        // Keeps rows strictly increasing. A band without a peak (row < 0), or one out of order, is
        // skipped together with its weight, so later bands still pair with later weights.
        if (row < 0 || (!points.isEmpty() && row <= points.last().row))
            continue;
        points.append({row, molecularNumbers.at(k)});
    }
    const WzRasterRows raster(list->imageBuffer());
    // Extrapolation runs down to the image's last row, or to the area's bottom when there is no
    // raster.
    const int lastRow = raster.isValid() ? raster.height() - 1 : area->imageRect().normalized().bottom();
    calibration = buildCalibration(points, lastRow);
    for (WzBand *band : bandsOfFirstArea(list))
        band->setMolecularQuantity(calibration.value(band->peakRow(), 0.0));
}

void WzAnalysisQuantifier::calcContent(const WzAnalysisAreaList *list)
{
    const WzAnalysisArea *area = list ? list->firstArea() : nullptr;
    if (!area) {
        qCDebug(wzLogAnalysisModel, "calcContent, areas.count == 0");
        return;
    }
    // Without a valid standard there are no contents (and none left over from an old standard).
    if (content == 0.0 || !std::isfinite(content) || contentLaneIndex < 0 || contentLaneIndex >= area->lanes().size()) {
        clearContents(list);
        return;
    }
    const QList<WzBand *> &standardLane = area->lanes().at(contentLaneIndex)->bands();
    if (contentBandIndex < 0 || contentBandIndex >= standardLane.size()) {
        clearContents(list);
        return;
    }
    const double standard = double(standardLane.at(contentBandIndex)->grayAmount());
    if (standard == 0.0) {
        qCWarning(wzLogAnalysisModel, "calcContent, the standard band holds no gray");
        clearContents(list);
        return;
    }
    // Example: a standard band of gray 5000 holding 2.0 gives 2500 per unit, so a band of gray
    // 1250 holds 0.5, shown as "0.500".
    const double perUnit = standard / content;
    for (WzBand *band : bandsOfFirstArea(list)) {
        const double value = double(band->grayAmount()) / perUnit;
        band->setContent(value, WzAnalysisNumbers::fixed3(value));
    }
}

// The calculations run only when there is an area and their flag is set. The results are built in
// every case and are empty without an area.
QVariantList WzAnalysisQuantifier::refresh(const WzAnalysisAreaList *list)
{
    if (list && list->firstArea()) {
        if (molecularQuantityEnabled)
            calcMolecularQuantity(list);
        if (showContent)
            calcContent(list);
    }
    return buildResults(list, molecularQuantityEnabled);
}

QVariantList WzAnalysisQuantifier::buildResults(const WzAnalysisAreaList *list, bool withMolecularQuantity)
{
    QVariantList results;
    const WzAnalysisArea *area = list ? list->firstArea() : nullptr;
    if (!area)
        return results;
    for (const WzLane *lane : area->lanes()) {
        QVariantList laneResults;
        for (const WzBand *band : lane->bands()) {
            QVariantMap entry;
            entry.insert(QStringLiteral("grayAmount"), QVariant::fromValue<quint64>(band->grayAmount()));
            // enhancedIntegral is a dynamic property that only some bands carry; the entry gets it
            // only when it is present.
            const QVariant integral = band->property("enhancedIntegral");
            if (integral.isValid())
                entry.insert(QStringLiteral("enhancedIntegral"), integral.toDouble());
            if (withMolecularQuantity)
                entry.insert(QStringLiteral("molecularQuantity"), band->molecularQuantity());
            entry.insert(QStringLiteral("grayPercentStr"), band->grayPercentStr());
            entry.insert(QStringLiteral("contentStr"), band->contentStr());
            laneResults.append(entry);
        }
        // One inner list per lane, in lane order, with one map per band.
        results.append(QVariant(laneResults));
    }
    return results;
}

QString WzAnalysisQuantifier::csvText(const WzAnalysisAreaList *list) const
{
    const WzAnalysisArea *area = list ? list->firstArea() : nullptr;
    if (!area)
        return QString();
    WzAnalysisCsv::Columns columns;
    // The enhanced integral column appears only for the enhanced detection method; the other
    // columns follow the display flags.
    columns.enhancedIntegral = list->detectionMethod() == WzDetectionMethod::Enhanced;
    columns.molecularQuantity = molecularQuantityEnabled;
    columns.grayPercent = showGrayPercent;
    columns.content = showContent;
    return WzAnalysisCsv::csvText(area->lanes(), columns);
}

bool WzAnalysisQuantifier::analysisResultsToCsv(const WzAnalysisAreaList *list, const QString &fileName) const
{
    if (!list || !list->firstArea()) {
        qCWarning(wzLogAnalysisModel, "analysisResultsToCsv, there are no results to write");
        return false;
    }
    // False when there is nothing to write; otherwise whatever writeFile reports.
    return WzAnalysisCsv::writeFile(fileName, csvText(list));
}
