// Thumbnails: geometry of the reduction, the stretch of the block means, and the files beside
// the images.
#include "WzFileUrl.h"
#include "WzThumbnail.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using WzThumbnail::createThumb;

namespace {

// A failing QVERIFY here returns only from this helper and records the failure, so the caller must
// not rely on the buffer afterwards. The w × h product is taken in 64 bits.
void fill16(ImageBuffer &buffer, uint32_t w, uint32_t h, uint16_t value)
{
    QVERIFY(buffer.allocate(w, h, 16));
    std::fill(buffer.data16, buffer.data16 + quint64(w) * h, value);
}

// Left half `left`, right half `right`.
void halves16(ImageBuffer &buffer, uint32_t w, uint32_t h, uint16_t left, uint16_t right)
{
    fill16(buffer, w, h, left);
    // The right half starts at column w / 2, so an odd width gives the extra column to the right
    // half: with w = 5, columns 2 to 4 get `right`.
    for (uint32_t r = 0; r < h; ++r)
        std::fill(buffer.data16 + quint64(r) * w + w / 2, buffer.data16 + quint64(r) * w + w, right);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // Gives an empty array when the file can't be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestThumbnail : public QObject {
    Q_OBJECT
private slots:
    void geometry_data();
    void geometry();
    void uniformImages_data();
    void uniformImages();
    void blockMeansAndStretch();
    void halvesAndInversion();
    void blockSumsDoNotOverflow();
    void emptySourcesAreRefused();
    void thumbFileIsWrittenOnce();
};

void TestThumbnail::geometry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("thumbWidth");
    QTest::addColumn<int>("thumbHeight");
    // The longer side becomes 120 and the shorter is scaled and truncated: 1040 × 120 / 1392 =
    // 89.6 gives 89, and 2200 × 120 / 2688 = 98.2 gives 98. Images that already fit keep their
    // size. A side never drops below 1, as in 1 × 100000.
    QTest::newRow("1392 x 1040 camera frame") << 1392 << 1040 << 120 << 89;
    QTest::newRow("portrait") << 1040 << 1392 << 89 << 120;
    QTest::newRow("square") << 240 << 240 << 120 << 120;
    QTest::newRow("2688 x 2200") << 2688 << 2200 << 120 << 98;
    QTest::newRow("smaller than the box keeps its size") << 100 << 50 << 100 << 50;
    QTest::newRow("one pixel") << 1 << 1 << 1 << 1;
    QTest::newRow("narrow and tall") << 119 << 300 << 47 << 120;
    QTest::newRow("one pixel wide, very tall") << 1 << 100000 << 1 << 120;
    QTest::newRow("very wide, one pixel high") << 100000 << 1 << 120 << 1;
}

void TestThumbnail::geometry()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, thumbWidth);
    QFETCH(int, thumbHeight);
    ImageBuffer source;
    fill16(source, uint32_t(width), uint32_t(height), 1000);
    ImageBuffer thumb;
    QVERIFY(createThumb(thumb, source));
    QCOMPARE(int(thumb.width), thumbWidth);
    QCOMPARE(int(thumb.height), thumbHeight);
    QCOMPARE(thumb.bitDepth, 8u);
    QCOMPARE(thumb.samplesPerPixel, 1u);
    // One byte per thumbnail pixel, so the buffer size equals width × height.
    QCOMPARE(thumb.bufferSize, uint32_t(thumbWidth * thumbHeight));
}

void TestThumbnail::uniformImages_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("expected");
    // These rows show how a uniform image maps with the 200 passed to createThumb: a value under
    // it gives black, a value above it gives white, and inversion swaps the two.
    QTest::newRow("150: below the minimum maximum") << 150 << false << 0;
    QTest::newRow("150 inverted") << 150 << true << 255;
    QTest::newRow("300: nothing to stretch") << 300 << false << 255;
    QTest::newRow("300 inverted") << 300 << true << 0;
}

void TestThumbnail::uniformImages()
{
    QFETCH(int, value);
    QFETCH(bool, inverted);
    QFETCH(int, expected);
    ImageBuffer source;
    fill16(source, 360, 240, uint16_t(value));
    ImageBuffer thumb;
    QVERIFY(createThumb(thumb, source, 200, inverted));
    QVERIFY(std::all_of(thumb.data8, thumb.data8 + thumb.bufferSize, [&](uint8_t v) { return v == expected; }));
}

void TestThumbnail::blockMeansAndStretch()
{
    // v(r, c) = c: block j averages columns 11j … 11j + 10, so its mean is 11j + 5.
    ImageBuffer source;
    // 1392 / 120 = 11.6, so the blocks are 11 columns wide and any columns left over at the right
    // edge fall outside them.
    QVERIFY(source.allocate(1392, 1040, 16));
    for (quint64 i = 0; i < 1392ull * 1040; ++i)
        source.data16[i] = uint16_t(i % 1392);
    ImageBuffer thumb;
    QVERIFY(createThumb(thumb, source));
    QCOMPARE(thumb.width, 120u);
    // lo and hi are the means of the first block (j = 0) and the last (j = 119), which the stretch
    // maps to 0 and 255. For j = 60 the value is 660 × 255 / 1309 = 128.6, truncated to 128.
    const int lo = 5, hi = 11 * 119 + 5;
    for (int j : {0, 1, 60, 119}) {
        const int expected = int(double(11 * j + 5 - lo) * (255.0 / (hi - lo)));
        QCOMPARE(int(thumb.data8[j]), expected);
        // Row 88 is the last row of the 89-row thumbnail.
        QCOMPARE(int(thumb.data8[88 * 120 + j]), expected); // last row alike
    }
}

