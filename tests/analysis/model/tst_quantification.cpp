// Quantification: band integrals, lane shares, background value, molecular weights and contents,
// checked against hand-computed values.
#include "ImageBuffer.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisQuantifier.h"
#include "WzBand.h"
#include "WzLane.h"

#include <QtTest>

#include <cmath>

namespace {

// Writes value into every pixel through the row accessor for the depth: a 16-bit image takes it as
// uint16_t, any other depth as uint8_t, so a value above 255 keeps only its low byte in an 8-bit
// image.
void fill(ImageBuffer &image, int value)
{
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            if (image.bitDepth == 16)
                image.lines(y)[x] = uint16_t(value);
            else
                image.lines8bit(y)[x] = uint8_t(value);
        }
    }
}

// Same depth choice for one sample; x and y are used as given, so callers keep them inside the
// image.
void setPixel(ImageBuffer &image, int x, int y, int value)
{
    if (image.bitDepth == 16)
        image.lines(uint32_t(y))[x] = uint16_t(value);
    else
        image.lines8bit(uint32_t(y))[x] = uint8_t(value);
}

// One area with one lane over the whole image.
struct Model {
    // Carries the image and the background, black-band and zoom settings that the tests change
    // between measurements.
    WzAnalysisAreaList list;
    // The one area that lanes are added to, set in the constructor to cover the whole image.
    WzAnalysisArea *area = nullptr;

    // Gives the list the image first, then adds one area as large as the image, so image and view
    // coordinates agree at the default zoom.
    explicit Model(ImageBuffer *image)
    {
        list.setImageBuffer(image);
        area = list.addArea(QRect(0, 0, int(image->width), int(image->height)));
    }
    // Spans columns left to right and rows 0 to the area's bottom, so a band at any image row fits
    // inside the lane.
    WzLane *lane(int left, int right)
    {
        return area->addLane(QRect(QPoint(left, 0), QPoint(right, area->displayRect().bottom())));
    }
};

// A band whose summed region is the single pixel (x, y): rectangle (x, y) to (x + 1, y + 1).
WzBand *pixelBand(WzLane *lane, int y)
{
    // The rectangle is 2 × 2, but its bottom row and right column are not summed, leaving the one
    // sample at the lane's left column: a lane from 0 to 5 with y = 10 gives corners (0, 10) and
    // (1, 11).
    WzBand *band = lane->addBand(QRect(QPoint(lane->displayRect().left(), y), QPoint(lane->displayRect().left() + 1, y + 1)));
    // Sums the image under the band into its gray amount and peak row, so callers get a measured
    // band.
    band->calcAnalysisData();
    return band;
}

// Keeps the lane's band order, so a comparison checks both the texts and their order.
QStringList percentTexts(const WzLane *lane)
{
    QStringList texts;
    for (const WzBand *band : lane->bands())
        texts << band->grayPercentStr();
    return texts;
}

} // namespace

class TestQuantification : public QObject {
    Q_OBJECT
private slots:
    void bandIntegral_data();
    void bandIntegral();
    void peakRowIsTheFirstLargestRow();
    void bandWithoutRowsHasNoPeakAtAnyZoom();
    void bandsBeyondTheImageSumOnlyWhatIsInside();
    void missingOrUnsupportedImageKeepsTheValues();
    void lanePercentages_data();
    void lanePercentages();
    void settingsRecomputeAmountsAndPercentages();
    void backgroundValue_data();
    void backgroundValue();
    void calibrationInterpolatesAndExtrapolates();
    void molecularWeightsFromTheMarkerLane();
    void molecularWeightEntries_data();
    void molecularWeightEntries();
    void markerPositionsAreImageRowsWhateverTheZoom();
    void contentRelativeToTheStandardBand();
    void resultListOfTheFirstArea();
};

