// Lane and band detection: the arithmetic of its steps, and physical accuracy on rendered gels
// with known lanes and bands.
#include "ImageBuffer.h"
#include "SyntheticGel.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisMath.h"
#include "WzAnalysisQuantifier.h"
#include "WzBand.h"
#include "WzGelDetection.h"
#include "WzLane.h"

#include <QtTest>

#include <cmath>

using namespace WzGelDetection;

namespace {

// A snapshot of the first area's results, compared field by field between lists detected at
// different zooms.
struct Detected {
    QList<QRect> lanes;        // image rectangles
    QList<QList<QRect>> bands; // image rectangles per lane
    QList<QList<int>> peaks;   // peak rows per lane
    QList<QList<quint64>> amounts;
};

Detected collect(const WzAnalysisAreaList &list)
{
    Detected d;
    // Without an area, the snapshot is empty rather than failing.
    if (!list.firstArea())
        return d;
    for (const WzLane *lane : list.firstArea()->lanes()) {
        d.lanes.append(lane->imageRect());
        QList<QRect> rects;
        QList<int> peaks;
        QList<quint64> amounts;
        for (const WzBand *band : lane->bands()) {
            rects.append(band->imageRect());
            peaks.append(band->peakRow());
            amounts.append(band->grayAmount());
        }
        d.bands.append(rects);
        d.peaks.append(peaks);
        d.amounts.append(amounts);
    }
    return d;
}

// Draws an area over `imageRect` at `zoom` and runs lane detection on it, as the auto-lane tool does.
int detect(WzAnalysisAreaList &list, ImageBuffer &buffer, const QRect &imageRect, int zoom, bool darkBands)
{
    list.setImageBuffer(&buffer);
    list.setBlackBand(darkBands);
    list.setZoom(zoom);
    // The image rectangle goes through the zoom conversion into view coordinates, so detection
    // sees the area the same way it would see a drawn one.
    WzAnalysisArea *area = list.addArea(WzAnalysisMath::viewRectFromImage(imageRect, zoom));
    // Returns the number of lanes detected in the new area.
    return list.detectLanesInArea(area);
}

// Six lanes 80 columns wide with soft edges, five isolated bands each, the weakest at 8 % of the
// strongest; the lanes differ a little in loading.
SyntheticGel::Gel physicalGel(int bitDepth, bool darkBands)
{
    // 8-bit gels take amplitudes 60 times smaller. The strongest band goes from 10000 to about
    // 167, and the weakest (800) to about 13.
    const double unit = bitDepth == 16 ? 1.0 : 1.0 / 60.0;
    const QList<SyntheticGel::Band> bands = {{40, 3.0, 10000 * unit},
                                             {95, 4.0, 6000 * unit},
                                             {150, 3.5, 8000 * unit},
                                             {205, 4.0, 4000 * unit},
                                             {260, 3.0, 800 * unit}};
    SyntheticGel::Gel gel = SyntheticGel::evenLanes(6, 80, 30, 30, bands);
    gel.height = 300;
    gel.bitDepth = bitDepth;
    gel.darkBands = darkBands;
    // Dark bands sit on a bright gel: 50000 or 235. Bright bands sit on a dark one: 2000 or 20.
    gel.background = darkBands ? (bitDepth == 16 ? 50000 : 235) : (bitDepth == 16 ? 2000 : 20);
    gel.noiseSigma = bitDepth == 16 ? 20 : 1;
    gel.edgeSoftness = 4.0;
    for (int i = 0; i < gel.lanes.size(); ++i) {
        for (SyntheticGel::Band &b : gel.lanes[i].bands)
            b.amplitude *= 1.0 - 0.05 * i;
    }
    return gel;
}

// The band's signal within its lane's columns: what a lane-based measurement can see.
double bandTruthInLane(const SyntheticGel::Gel &gel, int laneIndex, int bandIndex)
{
    SyntheticGel::Gel sharp = gel;
    const SyntheticGel::Lane &lane = gel.lanes.at(laneIndex);
    double inside = 0.0, all = 0.0;
    const double s = gel.edgeSoftness * std::sqrt(2.0);
    for (int x = 0; x < gel.width; ++x) {
        // Each column's share of a lane whose box runs from left − 0.5 to right + 0.5, blurred by
        // a Gaussian of sigma edgeSoftness. The erf argument divides by sigma·√2.
        const double share = 0.5 * (std::erf((x - (lane.left - 0.5)) / s) - std::erf((x - (lane.right + 0.5)) / s));
        all += share;
        if (x >= lane.left && x <= lane.right)
            inside += share;
    }
    // Blurring a box edge pushes sigma/√(2π) ≈ 1.6 columns' worth past each side at softness 4. An
    // 80-column lane thus keeps about (80 − 3.2)/80 ≈ 0.96 of the band.
    return SyntheticGel::bandIntegral(gel, laneIndex, bandIndex) * inside / all;
}

} // namespace

