// The held marker frame: brightness check, scaling across binnings, spread, file name.
#include "WzMarkerImage.h"

#include <QtTest>

#include <vector>

using namespace WzMarkerImage;

class TestMarkerImage : public QObject {
    Q_OBJECT
private slots:
    void brightnessCheck();
    void sameSizeIsCopied();
    void binnedMarkerScalesToCaptureSize();
    void spread();
    void fileName();
};

void TestMarkerImage::brightnessCheck()
{
    std::vector<uint16_t> frame(10 * 10, 0);
    const QSize size(10, 10);
    QCOMPARE(check(nullptr, size, 0), Check::NoFrame);
    QCOMPARE(check(frame.data(), QSize(0, 10), 0), Check::NoWidth);
    QCOMPARE(check(frame.data(), QSize(10, 0), 0), Check::NoHeight);
    QCOMPARE(check(frame.data(), size, 0), Check::Ok);
    QCOMPARE(check(frame.data(), size, -1), Check::Ok);
    // Sampled rows 2, 4, 6, 8 (step 10/5 = 2). Make their mean 99.5: half 99, half 100.
    for (int row : {2, 4, 6, 8})
        for (int x = 0; x < 10; ++x)
            frame[size_t(row * 10 + x)] = uint16_t(x < 5 ? 99 : 100);
    frame[0] = 60000; // row 0 is never sampled
    double sum = 0;
    qint64 count = 0;
    QCOMPARE(check(frame.data(), size, 100, &sum, &count), Check::TooDark);
    QCOMPARE(count, qint64(40));
    QCOMPARE(sum, 3980.0);
    QCOMPARE(check(frame.data(), size, 99), Check::Ok);
    // A frame of fewer than five rows is still sampled, never divided by zero.
    std::vector<uint16_t> thin(3 * 2, 500);
    QCOMPARE(check(thin.data(), QSize(3, 2), 100), Check::Ok);
}

void TestMarkerImage::sameSizeIsCopied()
{
    std::vector<uint16_t> frame(6 * 4);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint16_t(i * 100);
    QCOMPARE(scaleTo(frame.data(), QSize(6, 4), QSize(6, 4)), frame);
}

void TestMarkerImage::binnedMarkerScalesToCaptureSize()
{
    // A preview at binning 4 (8 × 6) for a capture at binning 1 (32 × 24): scaled by 4, centred.
    std::vector<uint16_t> frame(8 * 6, 1000);
    const std::vector<uint16_t> out = scaleTo(frame.data(), QSize(8, 6), QSize(32, 24));
    QCOMPARE(out.size(), size_t(32 * 24));
    QCOMPARE(out[size_t(12 * 32 + 16)], uint16_t(1000)); // centre keeps the value
    // Odd capture sizes (binning that does not divide the sensor) still come out exactly.
    const std::vector<uint16_t> odd = scaleTo(frame.data(), QSize(8, 6), QSize(33, 25));
    QCOMPARE(odd.size(), size_t(33 * 25));
    // A horizontal ramp stays a ramp: values rise left to right at the centre row.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            frame[size_t(y * 8 + x)] = uint16_t(x * 1000);
    const std::vector<uint16_t> ramp = scaleTo(frame.data(), QSize(8, 6), QSize(16, 12));
    for (int i = 1; i < 14; ++i)
        QVERIFY(ramp[size_t(6 * 16 + i)] >= ramp[size_t(6 * 16 + i - 1)]);
    QCOMPARE(ramp[size_t(6 * 16 + 8)], uint16_t(4000)); // target centre = source centre column 4
    QCOMPARE(ramp[size_t(6 * 16 + 9)], uint16_t(4500)); // half-way to column 5
}

void TestMarkerImage::spread()
{
    const uint16_t same[4] = {7, 7, 7, 7};
    QCOMPARE(standardDeviation(same, 4), qint64(0));
    const uint16_t two[4] = {0, 0, 10, 10};
    QCOMPARE(standardDeviation(two, 4), qint64(5));
    QCOMPARE(standardDeviation(nullptr, 4), qint64(0));
}

void TestMarkerImage::fileName()
{
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
    QCOMPARE(markerFilePath("/data/images", t), QString("/data/images/2026-03-04/.nivo_marker/marker_2026-03-04_05-06-07.tif"));
}

QTEST_APPLESS_MAIN(TestMarkerImage)
#include "tst_marker_image.moc"
