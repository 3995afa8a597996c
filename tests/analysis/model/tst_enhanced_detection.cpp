// The enhanced lane and band detection held to the truth of random gels, its edge cases, its
// molecular weights, and its selection on the analysis.
#include "GelScore.h"
#include "ImageBuffer.h"
#include "TruthGel.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisQuantifier.h"
#include "WzBand.h"
#include "WzEnhancedDetection.h"
#include "WzLane.h"
#include "WzRasterRows.h"

#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// Builds a fresh analysis list on the image with the chosen method, detects lanes in one area
// covering the whole image, and scores what it finds against the gel's truth lanes. Both methods
// are scored on the same image, so their summaries compare directly.
GelScore::Score detectAndScore(const TruthGel::Gel &gel, ImageBuffer &image, WzDetectionMethod::Method method)
{
    WzAnalysisAreaList list;
    list.setImageBuffer(&image);
    list.setBlackBand(gel.darkBands);
    list.setDetectionMethod(method);
    if (method == WzDetectionMethod::Classic) {
        // The classic method subtracts one value: the gap between the first two lanes.
        const QRect gap(QPoint(gel.gapLeft, 0), QPoint(gel.gapRight + 1, int(image.height)));
        list.setBackgroundValue(WzAnalysisQuantifier::calcBackgroundValue(&image, gap, 100));
        list.setSubtractBackground(true);
    }
    // addArea returns the new area, which is handed straight to detection. The area is the full
    // image, so every truth lane lies inside it.
    list.detectLanesInArea(list.addArea(QRect(0, 0, int(image.width), int(image.height))));
    // The same flag goes both to foundLanes and to score, so reading and scoring treat the result
    // alike.
    const bool enhanced = method == WzDetectionMethod::Enhanced;
    return GelScore::score(gel.lanes, GelScore::foundLanes(list, enhanced), 1.0, enhanced);
}

// An 8-bit image filled by fn(x, y).
void fill(ImageBuffer &image, int w, int h, const std::function<int(int, int)> &fn)
{
    // Each value from fn is narrowed to uint8_t, so it must stay in 0…255. laneSample gives
    // 20…210, and its inverse 255 minus that gives 45…235.
    image.allocate(uint32_t(w), uint32_t(h), 8);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.lines8bit(uint32_t(y))[x] = uint8_t(fn(x, y));
    }
}

// Bright lanes 20 columns wide every 40 columns from column 10, one bright band in each at row 50.
int laneSample(int x, int y, int lanes)
{
    // The x < 10 test is needed because integer division truncates toward zero. At x = 5, lane is
    // 0 and (x − 10) % 40 is −5, which would pass as inside lane 0. With three lanes, the lit
    // columns are 10…29, 50…69 and 90…109.
    const int lane = (x - 10) / 40;
    if (x < 10 || lane >= lanes || (x - 10) % 40 >= 20)
        return 20;
    // The band is a Gaussian of variance 9 (sigma 3) on a lane base of 60. It peaks at 60 + 150 =
    // 210 on row 50. On row 53 it is 60 + 150·e^−0.5 ≈ 151.
    return 60 + int(150 * std::exp(-0.5 * (y - 50) * (y - 50) / 9.0));
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestEnhancedDetection : public QObject {
    Q_OBJECT
private slots:
    void randomGelsMeetTheGoals();
    void degenerateImages_data();
    void degenerateImages();
    void wrongPolarityIsFlagged();
    void bumpInsideAWellIsNoBand();
    void molecularWeights_data();
    void molecularWeights();
    void analysisSelectsAndRecordsTheMethod();
};

void TestEnhancedDetection::randomGelsMeetTheGoals()
{
    GelScore::Score enhanced, classic;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // Odd seeds give 16 bits, and seeds 2, 3, 6 and 7 give dark bands. The eight seeds
        // therefore cover each depth and polarity pairing twice.
        const int depth = seed % 2 ? 16 : 8;
        const bool dark = (seed / 2) % 2;
        ImageBuffer image;
        const TruthGel::Gel gel = TruthGel::make(seed, depth, dark, image);
        const GelScore::Score e = detectAndScore(gel, image, WzDetectionMethod::Enhanced);
        qInfo("seed %u, %d-bit, %s bands, enhanced: %s", seed, depth, dark ? "dark" : "bright", qPrintable(e.summary()));
        enhanced.add(e);
        // Classic scores are only logged for comparison; none of the checks below reads them.
        classic.add(detectAndScore(gel, image, WzDetectionMethod::Classic));
    }
    qInfo("enhanced: %s", qPrintable(enhanced.summary()));
    qInfo("classic:  %s", qPrintable(classic.summary()));
    // The goals apply to the sums over all eight gels, not to each gel.
    QVERIFY2(enhanced.laneRecall() >= 0.98, qPrintable(enhanced.summary()));
    QCOMPARE(enhanced.falseLanes, 0);
    QVERIFY2(enhanced.bandRecall() >= 0.97, qPrintable(enhanced.summary()));
    QVERIFY2(enhanced.bandPrecision() >= 0.97, qPrintable(enhanced.summary()));
    QVERIFY2(enhanced.integralMedian() <= 0.02 && enhanced.integral95() <= 0.08, qPrintable(enhanced.summary()));
    // The check needs weightErrors to be non-empty, so at least one gel must give ladder weights
    // to compare.
    QVERIFY2(!enhanced.weightErrors.empty() && enhanced.weightMedian() <= 0.02, qPrintable(enhanced.summary()));
}