class TestGelDetection : public QObject {
    Q_OBJECT
private slots:
    void roundsHalvesTowardPositiveInfinity_data();
    void roundsHalvesTowardPositiveInfinity();
    void kernelTableHasEqualInnerAndDampedEndTaps();
    void smoothSpreadsAPeakOverTheInnerTaps();
    void otsuThresholdPicksTheClassAtTheGlobalMean();
    void bandSegmentsRunFromValleyToValley();
    void findsLanesAndBandsOfRenderedGels_data();
    void findsLanesAndBandsOfRenderedGels();
    void touchingBandsAreBothListed();
    void resultsDoNotDependOnTheZoom();
    void aSingleLaneOrAFlatImageGivesNoLanes();
    void areaReachingBeyondTheImageIsClipped();
    void unsupportedRasterDetectsNothing();
    void autoBandsReplacesTheCurrentLanesBands();
};

void TestGelDetection::roundsHalvesTowardPositiveInfinity_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    // Halves go up, not away from zero: −2.5 gives −2 and −0.5 gives 0.
    QTest::newRow("2.5") << 2.5 << 3;
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("-0.5") << -0.5 << 0;
    // In doubles, this value plus 0.5 rounds to exactly 1.0, so the result must not come from
    // floor(x + 0.5).
    QTest::newRow("just below a half") << 0.49999999999999994 << 0;
    QTest::newRow("-2.5000001") << -2.5000001 << -3;
    QTest::newRow("127.49") << 127.49 << 127;
    // Values beyond the int range saturate at INT_MAX or INT_MIN.
    QTest::newRow("huge") << 1e300 << INT_MAX;
    QTest::newRow("-huge") << -1e300 << INT_MIN;
    // 2147483646.5 rounds up to 2147483647, which is INT_MAX itself.
    QTest::newRow("half below the int maximum") << 2147483646.5 << INT_MAX;
    QTest::newRow("half above the int minimum") << -2147483647.5 << -2147483647;
    // −2147483647.9 rounds to −2147483648, which is INT_MIN.
    QTest::newRow("just above the int minimum") << -2147483647.9 << INT_MIN;
    // NaN maps to 0.
    QTest::newRow("nan") << std::nan("") << 0;
}

void TestGelDetection::roundsHalvesTowardPositiveInfinity()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(WzAnalysisMath::roundHalfUp(value), expected);
}