// Fill 7 around a 2 × 2 block of sample; each row expects the sum of those four samples: dark
// bands count the depth's maximum minus the sample, and with subtraction only the part on the
// band's side of the background counts, the rest giving 0.
void TestQuantification::bandIntegral_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("sample");
    QTest::addColumn<bool>("blackBand");
    QTest::addColumn<bool>("subtract");
    QTest::addColumn<int>("background");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("bright") << 16 << 1000 << false << false << 0 << quint64(4000);
    // 65535 − 1000 = 64535 per sample; the 8-bit row below takes 255 − 100 = 155.
    QTest::newRow("dark 16-bit") << 16 << 1000 << true << false << 0 << quint64(4 * 64535);
    QTest::newRow("dark 8-bit") << 8 << 100 << true << false << 0 << quint64(4 * 155);
    QTest::newRow("bright below background") << 16 << 1000 << false << true << 1200 << quint64(0);
    // Bright: 1500 − 1200 = 300 per sample is kept, while 1000 under 1200 gives 0; dark bands take
    // 1200 − 1000 = 200 and give 0 for the brighter sample.
    QTest::newRow("bright above background") << 16 << 1500 << false << true << 1200 << quint64(4 * 300);
    QTest::newRow("dark below background") << 16 << 1000 << true << true << 1200 << quint64(4 * 200);
    QTest::newRow("dark above background") << 16 << 1500 << true << true << 1200 << quint64(0);
    // A background of -1 means none was measured, so subtraction is switched on but nothing is
    // taken away.
    QTest::newRow("no background measured") << 16 << 1000 << false << true << -1 << quint64(4000);
}

void TestQuantification::bandIntegral()
{
    QFETCH(int, depth);
    QFETCH(int, sample);
    QFETCH(bool, blackBand);
    QFETCH(bool, subtract);
    QFETCH(int, background);
    QFETCH(quint64, expected);
    ImageBuffer image;
    // The depth comes from the row, so the same block is written through the 8- or 16-bit
    // accessor.
    QVERIFY(image.allocate(10, 10, uint32_t(depth)));
    fill(image, 7);
    for (int y = 2; y <= 3; ++y)
        for (int x = 2; x <= 3; ++x)
            setPixel(image, x, y, sample);
    Model model(&image);
    // Columns 2 to 4 hold the band's columns inside the lane.
    WzLane *lane = model.lane(2, 4);
    // A 3 × 3 rectangle sums 2 × 2 samples: its bottom row and right column are not summed.
    WzBand *band = lane->addBand(QRect(2, 2, 3, 3));
    // No calcAnalysisData follows: the amount read below already reflects all three list settings,
    // so setting them brings the band up to date.
    model.list.setBackgroundValue(background);
    model.list.setSubtractBackground(subtract);
    model.list.setBlackBand(blackBand);
    QCOMPARE(band->grayAmount(), expected);
}

void TestQuantification::peakRowIsTheFirstLargestRow()
{
    ImageBuffer image;
    QVERIFY(image.allocate(20, 20, 16));
    Model model(&image);
    WzLane *lane = model.lane(0, 10);
    // Rows 4 to 11 are summed; row 12, the bottom, is not.
    WzBand *band = lane->addBand(QRect(QPoint(0, 4), QPoint(10, 12)));
    band->calcAnalysisData();
    // All rows sum to 0: the top row.
    QCOMPARE(band->peakRow(), 4);
    // Rows 7 and 9 each sum 50, a tie that the earlier row wins.
    setPixel(image, 3, 7, 50);
    setPixel(image, 5, 9, 50);
    setPixel(image, 5, 12, 90); // bottom row, not summed
    band->calcAnalysisData();
    QCOMPARE(band->peakRow(), 7);
    QCOMPARE(band->grayAmount(), quint64(100));
    // At zoom 150 the view row is 7 × 150 / 100 = 10.5, cut to 10.
    model.list.setZoom(150);
    QCOMPARE(band->peakY(), 10);
}

