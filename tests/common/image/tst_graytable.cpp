// Window table rule and the raster record's statistics and lookups.
#include "ImageBuffer.h"
#include "WzGrayTable.h"

#include <QtTest>

class TestGrayTable : public QObject {
    Q_OBJECT
private slots:
    void degenerateWindowsAreUniformAndNotRecorded_data();
    void degenerateWindowsAreUniformAndNotRecorded();
    void oneApartIsAStep();
    void fullAndClampedWindowsReproduceConstruction();
    void narrowWindowEdges();
    void minMaxOfUniformRaster();
    void minMaxRefusesShortRaster();
    void lookupsStayInsideRaster();
    void allocationRefusesAbsurdSizes();
};

// Windows that are equal, reversed, or that collapse once clamped to 0..65535.
void TestGrayTable::degenerateWindowsAreUniformAndNotRecorded_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("equal") << 100 << 100;
    QTest::newRow("reversed") << 200 << 100;
    QTest::newRow("both clamped to top") << 70000 << 80000;
    QTest::newRow("both below zero") << -20 << -10;
}

void TestGrayTable::degenerateWindowsAreUniformAndNotRecorded()
{
    QFETCH(int, low);
    QFETCH(int, high);
    ImageBuffer b;
    // A valid window is set first, so the test can check that the degenerate call leaves it
    // recorded.
    b.updateGray16Table(10, 2000);
    b.updateGray16Table(low, high);
    // A degenerate window fills the whole table with the uniform mid gray 127.
    for (int v = 0; v < 65536; ++v)
        QCOMPARE(int(b.gray16Table[v]), 127);
    // low and high keep the last valid window.
    QCOMPARE(b.low, 10);
    QCOMPARE(b.high, 2000);
}

// Values up to 100 map to 0 and values from 101 map to 255. The recorded window stays at 0 and
// 65535.
void TestGrayTable::oneApartIsAStep()
{
    ImageBuffer b;
    b.updateGray16Table(100, 101);
    QCOMPARE(int(b.gray16Table[0]), 0);
    QCOMPARE(int(b.gray16Table[100]), 0);
    QCOMPARE(int(b.gray16Table[101]), 255);
    QCOMPARE(int(b.gray16Table[65535]), 255);
    QCOMPARE(b.low, 0);
    QCOMPARE(b.high, 65535);
}

void TestGrayTable::fullAndClampedWindowsReproduceConstruction()
{
    ImageBuffer fresh;
    // A fresh buffer's table already holds v >> 8, the same table a full window builds.
    for (int v = 0; v < 65536; ++v)
        QCOMPARE(int(fresh.gray16Table[v]), v >> 8);

    ImageBuffer full;
    full.updateGray16Table(0, 65535);
    ImageBuffer clamped;
    // Bounds outside 0..65535 are clamped when building, so this table equals the full window's.
    clamped.updateGray16Table(-50, 70000);
    for (int v = 0; v < 65536; ++v) {
        QCOMPARE(int(full.gray16Table[v]), v >> 8);
        QCOMPARE(int(clamped.gray16Table[v]), v >> 8);
    }
    // The window is recorded as passed, not as clamped.
    QCOMPARE(clamped.low, -50);
    QCOMPARE(clamped.high, 70000);
}

void TestGrayTable::narrowWindowEdges()
{
    uint8_t t[65536];
    // In a window exactly 256 wide, each entry is v - 1000, with 0 below the window and 255 above
    // it.
    QCOMPARE(WzGrayTable::build(t, 1000, 1255), WzGrayTable::Result::Applied);
    const struct {
        int v, expected;
    } cases[] = {{0, 0}, {999, 0}, {1000, 0}, {1001, 1}, {1127, 127}, {1128, 128}, {1254, 254}, {1255, 255}, {1256, 255}, {65535, 255}};
    for (const auto &c : cases)
        QVERIFY2(t[c.v] == c.expected, qPrintable(QString("entry %1 = %2").arg(c.v).arg(t[c.v])));
    // A window narrower than 256 grays: entry H stays just below 256.
    QCOMPARE(WzGrayTable::build(t, 0, 9), WzGrayTable::Result::Applied);
    // A window 10 wide tops out at 230 inside it. Only values past its upper bound reach 255.
    QCOMPARE(int(t[9]), 230); // floor(9 * 256 / 10)
    QCOMPARE(int(t[10]), 255);
}

