// The marker file a capture's name leads to, and the median filter of 8-bit saves.
#include "WzImagePaths.h"
#include "WzMedianFilter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <vector>

class TestImagePaths : public QObject {
    Q_OBJECT
private slots:
    void markerNames_data();
    void markerNames();
    void markerNeedsItsFolder();
    void medianKernel_data();
    void medianKernel();
    void medianFilterMatchesNeighbourhoodMedian_data();
    void medianFilterMatchesNeighbourhoodMedian();
    void medianFilterRefusesOtherRasters();
};

// The marker name comes from the last valid date-time stamp in the file name. Dots in the time
// become dashes. Exposure and frame suffixes are dropped, but a trailing -N uniqueness count is
// kept.
void TestImagePaths::markerNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("marker");
    QTest::newRow("capture") << "IMG_2023-05-06_07.08.09.tif" << "marker_2023-05-06_07-08-09.tif";
    QTest::newRow("with exposure and frame") << "gel_2024-01-02_03.04.05_1sec500ms_2.tif"
                                             << "marker_2024-01-02_03-04-05.tif";
    QTest::newRow("sample with digits and dashes") << "lot-12-3-4_5.6.7_2024-01-02_03.04.05.tif"
                                                   << "marker_2024-01-02_03-04-05.tif";
    // A sample name that itself looks like a stamp loses to the later stamp.
    QTest::newRow("sample that is itself a date") << "2023-01-01_09.09.09_2024-02-03_04.05.06_1sec.tif"
                                                  << "marker_2024-02-03_04-05-06.tif";
    QTest::newRow("capture made unique in its second") << "gel_2024-01-02_03.04.05_1sec500ms_2-3.tif"
                                                       << "marker_2024-01-02_03-04-05-3.tif";
    QTest::newRow("no date") << "scan.tif" << "";
    QTest::newRow("loose digits are no date") << "run1-2-3_4.5.6.tif" << "";
    QTest::newRow("dots are dots") << "IMG_2023-05-06_07x08y09.tif" << "";
    QTest::newRow("impossible date") << "IMG_2023-13-45_25.61.61.tif" << "";
    // When the last stamp is invalid, nothing is returned, even though an earlier stamp is valid.
    QTest::newRow("last stamp invalid") << "2023-01-01_09.09.09_2024-02-30_04.05.06.tif" << "";
}

void TestImagePaths::markerNames()
{
    QFETCH(QString, file);
    QFETCH(QString, marker);
    QTemporaryDir dir;
    // getMarkerFilename returns an empty string unless the .nivo_marker folder exists beside the
    // file, so each row creates it.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral(".nivo_marker")));
    const QString result = WzImagePaths::getMarkerFilename(dir.filePath(file));
    if (marker.isEmpty())
        QCOMPARE(result, QString());
    else
        QCOMPARE(result, QFileInfo(dir.filePath(QStringLiteral(".nivo_marker/") + marker)).absoluteFilePath());
}

void TestImagePaths::markerNeedsItsFolder()
{
    QTemporaryDir dir;
    QCOMPARE(WzImagePaths::getMarkerFilename(dir.filePath(QStringLiteral("IMG_2023-05-06_07.08.09.tif"))), QString());
    // The writer's name does not need the folder yet.
    QCOMPARE(WzImagePaths::markerFileFor(dir.filePath(QStringLiteral("IMG_2023-05-06_07.08.09-2.tif"))),
             QFileInfo(dir.filePath(QStringLiteral(".nivo_marker/marker_2023-05-06_07-08-09-2.tif"))).absoluteFilePath());
}

// The kernel is odd and at least 3: an even request rounds up, and anything below 3 becomes 3.
void TestImagePaths::medianKernel_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("kernel");
    QTest::newRow("9") << 9 << 9;
    QTest::newRow("4 -> 5") << 4 << 5;
    QTest::newRow("2 -> 3") << 2 << 3;
    QTest::newRow("1 -> 3") << 1 << 3;
    QTest::newRow("0 -> 3") << 0 << 3;
    QTest::newRow("negative -> 3") << -7 << 3;
    QTest::newRow("3") << 3 << 3;
}

void TestImagePaths::medianKernel()
{
    QFETCH(int, requested);
    QFETCH(int, kernel);
    QCOMPARE(WzMedianFilter::kernelSize(requested), kernel);
}

void TestImagePaths::medianFilterMatchesNeighbourhoodMedian_data()
{
    QTest::addColumn<int>("requested");
    QTest::newRow("3") << 3;
    QTest::newRow("4 filters 5 x 5") << 4;
    QTest::newRow("9") << 9;
}

void TestImagePaths::medianFilterMatchesNeighbourhoodMedian()
{
    QFETCH(int, requested);
    // Only interior pixels, whose whole k × k window fits in the raster, are checked.
    const int w = 31, h = 23, k = WzMedianFilter::kernelSize(requested), half = k / 2;
    ImageBuffer buffer;
    QVERIFY(buffer.allocate(w, h, 8));
    for (int i = 0; i < w * h; ++i)
        buffer.data8[i] = uint8_t((i * 2654435761u) >> 24);
    // The filter works in place, so the original values are copied first to build the reference
    // windows.
    const std::vector<uint8_t> before(buffer.data8, buffer.data8 + w * h);

    QVERIFY(WzMedianFilter::medianFilter8(buffer, requested));
    for (int r = half; r < h - half; ++r) {
        for (int c = half; c < w - half; ++c) {
            std::vector<uint8_t> window;
            for (int dr = -half; dr <= half; ++dr)
                for (int dc = -half; dc <= half; ++dc)
                    window.push_back(before[size_t((r + dr) * w + c + dc)]);
            // k × k is odd, so the middle element after nth_element is the exact median.
            std::nth_element(window.begin(), window.begin() + window.size() / 2, window.end());
            QCOMPARE(int(buffer.data8[r * w + c]), int(window[window.size() / 2]));
        }
    }
}

void TestImagePaths::medianFilterRefusesOtherRasters()
{
    ImageBuffer sixteen;
    QVERIFY(sixteen.allocate(8, 8, 16));
    sixteen.data16[9] = 60000;
    // A 16-bit raster is refused and left unchanged, and an empty buffer is refused too.
    QVERIFY(!WzMedianFilter::medianFilter8(sixteen, 3));
    QCOMPARE(int(sixteen.data16[9]), 60000);
    ImageBuffer empty;
    QVERIFY(!WzMedianFilter::medianFilter8(empty, 3));
}

QTEST_GUILESS_MAIN(TestImagePaths)
#include "tst_image_paths.moc"