void TestGelDetection::kernelTableHasEqualInnerAndDampedEndTaps()
{
    const KernelTable &table = KernelTable::shared();
    const std::vector<double> &b2 = table.row(2);
    QCOMPARE(int(b2.size()), 5);
    QVERIFY(qAbs(b2[1] - 0.2676832) < 1e-7);
    QVERIFY(qAbs(b2[2] - 0.2676832) < 1e-7);
    QVERIFY(qAbs(b2[0] - 0.0984752) < 1e-7);
    QVERIFY(qAbs(b2[4] - 0.0984752) < 1e-7);
    for (int b : {8, 20}) {
        const std::vector<double> &row = table.row(b);
        // Row b has 2b − 1 inner taps of 1/s and two end taps of (1/e)/s, so the sum is (2b − 1 +
        // 2/e)/s = 1. For b = 2, s ≈ 3.7358, which gives 0.26768 and 0.09848 as checked above.
        const double s = 2 * b - 1 + 2 / std::exp(1.0);
        QCOMPARE(int(row.size()), 2 * b + 1);
        QVERIFY(qAbs(row[size_t(b)] - 1 / s) < 1e-12);
        QVERIFY(qAbs(row[0] - 1 / std::exp(1.0) / s) < 1e-12);
    }
}

void TestGelDetection::smoothSpreadsAPeakOverTheInnerTaps()
{
    Smoothed out;
    QVERIFY(smooth({0, 0, 0, 10, 0, 0, 0}, 2, &out));
    // An impulse of 10 at index 3 reaches indices 1…5. The three inner taps give 10·0.26768 and
    // the end taps give 10·0.09848.
    const double expected[] = {0, 0.985, 2.677, 2.677, 2.677, 0.985, 0};
    for (int i = 0; i < 7; ++i)
        QVERIFY2(qAbs(out.values[size_t(i)] - expected[i]) < 1e-3, qPrintable(QString::number(i)));
    QCOMPARE(out.min, 0.0);
    QVERIFY(qAbs(out.max - 2.6768) < 1e-3);
    // Edge replication: a constant profile stays constant up to its ends.
    QVERIFY(smooth({5, 5, 5}, 8, &out));
    for (double v : out.values)
        QVERIFY(qAbs(v - 5) < 1e-12);
    // Half-widths outside 2…50 and empty profiles are refused and leave the output alone.
    QVERIFY(!smooth({1, 2, 3}, 1, &out));
    QVERIFY(!smooth({1, 2, 3}, 51, &out));
    QVERIFY(!smooth({}, 2, &out));
    // The refused calls returned false and kept the three values from the constant case.
    QCOMPARE(int(out.values.size()), 3);
}

void TestGelDetection::otsuThresholdPicksTheClassAtTheGlobalMean()
{
    std::vector<int> values = {2, 2, 2, 2, 8, 8, 8, 8};
    // Four 2s and four 8s give a threshold of 8.
    QCOMPARE(otsuThreshold(values), 8);
    // Two clearly separated groups without the sentinel case: the threshold splits them.
    std::vector<int> groups = {1, 1, 1, 2, 2, 200, 201, 202, 205, 255};
    const int t = otsuThreshold(groups);
    QVERIFY2(t >= 2 && t < 200, qPrintable(QString::number(t)));
    // Magnitudes beyond 255 are brought into range in the caller's values, keeping the sign.
    std::vector<int> wide = {-510, 0, 255, 510};
    otsuThreshold(wide);
    // The largest magnitude 510 maps to 255, a factor of 0.5. 255 becomes 127.5 and lands at 127,
    // and each sign is kept.
    QCOMPARE(wide, (std::vector<int>{-255, 0, 127, 255}));
}

void TestGelDetection::bandSegmentsRunFromValleyToValley()
{
    std::vector<double> profile(20, 0.0);
    profile[5] = 10;
    std::vector<Segment> segments = bandSegments(BandParameters(), profile);
    QCOMPARE(int(segments.size()), 1);
    QCOMPARE(segments[0].start, 1);
    QCOMPARE(segments[0].end, 8);
    // A second peak right after the first: the valley row ends one segment and starts the next.
    profile[12] = 10;
    segments = bandSegments(BandParameters(), profile);
    QCOMPARE(int(segments.size()), 2);
    QCOMPARE(segments[0].end, 8);
    // Row 8 ends the first segment and starts the second; the second peak's segment is 8…15.
    QCOMPARE(segments[1].start, 8);
    QCOMPARE(segments[1].end, 15);
    // A constant profile has no segments.
    QVERIFY(bandSegments(BandParameters(), std::vector<double>(30, 7.0)).empty());
}