void TestQuantification::bandWithoutRowsHasNoPeakAtAnyZoom()
{
    ImageBuffer image;
    QVERIFY(image.allocate(20, 20, 16));
    fill(image, 300);
    Model model(&image);
    WzLane *lane = model.lane(0, 10);
    WzBand *band = lane->addBand(QRect(0, 5, 11, 1)); // top == bottom: no summed row
    band->calcAnalysisData();
    QCOMPARE(band->grayAmount(), quint64(0));
    // -1 marks a band with no summed row.
    QCOMPARE(band->peakRow(), -1);
    // The -1 is returned as it is at each zoom, not scaled: zoom 1000 would otherwise give -10.
    for (int zoom : {33, 100, 150, 1000}) {
        model.list.setZoom(zoom);
        QCOMPARE(band->peakY(), -1);
    }
}

void TestQuantification::bandsBeyondTheImageSumOnlyWhatIsInside()
{
    ImageBuffer image;
    QVERIFY(image.allocate(8, 6, 16));
    fill(image, 10);
    Model model(&image);
    // Lane and band reach beyond the 8 × 6 image on every side; only the part inside is summed.
    WzLane *lane = model.lane(-20, 30);
    WzBand *band = lane->addBand(QRect(QPoint(-20, -5), QPoint(30, 40)));
    band->calcAnalysisData();
    // 8 × 6 samples of 10 = 480: the unsummed bottom row and right column lie outside the image,
    // so every sample counts.
    QCOMPARE(band->grayAmount(), quint64(8 * 6 * 10));
    // Every row sums alike, so the first image row is the peak.
    QCOMPARE(band->peakRow(), 0);
    // Rows 50 to 60 lie below the image, so no row is summed.
    WzBand *outside = lane->addBand(QRect(QPoint(-20, 50), QPoint(30, 60)));
    outside->calcAnalysisData();
    QCOMPARE(outside->grayAmount(), quint64(0));
    QCOMPARE(outside->peakRow(), -1);
}

void TestQuantification::missingOrUnsupportedImageKeepsTheValues()
{
    ImageBuffer image;
    QVERIFY(image.allocate(10, 10, 16));
    fill(image, 5);
    Model model(&image);
    // QRect(0, 0, 5, 5) sums 4 × 4 samples of 5 = 80.
    WzBand *band = model.lane(0, 9)->addBand(QRect(0, 0, 5, 5));
    band->calcAnalysisData();
    QCOMPARE(band->grayAmount(), quint64(80));

    // Without an image the call warns and leaves the band's values as they were.
    band->setImageBuffer(nullptr);
    QTest::ignoreMessage(QtWarningMsg, "Band.calcAnalysisData, imageBuffer == nullptr");
    band->calcAnalysisData();
    QCOMPARE(band->grayAmount(), quint64(80));

    ImageBuffer rgb;
    // Three channels of 8 bits is not one of the depths the band sums.
    QVERIFY(rgb.allocate(10, 10, 8, 3));
    band->setImageBuffer(&rgb);
    QTest::ignoreMessage(QtWarningMsg, "Band.calcAnalysisData, bitDepth != 8/16 ");
    band->calcAnalysisData();
    QCOMPARE(band->grayAmount(), quint64(80));
    // The peak row of the earlier measurement stays as well.
    QCOMPARE(band->peakRow(), 0);
}

void TestQuantification::lanePercentages_data()
{
    QTest::addColumn<QList<int>>("amounts");
    QTest::addColumn<QStringList>("texts");
    // 1/3 shows as 0.333 twice; the last band gets 1 − 0.666 = 0.334, so the texts add up to
    // 1.000.
    QTest::newRow("thirds: the last band takes the residue") << QList<int>{1, 1, 1} << QStringList{"0.333", "0.333", "0.334"};
    QTest::newRow("two to one adds up") << QList<int>{2, 1} << QStringList{"0.667", "0.333"};
    QTest::newRow("quarters") << QList<int>{100, 300} << QStringList{"0.250", "0.750"};
    QTest::newRow("one band") << QList<int>{42} << QStringList{"1.000"};
    // With no gray in the lane a warning is logged and the texts are empty, while the numeric
    // share stays finite.
    QTest::newRow("nothing to share: empty cells, never nan") << QList<int>{0, 0} << QStringList{"", ""};
}

