// Removal of the fluorescence circle: located edges, the ellipse fill, and every case in which the
// frame must stay as it is.
#include "WzFluorCircle.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void frame(ImageBuffer &buffer, uint32_t w, uint32_t h, uint16_t value)
{
    QVERIFY(buffer.allocate(w, h, 16));
    std::fill(buffer.data16, buffer.data16 + quint64(w) * h, value);
}

void block(ImageBuffer &buffer, uint32_t top, uint32_t bottom, uint32_t left, uint32_t right, uint16_t value)
{
    for (uint32_t r = top; r <= bottom; ++r)
        std::fill(buffer.data16 + quint64(r) * buffer.width + left, buffer.data16 + quint64(r) * buffer.width + right + 1,
                  value);
}

std::vector<uint16_t> pixels(const ImageBuffer &buffer)
{
    return std::vector<uint16_t>(buffer.data16, buffer.data16 + quint64(buffer.width) * buffer.height);
}

bool all(const ImageBuffer &buffer, uint16_t value)
{
    return std::all_of(buffer.data16, buffer.data16 + quint64(buffer.width) * buffer.height,
                       [value](uint16_t v) { return v == value; });
}

} // namespace

class TestFluorCircle : public QObject {
    Q_OBJECT
private slots:
    void darkBlockFillsTheFrame();
    void sumsDoNotOverflow();
    void unchangedFrames_data();
    void unchangedFrames();
    void brightDiscKeepsItsInside();
};

void TestFluorCircle::darkBlockFillsTheFrame()
{
    ImageBuffer buffer;
    frame(buffer, 600, 600, 1000);
    block(buffer, 100, 399, 150, 449, 0);
    WzFluorCircle::Edges edges;
    QVERIFY(WzFluorCircle::findEdges(buffer, edges));
    QCOMPARE(edges.top, 100);
    QCOMPARE(edges.bottom, 400);
    QCOMPARE(edges.left, 150);
    QCOMPARE(edges.right, 450);
    // The ellipse lies inside the block, its mean is 0, and the whole frame takes it.
    WzFluorCircle::removeFluorCircle(buffer);
    QVERIFY(all(buffer, 0));
}

void TestFluorCircle::sumsDoNotOverflow()
{
    // About 68 000 pixels of 64 000 inside the ellipse: more than 2^32 in total.
    ImageBuffer buffer;
    frame(buffer, 600, 600, 65535);
    block(buffer, 100, 399, 150, 449, 64000);
    WzFluorCircle::removeFluorCircle(buffer);
    QVERIFY(all(buffer, 64000));
}

void TestFluorCircle::unchangedFrames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("uniform") << "uniform";
    QTest::newRow("all zero") << "zero";
    QTest::newRow("rows fall but never rise (bottom not found)") << "noBottom";
    QTest::newRow("columns fall but never rise (right not found)") << "noRight";
    QTest::newRow("disc too small to hold a pixel") << "tiny";
    QTest::newRow("8-bit raster") << "eightBit";
}

void TestFluorCircle::unchangedFrames()
{
    QFETCH(QString, kind);
    ImageBuffer buffer;
    if (kind == QLatin1String("uniform")) {
        frame(buffer, 300, 200, 1234);
    } else if (kind == QLatin1String("zero")) {
        frame(buffer, 300, 200, 0);
    } else if (kind == QLatin1String("noBottom")) {
        // The dark region runs to the bottom edge: the column profile has both edges, the row
        // profile only a fall.
        frame(buffer, 600, 600, 1000);
        block(buffer, 300, 599, 150, 449, 0);
    } else if (kind == QLatin1String("noRight")) {
        frame(buffer, 600, 600, 1000);
        block(buffer, 150, 449, 300, 599, 0);
    } else if (kind == QLatin1String("tiny")) {
        // Edges 300/306: shrunk by 3 on each side the ellipse is one pixel across and holds none.
        frame(buffer, 600, 600, 1000);
        block(buffer, 300, 305, 300, 305, 0);
    } else if (kind == QLatin1String("eightBit")) {
        QVERIFY(buffer.allocate(600, 600, 8));
        std::fill(buffer.data8, buffer.data8 + 600 * 600, uint8_t(200));
        std::fill(buffer.data8, buffer.data8 + 600 * 100, uint8_t(0));
    }
    const std::vector<uint8_t> before(buffer.data8, buffer.data8 + buffer.bufferSize);
    WzFluorCircle::removeFluorCircle(buffer);
    QVERIFY(std::equal(before.begin(), before.end(), buffer.data8));
}

void TestFluorCircle::brightDiscKeepsItsInside()
{
    // A bright disc on a dark surround: the scans meet the edges in reverse order (the fall below
    // the rise), the ellipse is built from the widened rectangle, and everything outside it takes
    // the mean of the pixels inside.
    const int size = 600, cx = 300, cy = 280, radius = 150;
    ImageBuffer buffer;
    frame(buffer, size, size, 100);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            if ((c - cx) * (c - cx) + (r - cy) * (r - cy) < radius * radius)
                buffer.data16[r * size + c] = uint16_t(5000 + (r * 7 + c * 3) % 11);
    const std::vector<uint16_t> before = pixels(buffer);
    WzFluorCircle::Edges e;
    QVERIFY(WzFluorCircle::findEdges(buffer, e));
    QVERIFY(e.top > e.bottom);
    QVERIFY(e.left > e.right);

    WzFluorCircle::removeFluorCircle(buffer);
    // Pixel by pixel against the ellipse inscribed in the shrunk rectangle.
    const double x = e.left + 3, y = e.top + 3, w = (e.right - 3) - x + 1, h = (e.bottom - 3) - y + 1;
    const double ex = x + w / 2, ey = y + h / 2, rx = std::fabs(w) / 2, ry = std::fabs(h) / 2;
    quint64 sum = 0, count = 0;
    std::vector<bool> inside(size_t(size) * size);
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            const double dx = (c - ex) / rx, dy = (r - ey) / ry;
            inside[size_t(r) * size + c] = dx * dx + dy * dy < 1.0;
            if (inside[size_t(r) * size + c]) {
                sum += before[size_t(r) * size + c];
                ++count;
            }
        }
    }
    QVERIFY(count > 10000);
    const uint16_t mean = uint16_t(sum / count);
    QVERIFY(mean > 4000 && mean < 5011);
    for (size_t i = 0; i < inside.size(); ++i)
        QCOMPARE(buffer.data16[i], inside[i] ? before[i] : mean);
    QCOMPARE(buffer.data16[cy * size + cx], before[size_t(cy) * size + cx]);
}

QTEST_GUILESS_MAIN(TestFluorCircle)
#include "tst_fluor_circle.moc"