void TestGelDetection::findsLanesAndBandsOfRenderedGels_data()
{
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<bool>("darkBands");
    QTest::newRow("16-bit bright bands") << 16 << false;
    QTest::newRow("16-bit dark bands") << 16 << true;
    QTest::newRow("8-bit bright bands") << 8 << false;
    QTest::newRow("8-bit dark bands") << 8 << true;
}

void TestGelDetection::findsLanesAndBandsOfRenderedGels()
{
    QFETCH(int, bitDepth);
    QFETCH(bool, darkBands);
    const SyntheticGel::Gel gel = physicalGel(bitDepth, darkBands);
    ImageBuffer buffer;
    SyntheticGel::render(gel, buffer);
    WzAnalysisAreaList list;
    // A 5-pixel inset on each side, at 100 % zoom; all six lanes must be found.
    QCOMPARE(detect(list, buffer, QRect(5, 5, gel.width - 10, gel.height - 10), 100, darkBands), 6);
    // Subtraction is switched on after detection, and the amounts read below are compared with
    // background-free truth.
    list.setBackgroundValue(int(gel.background));
    list.setSubtractBackground(true);

    const QList<WzLane *> &lanes = list.firstArea()->lanes();
    QCOMPARE(lanes.size(), gel.lanes.size());
    double worstIntegral = 0.0;
    for (int i = 0; i < lanes.size(); ++i) {
        const SyntheticGel::Lane &truth = gel.lanes.at(i);
        const QRect found = lanes.at(i)->imageRect();
        // Each lane's edges must fall within 2 columns of the truth.
        QVERIFY2(qAbs(found.left() - truth.left) <= 2 && qAbs(found.right() - truth.right) <= 2,
                 qPrintable(QStringLiteral("lane %1 at %2…%3, truth %4…%5")
                                .arg(i).arg(found.left()).arg(found.right()).arg(truth.left).arg(truth.right)));
        const QList<WzBand *> &bands = lanes.at(i)->bands();
        QCOMPARE(bands.size(), truth.bands.size());
        for (int j = 0; j < bands.size(); ++j) {
            const double centre = truth.bands.at(j).centreRow;
            QVERIFY2(qAbs(bands.at(j)->peakRow() - centre) <= 2,
                     qPrintable(QStringLiteral("lane %1 band %2 peak %3, truth %4").arg(i).arg(j).arg(bands.at(j)->peakRow()).arg(centre)));
            const double expected = bandTruthInLane(gel, i, j);
            // The error is relative to the band's signal inside the lane's columns, because spill
            // past the soft edges cannot be measured by the lane.
            const double error = qAbs(double(bands.at(j)->grayAmount()) - expected) / expected;
            // The weakest band loses more of its tails to the valley cut; the others are isolated
            // and strong.
            if (j < 4) {
                worstIntegral = qMax(worstIntegral, error);
                QVERIFY2(error < 0.02, qPrintable(QStringLiteral("lane %1 band %2 off by %3 %").arg(i).arg(j).arg(error * 100)));
            }
        }
        // Shares of a lane add up to 1.
        double total = 0.0;
        for (const WzBand *band : bands)
            total += band->grayPercentStr().toDouble();
        // The parsed shares may sum above 1 by at most 0.25 %, and never below 1 beyond 1e−9.
        QVERIFY(total >= 1.0 - 1e-9 && total < 1.0025);
    }
    qInfo("worst integral error %.2f %%", worstIntegral * 100);
}