void TestQuantification::lanePercentages()
{
    QFETCH(QList<int>, amounts);
    QFETCH(QStringList, texts);
    ImageBuffer image;
    QVERIFY(image.allocate(10, 40, 16));
    Model model(&image);
    WzLane *lane = model.lane(0, 5);
    // Sample i goes to row 5 × i of column 0, the lane's left column, so each pixel band measures
    // exactly one amount.
    for (int i = 0; i < amounts.size(); ++i)
        setPixel(image, 0, 5 * i, amounts.at(i));
    for (int i = 0; i < amounts.size(); ++i)
        pixelBand(lane, 5 * i);
    // Empty expected texts mark the all-zero row, which warns.
    if (texts.first().isEmpty())
        QTest::ignoreMessage(QtWarningMsg, "Lane.calcGrayPercent, the bands of the lane hold no gray");
    lane->calcGrayPercent();
    QCOMPARE(percentTexts(lane), texts);
    for (const WzBand *band : lane->bands())
        QVERIFY(std::isfinite(band->grayPercent()));
}

void TestQuantification::settingsRecomputeAmountsAndPercentages()
{
    ImageBuffer image;
    QVERIFY(image.allocate(10, 20, 8));
    fill(image, 200);
    // The bands hold 250 and 225: 250 / 475 = 0.526 and 225 / 475 = 0.474; the samples of 200
    // elsewhere are not summed.
    setPixel(image, 0, 0, 250);
    setPixel(image, 0, 5, 225);
    Model model(&image);
    WzLane *lane = model.lane(0, 5);
    pixelBand(lane, 0);
    pixelBand(lane, 5);
    lane->calcGrayPercent();
    QCOMPARE(percentTexts(lane), (QStringList{"0.526", "0.474"}));
    // Bright bands over a background of 200: 50 and 25.
    model.list.setBackgroundValue(200);
    // calcGrayPercent is not called again: changing the settings recomputes amounts and
    // percentages.
    model.list.setSubtractBackground(true);
    QCOMPARE(lane->bands().at(0)->grayAmount(), quint64(50));
    QCOMPARE(percentTexts(lane), (QStringList{"0.667", "0.333"}));
    // Read as dark bands there is nothing below the background.
    QTest::ignoreMessage(QtWarningMsg, "Lane.calcGrayPercent, the bands of the lane hold no gray");
    // Dark: 200 − 250 and 200 − 225 are below zero, so both amounts are 0.
    model.list.setBlackBand(true);
    QCOMPARE(percentTexts(lane), (QStringList{"", ""}));
}

void TestQuantification::backgroundValue_data()
{
    QTest::addColumn<QRect>("viewRect");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("expected");
    // Left half of the image holds 100, right half 300; columns 0…9 and 10…19.
    QTest::newRow("inside the left half") << QRect(QPoint(1, 1), QPoint(6, 6)) << 100 << 100;
    // Columns 5 to 14 of rows 0 to 3: five columns of 100 and five of 300, giving 200.
    QTest::newRow("across the halves, right column excluded") << QRect(QPoint(5, 0), QPoint(15, 4)) << 100 << 200;
    // The reversed corners measure the same rectangle.
    QTest::newRow("drawn up and to the left") << QRect(QPoint(15, 4), QPoint(5, 0)) << 100 << 200;
    // At zoom 200 the view corners halve to image (5, 0) and (15, 4), the rectangle of the row
    // above.
    QTest::newRow("at zoom 200") << QRect(QPoint(10, 0), QPoint(30, 8)) << 200 << 200;
    // Clipped to columns 12 to 19, all of them 300.
    QTest::newRow("reaching beyond the image") << QRect(QPoint(12, -30), QPoint(90, 90)) << 100 << 300;
    // A rectangle of no size still measures the one pixel (14, 3).
    QTest::newRow("a click measures the pixel under it") << QRect(QPoint(14, 3), QPoint(14, 3)) << 100 << 300;
    // No sample inside the image: -1 and a warning.
    QTest::newRow("outside the image") << QRect(QPoint(40, 40), QPoint(60, 60)) << 100 << -1;
}