void TestEnhancedDetection::degenerateImages_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("value"); // constant value, −1 for three lanes, −2 for one lane
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("lanes");

    QTest::newRow("all zero") << 64 << 64 << 0 << QRect(0, 0, 64, 64) << 0;
    QTest::newRow("constant") << 64 << 64 << 200 << QRect(0, 0, 64, 64) << 0;
    QTest::newRow("1 x 1") << 1 << 1 << 100 << QRect(0, 0, 1, 1) << 0;
    QTest::newRow("one row") << 140 << 1 << -1 << QRect(0, 0, 140, 1) << 0;
    QTest::newRow("area outside") << 140 << 100 << -1 << QRect(500, 500, 50, 50) << 0;
    // Both corners are given backwards, so the rectangle has negative width and height. It must
    // still yield the three lanes, just as the forward area would.
    QTest::newRow("area drawn backwards") << 140 << 100 << -1 << QRect(QPoint(139, 99), QPoint(0, 0)) << 3;
    // The area reaches past every side of the image, and the lanes found must still lie inside the
    // image (checked below).
    QTest::newRow("area larger than the image") << 140 << 100 << -1 << QRect(-50, -50, 400, 300) << 3;
    QTest::newRow("single lane") << 80 << 100 << -2 << QRect(0, 0, 80, 100) << 1;
    // The area starts at column 20, halfway through the first lane (columns 10…29). That cut lane
    // is still expected to count.
    QTest::newRow("area cuts into a lane") << 140 << 100 << -1 << QRect(20, 0, 120, 100) << 3;
}

void TestEnhancedDetection::degenerateImages()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, value);
    QFETCH(QRect, area);
    QFETCH(int, lanes);
    ImageBuffer image;
    fill(image, width, height, [&](int x, int y) { return value >= 0 ? value : laneSample(x, y, value == -1 ? 3 : 1); });
    // false selects bright bands, matching these images; wrongPolarityIsFlagged passes true for
    // dark ones.
    const WzEnhancedDetection::Result r = WzEnhancedDetection::analyse(WzRasterRows(&image), area, false);
    QCOMPARE(int(r.lanes.size()), lanes);
    for (const WzEnhancedDetection::Lane &lane : r.lanes) {
        // Each lane's corners are inclusive, and even an area outside or beyond the image must
        // give lanes within it.
        QVERIFY(QRect(0, 0, int(image.width), int(image.height)).contains(QRect(QPoint(lane.left, lane.top), QPoint(lane.right, lane.bottom))));
        // The bright band at row 50 and nothing else.
        QCOMPARE(int(lane.bands.size()), 1);
        QVERIFY(qAbs(lane.bands.front().centre - 50) <= 1);
    }
    // The same through the analysis, with the method chosen there.
    WzAnalysisAreaList list;
    list.setImageBuffer(&image);
    list.setDetectionMethod(WzDetectionMethod::Enhanced);
    WzAnalysisArea *a = list.addArea(area);
    list.detectLanesInArea(a);
    // The model path must agree with the direct analyse call on the lane count for every row.
    QCOMPARE(a->lanes().size(), lanes);
}