void TestGelDetection::touchingBandsAreBothListed()
{
    // Bands at rows 100 and 112 with sigma 3 are 4 sigma apart: close enough to share a valley
    // row.
    SyntheticGel::Gel gel = SyntheticGel::evenLanes(3, 50, 30, 30, {{100, 3.0, 8000}, {112, 3.0, 6000}});
    gel.height = 200;
    gel.edgeSoftness = 4.0;
    ImageBuffer buffer;
    SyntheticGel::render(gel, buffer);
    WzAnalysisAreaList list;
    detect(list, buffer, QRect(0, 0, gel.width, gel.height), 100, false);
    QCOMPARE(list.firstArea()->lanes().size(), 3);
    for (const WzLane *lane : list.firstArea()->lanes()) {
        const QList<WzBand *> &bands = lane->bands();
        QCOMPARE(bands.size(), 2);
        // The valley row is the first band's bottom and the second band's top; it is summed once.
        QCOMPARE(bands.at(0)->imageRect().bottom(), bands.at(1)->imageRect().top());
        QVERIFY(qAbs(bands.at(0)->peakRow() - 100) <= 2);
        QVERIFY(qAbs(bands.at(1)->peakRow() - 112) <= 2);
        // The lane's index for the second band follows the band order, top first.
        QCOMPARE(lane->indexOf(bands.at(1)), 1);
    }
}

void TestGelDetection::resultsDoNotDependOnTheZoom()
{
    const SyntheticGel::Gel gel = physicalGel(16, false);
    ImageBuffer buffer;
    SyntheticGel::render(gel, buffer);
    // Edges on multiples of 100 image pixels can be drawn exactly at both zooms.
    const QRect area(QPoint(0, 0), QPoint(700, 300));
    WzAnalysisAreaList atFull, atThird, zoomedLater;
    detect(atFull, buffer, area, 100, false);
    detect(atThird, buffer, area, 33, false);
    detect(zoomedLater, buffer, area, 100, false);
    // This list was detected at 100 % and zoomed afterwards; its image results must equal those
    // detected directly at either zoom.
    zoomedLater.setZoom(33);
    const Detected full = collect(atFull);
    QCOMPARE(full.lanes.size(), 6);
    for (const Detected &other : {collect(atThird), collect(zoomedLater)}) {
        QCOMPARE(other.lanes, full.lanes);
        QCOMPARE(other.bands, full.bands);
        QCOMPARE(other.amounts, full.amounts);
        QCOMPARE(other.peaks, full.peaks);
    }
    // The view rectangles follow from the image rectangles.
    const WzLane *lane = atThird.firstArea()->lanes().at(2);
    QCOMPARE(lane->displayRect(), WzAnalysisMath::viewRectFromImage(lane->imageRect(), 33));
    const WzBand *band = lane->bands().at(1);
    QCOMPARE(band->displayRect(), WzAnalysisMath::viewRectFromImage(band->imageRect(), 33));
    // Integer arithmetic: a peak on row 95 gives 95·33/100 = 31.
    QCOMPARE(band->peakY(), band->peakRow() * 33 / 100);
}

void TestGelDetection::aSingleLaneOrAFlatImageGivesNoLanes()
{
    SyntheticGel::Gel one = SyntheticGel::evenLanes(1, 60, 0, 100, {{80, 3.0, 9000}, {150, 3.0, 5000}});
    one.edgeSoftness = 4.0;
    one.height = 240;
    ImageBuffer buffer;
    SyntheticGel::render(one, buffer);
    WzAnalysisAreaList list;
    // A single lane gives no lanes at all; the count stays below 2 and the area is left empty.
    QVERIFY(detect(list, buffer, QRect(0, 0, one.width, one.height), 100, false) < 2);
    QVERIFY(list.firstArea()->lanes().isEmpty());

    SyntheticGel::Gel flat = one;
    flat.lanes.clear();
    SyntheticGel::render(flat, buffer);
    WzAnalysisAreaList flatList;
    QCOMPARE(detect(flatList, buffer, QRect(0, 0, flat.width, flat.height), 100, false), 0);
    QVERIFY(flatList.firstArea()->lanes().isEmpty());
    // An area too thin to have a profile.
    WzAnalysisAreaList thin;
    // A one-column area yields 0 lanes.
    QCOMPARE(detect(thin, buffer, QRect(10, 10, 1, 100), 100, false), 0);
}