void TestQuantification::backgroundValue()
{
    QFETCH(QRect, viewRect);
    QFETCH(int, zoom);
    QFETCH(int, expected);
    ImageBuffer image;
    QVERIFY(image.allocate(20, 10, 16));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            setPixel(image, x, y, x < 10 ? 100 : 300);
    if (expected < 0)
        QTest::ignoreMessage(QtWarningMsg, "ImageView::calcBackgroundValue, the rectangle holds no sample of the image");
    QCOMPARE(WzAnalysisQuantifier::calcBackgroundValue(&image, viewRect, zoom), expected);
}

void TestQuantification::calibrationInterpolatesAndExtrapolates()
{
    // Pairs are (image row, weight) and 499 is the last row mapped; a row between two pairs lies
    // on the straight line between them: row 150 is midway between 100 and 50.
    const QMap<int, double> map = WzAnalysisQuantifier::buildCalibration({{100, 100}, {200, 50}, {300, 25}}, 499);
    QCOMPARE(map.value(100), 100.0);
    QCOMPARE(map.value(150), 75.0);
    QCOMPARE(map.value(250), 37.5);
    // Above the first pair the first segment's slope of −0.5 per row continues: row 50 gives 125,
    // row 0 gives 150.
    QCOMPARE(map.value(50), 125.0);
    QCOMPARE(map.value(0), 150.0);
    // Below the last pair the slope is −0.25 per row: row 350 gives 25 − 12.5 = 12.5.
    QCOMPARE(map.value(350), 12.5);
    // The last segment continued downward reaches 0 at row 400: no weight there or below.
    QVERIFY(map.contains(399));
    QVERIFY(!map.contains(400));
    QVERIFY(!map.contains(450));
    for (double weight : map)
        QVERIFY(weight > 0 && std::isfinite(weight));
    // One pair makes no line, so the map is empty.
    QVERIFY(WzAnalysisQuantifier::buildCalibration({{100, 100}}, 499).isEmpty());
}

void TestQuantification::molecularWeightsFromTheMarkerLane()
{
    ImageBuffer image;
    QVERIFY(image.allocate(40, 500, 16));
    Model model(&image);
    // setMolecularOption counts lanes from 1, so lane 1 is this first lane; its bands' peak rows
    // pair with the weights in order.
    WzLane *marker = model.lane(0, 9);
    WzLane *sample = model.lane(20, 29);
    // Markers at rows 100, 200 and 300 take 100, 50 and 25; the sample lane peaks at rows 150 and
    // 380.
    for (int row : {100, 200, 300})
        setPixel(image, 0, row, 1000);
    setPixel(image, 20, 150, 1000);
    setPixel(image, 20, 380, 1000);
    for (int row : {100, 200, 300})
        pixelBand(marker, row);
    WzBand *middle = pixelBand(sample, 150);
    WzBand *low = pixelBand(sample, 380);

    WzAnalysisQuantifier q;
    q.setMolecularOption(1, {100, 50, 25});
    q.calcMolecularQuantity(&model.list);
    QCOMPARE(marker->bands().at(1)->molecularQuantity(), 50.0);
    // Row 150 lies midway between the markers at 100 and 200: 75.
    QCOMPARE(middle->molecularQuantity(), 75.0);
    // Below the smallest marker the line would give 5; far below, nothing (not 0 and negative).
    QCOMPARE(low->molecularQuantity(), 5.0);
    setPixel(image, 20, 380, 0);
    setPixel(image, 20, 450, 1000);
    // Deleting the band takes it off the lane before a new one is measured at row 450.
    delete low;
    WzBand *lowest = pixelBand(sample, 450);
    QCOMPARE(lowest->peakRow(), 450);
    q.calcMolecularQuantity(&model.list);
    // Row 450 lies past row 400, where the line reaches 0, so the band reads 0 rather than a
    // negative weight.
    QCOMPARE(lowest->molecularQuantity(), 0.0);

    // More weights than marker bands: the pairs up to the shorter list.
    q.setMolecularOption(1, {100, 50, 25, 10});
    // Four weights and three markers make three pairs, so the line and row 150 keep their values.
    q.calcMolecularQuantity(&model.list);
    QCOMPARE(middle->molecularQuantity(), 75.0);
    // More marker bands than weights.
    setPixel(image, 0, 350, 1000);
    // Four markers and three weights: the marker at row 350 gets no pair.
    pixelBand(marker, 350);
    q.setMolecularOption(1, {100, 50, 25});
    q.calcMolecularQuantity(&model.list);
    QCOMPARE(middle->molecularQuantity(), 75.0);

    // Fewer than two marker bands left: the old calibration goes, every band reads 0.
    delete marker->bands().at(3);
    delete marker->bands().at(2);
    delete marker->bands().at(1);
    q.calcMolecularQuantity(&model.list);
    // The calibration is emptied rather than kept from the previous call.
    QVERIFY(q.calibration.isEmpty());
    QCOMPARE(middle->molecularQuantity(), 0.0);
    QCOMPARE(marker->bands().at(0)->molecularQuantity(), 0.0);
}