void TestThumbnail::halvesAndInversion()
{
    // The same halves at both depths: 0 and 1000 at 16 bits, 0 and 250 at 8 bits. The stretch
    // sends each pair to 0 and 255.
    for (int depth : {16, 8}) {
        ImageBuffer source;
        if (depth == 16) {
            halves16(source, 240, 120, 0, 1000);
        } else {
            QVERIFY(source.allocate(240, 120, 8));
            for (quint64 i = 0; i < 240ull * 120; ++i)
                source.data8[i] = i % 240 < 120 ? 0 : 250;
        }
        for (bool inverted : {false, true}) {
            ImageBuffer thumb;
            QVERIFY(createThumb(thumb, source, 200, inverted));
            // 240 × 120 halves to 120 × 60 with 2 × 2 blocks. Index 59 is the last pixel of the
            // left half, 60 the first of the right half, and 59 × 120 + 119 the last pixel of the
            // thumbnail.
            QCOMPARE(thumb.width, 120u);
            QCOMPARE(thumb.height, 60u);
            QCOMPARE(int(thumb.data8[0]), inverted ? 255 : 0);
            QCOMPARE(int(thumb.data8[59]), inverted ? 255 : 0);
            QCOMPARE(int(thumb.data8[60]), inverted ? 0 : 255);
            QCOMPARE(int(thumb.data8[59 * 120 + 119]), inverted ? 0 : 255);
        }
    }
}

void TestThumbnail::blockSumsDoNotOverflow()
{
    // 257 x 257 blocks of 65535 sum to more than 2^32.
    ImageBuffer source;
    // 30840 × 257 reduces to 120 × 1, so each block is 257 × 257 = 66049 samples. Their sum is
    // 66049 × 65535 = 4,328,521,215, which would wrap in 32 bits and spoil the left block's value
    // of 255.
    halves16(source, 257 * 120, 257, 65535, 0);
    ImageBuffer thumb;
    QVERIFY(createThumb(thumb, source));
    QCOMPARE(thumb.width, 120u);
    QCOMPARE(thumb.height, 1u);
    QCOMPARE(int(thumb.data8[0]), 255);
    QCOMPARE(int(thumb.data8[59]), 255);
    QCOMPARE(int(thumb.data8[60]), 0);
}

void TestThumbnail::emptySourcesAreRefused()
{
    ImageBuffer thumb;
    QVERIFY(thumb.allocate(2, 2, 8));
    // The destination already holds a 2 × 2 raster, so each refusal below can be checked to leave
    // it untouched.
    const uint8_t *old = thumb.buffer.get();

    ImageBuffer none;
    QVERIFY(!createThumb(thumb, none));
    ImageBuffer zeroWide;
    // The height and depth are set but the width is zero and no raster is allocated.
    zeroWide.height = 10;
    zeroWide.bitDepth = 16;
    QVERIFY(!createThumb(thumb, zeroWide));
    ImageBuffer shortRaster;
    fill16(shortRaster, 10, 10, 5);
    // A 10 × 10 raster that claims 20 rows, so its bytes are fewer than its size requires.
    shortRaster.height = 20;
    QVERIFY(!createThumb(thumb, shortRaster));
    ImageBuffer rgb;
    QVERIFY(rgb.allocate(10, 10, 8, 3));
    // Three samples per pixel are refused, as only single-sample sources make thumbnails.
    QVERIFY(!createThumb(thumb, rgb));
    QCOMPARE(thumb.buffer.get(), old);
    QCOMPARE(thumb.width, 2u);
}

void TestThumbnail::thumbFileIsWrittenOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString image = dir.filePath(QStringLiteral("gel.v2.tif"));
    // The thumbnail goes into ".nivo_thumb" beside the image. Only the last suffix is replaced, so
    // "gel.v2.tif" becomes "gel.v2.jpg".
    const QString expected = QFileInfo(dir.filePath(QStringLiteral(".nivo_thumb/gel.v2.jpg"))).absoluteFilePath();
    QCOMPARE(WzThumbnail::thumbFilePath(WzFileUrl::fromLocalPath(image)), expected);

    ImageBuffer empty;
    QCOMPARE(WzThumbnail::getThumbFile(image, empty, true), QString()); // nothing to draw it from
    QVERIFY(!QFile::exists(expected));

    ImageBuffer source;
    // 480 × 240 reduces to 120 × 60. Column 10 lies in the dark half and column 110 in the bright
    // one, and the margins of 20 allow for JPEG error.
    halves16(source, 480, 240, 0, 5000);
    QCOMPARE(WzThumbnail::getThumbFile(image, source, false), expected);
    const QImage written(expected);
    QCOMPARE(written.size(), QSize(120, 60));
    QVERIFY(qGray(written.pixel(10, 30)) < 20);
    QVERIFY(qGray(written.pixel(110, 30)) > 235);

    // Existing thumbnails are kept.
    const QByteArray before = contents(expected);
    ImageBuffer other;
    // A different image that would give a different file, so unchanged bytes show the existing
    // thumbnail was not rewritten.
    fill16(other, 480, 240, 9);
    QCOMPARE(WzThumbnail::getThumbFile(image, other, true), expected);
    QCOMPARE(contents(expected), before);
}

QTEST_GUILESS_MAIN(TestThumbnail)
#include "tst_thumbnail.moc"