void TestEnhancedDetection::wrongPolarityIsFlagged()
{
    // Dark bands in dark lanes on a bright gel, detected with bright-band settings.
    ImageBuffer image;
    // Inverting the samples gives a 235 background, 195 lanes, and a dark band dipping to 45 on
    // row 50.
    fill(image, 140, 100, [](int x, int y) { return 255 - laneSample(x, y, 3); });
    // ignoreMessage must be set before the call that emits the warning; the test fails if the
    // warning never arrives.
    QTest::ignoreMessage(QtWarningMsg, "Enhanced detectLanes, the area looks like the other band polarity");
    WzAnalysisAreaList list;
    list.setImageBuffer(&image);
    list.setDetectionMethod(WzDetectionMethod::Enhanced);
    // No setBlackBand call is made, so this runs with the list's default polarity, the wrong one
    // for this image.
    list.detectLanesInArea(list.addArea(QRect(0, 0, 140, 100)));
    // With the right polarity: the three lanes, no warning.
    const WzEnhancedDetection::Result right = WzEnhancedDetection::analyse(WzRasterRows(&image), QRect(0, 0, 140, 100), true);
    QVERIFY(!right.polarityWarning);
    QCOMPARE(int(right.lanes.size()), 3);
}

void TestEnhancedDetection::bumpInsideAWellIsNoBand()
{
    // A lane's row profile: gel at 100 with a little noise, a well's dim slot (rows 40…62) with a
    // bump in it, and one real band at row 200.
    std::vector<double> profile(400);
    uint32_t state = 7;
    for (int i = 0; i < int(profile.size()); ++i) {
        // A 32-bit linear congruential step, wrapping modulo 2^32. Bits 8 and up give noise in
        // −0.5…0.499.
        state = state * 1664525u + 1013904223u;
        double v = 100.0 + ((state >> 8) % 1000) / 1000.0 - 0.5;
        if (i >= 40 && i <= 62)
            v -= 55.0 - 10.0 * std::exp(-0.5 * (i - 51) * (i - 51) / 4.0);
        v += 50.0 * std::exp(-0.5 * (i - 200) * (i - 200) / 9.0);
        profile[size_t(i)] = v;
    }
    const std::vector<WzEnhancedDetection::Band> bands = WzEnhancedDetection::bandsOfProfile(profile, 10.0, 0, WzEnhancedDetection::Parameters());
    QCOMPARE(int(bands.size()), 1);
    // Only the real band may be reported, its centre within half a row of 200.
    QVERIFY(std::abs(bands.front().centre - 200.0) < 0.5);
}

void TestEnhancedDetection::molecularWeights_data()
{
    QTest::addColumn<QVector<double>>("rows");
    QTest::addColumn<QVector<double>>("weights");
    QTest::addColumn<double>("row");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<double>("expected");
    const QVector<double> rows{100, 200, 300}, weights{100, 50, 25};
    // Rows 100 and 200 carry 100 and 50. Row 150 expects √(100·50) ≈ 70.71, the geometric mean,
    // which means the weight is interpolated linearly in its logarithm.
    QTest::newRow("between the first two") << rows << weights << 150.0 << false << std::sqrt(5000.0);
    QTest::newRow("between the last two") << rows << weights << 250.0 << false << std::sqrt(1250.0);
    QTest::newRow("on a marker") << rows << weights << 200.0 << false << 50.0;
    // Rows outside the first and last marker give 0, as do the malformed ladders in the last three
    // rows.
    QTest::newRow("above the marker") << rows << weights << 99.0 << false << 0.0;
    QTest::newRow("below the marker") << rows << weights << 301.0 << false << 0.0;
    // For three evenly spaced markers, a log-linear fit passes through the mean log at the middle
    // row. This gives the cube root of 100·40·25 = 100000, ≈ 46.42, which equals 50·0.8^(1/3).
    QTest::newRow("log-linear fit") << rows << QVector<double>{100, 40, 25} << 200.0 << true << std::sqrt(2500.0) * std::pow(40.0 / 50.0, 1.0 / 3);
    QTest::newRow("one marker") << QVector<double>{100} << QVector<double>{100} << 100.0 << false << 0.0;
    QTest::newRow("rows out of order") << QVector<double>{200, 100, 300} << weights << 150.0 << false << 0.0;
    QTest::newRow("zero weight") << rows << QVector<double>{100, 0, 25} << 150.0 << false << 0.0;
}