void TestQuantification::molecularWeightEntries_data()
{
    QTest::addColumn<QVariantList>("numbers");
    QTest::addColumn<QList<double>>("weights");
    // Numbers are taken as they are; 150.5 is compared after a round trip through float.
    QTest::newRow("numbers") << QVariantList{250, 150.5, 100} << QList<double>{250, double(150.5f), 100};
    // Texts are trimmed and blank entries skipped.
    QTest::newRow("texts with blank lines") << QVariantList{"250", " 150 ", "", "100", "  "} << QList<double>{250, 150, 100};
    // Any entry that is not a positive number refuses the whole list, leaving it empty and logging
    // a warning.
    QTest::newRow("not a weight refuses the list") << QVariantList{"250", "abc", "100"} << QList<double>{};
    QTest::newRow("zero refuses the list") << QVariantList{250, 0, 100} << QList<double>{};
    QTest::newRow("negative refuses the list") << QVariantList{"250", "-5"} << QList<double>{};
}

void TestQuantification::molecularWeightEntries()
{
    QFETCH(QVariantList, numbers);
    QFETCH(QList<double>, weights);
    WzAnalysisQuantifier q;
    // A previous list, so the test shows that it is replaced, by an empty list when refused.
    q.molecularNumbers = {1, 2, 3};
    if (weights.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setMolecularOption, not a molecular weight"));
    q.setMolecularOption(2, numbers);
    // The lane number 2 is stored as index 1 even when the weights are refused.
    QCOMPARE(q.molecularLaneIndex, 1);
    QCOMPARE(q.molecularNumbers, weights);
}

void TestQuantification::markerPositionsAreImageRowsWhateverTheZoom()
{
    // Marker peaks one row apart collide in view rows at zoom 33; in image rows they never do.
    ImageBuffer image;
    QVERIFY(image.allocate(30, 200, 16));
    Model model(&image);
    WzLane *marker = model.lane(0, 9);
    for (int row : {100, 101, 102})
        setPixel(image, 0, row, 500);
    for (int row : {100, 101, 102})
        pixelBand(marker, row);
    // At zoom 33 rows 100, 101 and 102 become 33, 33.33 and 33.66, all cut to view row 33.
    model.list.setZoom(33);
    WzAnalysisQuantifier q;
    q.setMolecularOption(1, {300, 200, 100});
    q.calcMolecularQuantity(&model.list);
    // Each marker keeps its own weight because the calibration pairs image rows.
    QCOMPARE(marker->bands().at(0)->molecularQuantity(), 300.0);
    QCOMPARE(marker->bands().at(1)->molecularQuantity(), 200.0);
    QCOMPARE(marker->bands().at(2)->molecularQuantity(), 100.0);
    for (double weight : q.calibration)
        QVERIFY(std::isfinite(weight));
}

void TestQuantification::contentRelativeToTheStandardBand()
{
    ImageBuffer image;
    QVERIFY(image.allocate(30, 40, 16));
    setPixel(image, 0, 0, 5000);
    setPixel(image, 0, 10, 2500);
    setPixel(image, 20, 0, 7500);
    Model model(&image);
    WzLane *first = model.lane(0, 9);
    WzLane *second = model.lane(20, 29);
    // The standard is the band that contentLaneIndex and contentBandIndex pick below, both counted
    // from 0.
    WzBand *standard = pixelBand(first, 0);
    WzBand *half = pixelBand(first, 10);
    WzBand *other = pixelBand(second, 0);

    WzAnalysisQuantifier q;
    // Each band gets content × its gray / the standard's gray: 10 × 2500 / 5000 = 5 in the same
    // lane, 10 × 7500 / 5000 = 15 in the other lane.
    q.content = 10;
    q.contentLaneIndex = 0;
    q.contentBandIndex = 0;
    q.calcContent(&model.list);
    QCOMPARE(standard->contentStr(), QStringLiteral("10.000"));
    QCOMPARE(half->content(), 5.0);
    QCOMPARE(half->contentStr(), QStringLiteral("5.000"));
    QCOMPARE(other->contentStr(), QStringLiteral("15.000"));

    // A standard band without gray: empty cells and a warning, never "inf" or "nan".
    setPixel(image, 0, 0, 0);
    // A band keeps its old amount until measured again, so calcAnalysisData runs after each pixel
    // change.
    standard->calcAnalysisData();
    QTest::ignoreMessage(QtWarningMsg, "calcContent, the standard band holds no gray");
    q.calcContent(&model.list);
    QCOMPARE(half->contentStr(), QString());
    QCOMPARE(other->content(), 0.0);

    // A standard that is no band any more leaves no contents from the old one behind.
    setPixel(image, 0, 0, 5000);
    standard->calcAnalysisData();
    q.calcContent(&model.list);
    QCOMPARE(half->contentStr(), QStringLiteral("5.000"));
    // Band index 5 is past the lane's two bands: with no standard every content is cleared.
    q.contentBandIndex = 5;
    q.calcContent(&model.list);
    QCOMPARE(half->contentStr(), QString());
}

void TestQuantification::resultListOfTheFirstArea()
{
    ImageBuffer image;
    QVERIFY(image.allocate(30, 40, 16));
    setPixel(image, 0, 0, 300);
    setPixel(image, 0, 10, 100);
    Model model(&image);
    WzLane *first = model.lane(0, 9);
    model.lane(20, 29);
    pixelBand(first, 0);
    pixelBand(first, 10);
    first->calcGrayPercent();

    WzAnalysisQuantifier q;
    // One list per lane of the first area, each holding one map per band.
    QVariantList results = q.refresh(&model.list);
    QCOMPARE(results.size(), 2);
    // The second lane has no bands, so its list is empty.
    QCOMPARE(results.at(1).toList().size(), 0);
    const QVariantMap top = results.at(0).toList().at(0).toMap();
    QCOMPARE(top.value("grayAmount").toULongLong(), quint64(300));
    // 300 / (300 + 100) = 0.750.
    QCOMPARE(top.value("grayPercentStr").toString(), QStringLiteral("0.750"));
    QVERIFY(top.contains("contentStr"));
    // The molecular weight enters the maps only while molecularQuantityEnabled is set.
    QVERIFY(!top.contains("molecularQuantity"));
    q.molecularQuantityEnabled = true;
    results = q.refresh(&model.list);
    QVERIFY(results.at(0).toList().at(1).toMap().contains("molecularQuantity"));

    WzAnalysisAreaList empty;
    // A list without areas gives no results.
    QVERIFY(q.refresh(&empty).isEmpty());
}

QTEST_GUILESS_MAIN(TestQuantification)
#include "tst_quantification.moc"