void TestGelDetection::areaReachingBeyondTheImageIsClipped()
{
    const SyntheticGel::Gel gel = physicalGel(16, false);
    ImageBuffer buffer;
    SyntheticGel::render(gel, buffer);
    WzAnalysisAreaList list;
    // Drawn from outside the bottom-right corner up into the image, over the margins.
    QCOMPARE(detect(list, buffer, QRect(QPoint(gel.width + 40, gel.height + 30), QPoint(-25, -20)), 100, false), 6);
    for (const WzLane *lane : list.firstArea()->lanes()) {
        QVERIFY(lane->imageRect().top() >= 0);
        QVERIFY(lane->imageRect().bottom() < gel.height);
        QCOMPARE(lane->bands().size(), 5);
        for (const WzBand *band : lane->bands())
            QVERIFY(QRect(0, 0, gel.width, gel.height).contains(band->imageRect()));
    }
}

void TestGelDetection::unsupportedRasterDetectsNothing()
{
    ImageBuffer rgb;
    QVERIFY(rgb.allocate(64, 64, 8, 3));
    WzAnalysisAreaList list;
    QTest::ignoreMessage(QtWarningMsg, "detectLanes, no 8/16-bit gray raster");
    // A three-channel raster is refused with the warning, and nothing is added to the area.
    QCOMPARE(detect(list, rgb, QRect(0, 0, 64, 64), 100, false), 0);
    QVERIFY(list.firstArea()->lanes().isEmpty());

    WzAnalysisAreaList noImage;
    QTest::ignoreMessage(QtWarningMsg, "detectLanes, no 8/16-bit gray raster");
    // A list with no image buffer gives the same warning and 0 lanes.
    QCOMPARE(noImage.detectLanesInArea(noImage.addArea(QRect(0, 0, 50, 50))), 0);
}

void TestGelDetection::autoBandsReplacesTheCurrentLanesBands()
{
    SyntheticGel::Gel gel = SyntheticGel::evenLanes(2, 50, 30, 30, {{60, 3.0, 8000}, {130, 3.0, 5000}});
    gel.height = 200;
    gel.edgeSoftness = 4.0;
    ImageBuffer buffer;
    SyntheticGel::render(gel, buffer);
    WzAnalysisAreaList list;
    list.setImageBuffer(&buffer);
    WzAnalysisArea *area = list.addArea(QRect(0, 0, gel.width, gel.height));
    // A lane drawn by hand over the first lane, with a band drawn by hand somewhere else.
    WzLane *lane = area->addLane(QRect(30, 0, 50, gel.height - 1));
    QVERIFY(lane->addBand(QRect(30, 10, 50, 5)));
    QSignalSpy changed(&list, &WzAnalysisAreaList::analysisDataChanged);
    list.activeLaneAutoBands();
    // Exactly one change signal is expected for the whole replacement.
    QCOMPARE(changed.count(), 1);
    // The hand-drawn band is gone; only the two detected bands at rows 60 and 130 remain.
    QCOMPARE(lane->bands().size(), 2);
    QVERIFY(qAbs(lane->bands().at(0)->peakRow() - 60) <= 2);
    QVERIFY(qAbs(lane->bands().at(1)->peakRow() - 130) <= 2);
    // The last band added is the active one, and its lane is active.
    QVERIFY(lane->bands().at(1)->isActive());
    QVERIFY(lane->isActive());
    // With two bands, the parsed shares must add up to exactly 1.
    QCOMPARE(lane->bands().at(0)->grayPercentStr().toDouble() + lane->bands().at(1)->grayPercentStr().toDouble(), 1.0);
}

QTEST_GUILESS_MAIN(TestGelDetection)
#include "tst_gel_detection.moc"