void TestEnhancedDetection::molecularWeights()
{
    QFETCH(QVector<double>, rows);
    QFETCH(QVector<double>, weights);
    QFETCH(double, row);
    QFETCH(bool, fit);
    QFETCH(double, expected);
    const double w = WzEnhancedDetection::molecularWeight(std::vector<double>(rows.begin(), rows.end()),
                                                         std::vector<double>(weights.begin(), weights.end()), row, fit);
    // The tolerance is relative for large weights and absolute (1e−9) near 0, so the zero rows
    // need a result of essentially exactly 0.
    QVERIFY2(qAbs(w - expected) < 1e-9 * qMax(1.0, expected), qPrintable(QString::number(w)));
}

void TestEnhancedDetection::analysisSelectsAndRecordsTheMethod()
{
    ImageBuffer image;
    fill(image, 140, 100, [](int x, int y) { return laneSample(x, y, 3); });
    WzAnalysisAreaList list;
    list.setImageBuffer(&image);
    QCOMPARE(list.detectionMethod(), WzDetectionMethod::Classic);
    // A new list defaults to Classic, whose record names the method as "specified".
    QCOMPARE(list.detectionRecord().value("method").toString(), QStringLiteral("specified"));

    WzDetectionMethod::Method method = WzDetectionMethod::Classic;
    // fromName accepts a leading space and a capital letter. The refused name must leave method
    // holding Enhanced, as the record below shows.
    QVERIFY(WzDetectionMethod::fromName(" Enhanced", &method));
    QVERIFY(!WzDetectionMethod::fromName("best", &method));
    list.setDetectionMethod(method);
    const QVariantMap record = list.detectionRecord();
    QCOMPARE(record.value("method").toString(), QStringLiteral("enhanced"));
    QCOMPARE(record.value("baselineWindow").toInt(), WzEnhancedDetection::Parameters().baselineWindow);
    QCOMPARE(record.value("opticalDensity").toBool(), false);
    WzEnhancedDetection::Parameters params;
    params.opticalDensity = true;
    list.setEnhancedParameters(params);
    QCOMPARE(list.detectionRecord().value("opticalDensity").toBool(), true);
    params.opticalDensity = false;
    // The flag is set back so the integral below is measured in gray, not optical density.
    list.setEnhancedParameters(params);

    WzAnalysisArea *area = list.addArea(QRect(0, 0, 140, 100));
    QCOMPARE(list.detectLanesInArea(area), 3);
    // Lane 1 is the middle lane, columns 50…69.
    WzLane *lane = area->lanes().at(1);
    QCOMPARE(lane->bands().size(), 1);
    // The band: Gaussian of sigma 3 and height 150 over the lane's 20 columns.
    const double expected = 150 * 3 * std::sqrt(2 * M_PI) * 20;
    QVERIFY(qAbs(lane->bands().first()->property("enhancedIntegral").toDouble() / expected - 1) < 0.03);
    // Detecting the lane's bands again keeps the method.
    area->setCurrentLane(lane);
    area->laneAutoBands();
    QCOMPARE(lane->bands().size(), 1);
    // Re-detecting through the area's own laneAutoBands must still produce enhanced bands, which
    // carry the enhancedIntegral property.
    QVERIFY(lane->bands().first()->property("enhancedIntegral").isValid());
}

QTEST_GUILESS_MAIN(TestEnhancedDetection)
#include "tst_enhanced_detection.moc"