void TestGrayTable::minMaxOfUniformRaster()
{
    ImageBuffer b;
    QVERIFY(b.allocate(7, 5, 16));
    for (int i = 0; i < 35; ++i)
        b.data16[i] = 500;
    int mn = -1, mx = -1;
    // On a uniform raster the minimum and maximum are both 500. Passing them on gives the
    // degenerate window, hence 127.
    b.getMinMax(mn, mx);
    QCOMPARE(mn, 500);
    QCOMPARE(mx, 500);
    b.updateGray16Table(mn, mx);
    QCOMPARE(int(b.gray16Table[500]), 127);

    // The extremes go in the first and last pixels to check that the scan covers both ends.
    b.data16[34] = 65535;
    b.data16[0] = 3;
    b.getMinMax(mn, mx);
    QCOMPARE(mn, 3);
    QCOMPARE(mx, 65535);
}

void TestGrayTable::minMaxRefusesShortRaster()
{
    // A header that claims more pixels than the raster holds must not be scanned past its end.
    ImageBuffer b;
    QVERIFY(b.allocate(4, 4, 16));
    b.height = 100;
    int mn = -7, mx = -7;
    // getMinMax warns and leaves both outputs untouched when the claimed size exceeds the raster,
    // or when no raster exists.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getMinMax"));
    b.getMinMax(mn, mx);
    QCOMPARE(mn, -7);
    QCOMPARE(mx, -7);

    ImageBuffer none;
    none.bitDepth = 12;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getMinMax"));
    none.getMinMax(mn, mx);
    QCOMPARE(mn, -7);
}

void TestGrayTable::lookupsStayInsideRaster()
{
    // The lookups take (row, column). In a 3-wide raster, pixel 5 is row 1, column 2, and 0xff00
    // >> 8 gives 0xff.
    ImageBuffer b;
    QVERIFY(b.allocate(3, 2, 16));
    b.data16[5] = 0xff00;
    uint8_t g = 9;
    QVERIFY(b.displayGrayAt(1, 2, g));
    QCOMPARE(int(g), 0xff);
    // Row 2 and column 3 are both out of range: the lookup returns false and sets the output to 0.
    QVERIFY(!b.displayGrayAt(2, 0, g));
    QCOMPARE(int(g), 0);
    QVERIFY(!b.displayGrayAt(0, 3, g));

    int raw = -1;
    QVERIFY(b.rawGrayAt(1, 2, raw));
    QCOMPARE(raw, 0xff00);
    QVERIFY(!b.rawGrayAt(5, 5, raw));
    QCOMPARE(raw, 0);

    // lines returns a pointer to the start of a row, and null for a row past the end. Each
    // accessor warns and returns null for the wrong bit depth.
    QVERIFY(b.lines(1) == b.data16 + 3);
    QVERIFY(b.lines(2) == nullptr);
    QTest::ignoreMessage(QtWarningMsg, "ImageBuffer::lines8bit, bitDepth != 8");
    QVERIFY(b.lines8bit(0) == nullptr);

    ImageBuffer b8;
    QVERIFY(b8.allocate(2, 2, 8));
    b8.data8[3] = 200;
    QVERIFY(b8.displayGrayAt(1, 1, g));
    QCOMPARE(int(g), 200);
    QTest::ignoreMessage(QtWarningMsg, "ImageBuffer::lines, bitDepth != 16");
    QVERIFY(b8.lines(0) == nullptr);
}

void TestGrayTable::allocationRefusesAbsurdSizes()
{
    // Zero sizes and huge byte counts are refused. (2^32 - 1)² × 2 exceeds 2^64, so the size
    // product has to be checked for overflow.
    QVERIFY(!ImageBuffer::allocateRaster(0, 10, 2, 1));
    QVERIFY(!ImageBuffer::allocateRaster(1u << 20, 1u << 20, 2, 1));
    QVERIFY(!ImageBuffer::allocateRaster(0xffffffffull, 0xffffffffull, 2, 1));
    ImageBuffer b;
    QVERIFY(b.allocate(2, 2, 16));
    // A refused allocate keeps the previous raster: 2 × 2 pixels at 2 bytes each is 8 bytes.
    QVERIFY(!b.allocate(1u << 20, 1u << 20, 16));
    QCOMPARE(b.width, 2u); // unchanged on refusal
    QCOMPARE(b.bufferSize, 8u);
}

QTEST_APPLESS_MAIN(TestGrayTable)
#include "tst_graytable.moc"
