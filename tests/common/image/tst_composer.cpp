// Composition of the displayed picture: modes, over-exposure hint, overlays, colour composite.
#include "ImageBuffer.h"
#include "WzComposer.h"
#include "WzGrayTable.h"

#include <QtTest>

using namespace WzComposer;

namespace {
// Colour passed as the over-exposure hint in these tests, so an output pixel equal to it shows
// where the hint was drawn.
constexpr QRgb kHint = 0xffff00ff; // magenta

// Builds an opaque ARGB value with R = G = B = g; for example gray(72) is 0xff484848.
uint32_t gray(int g) { return 0xff000000u | uint32_t(g) << 16 | uint32_t(g) << 8 | uint32_t(g); }

// A 1-row 16-bit raster with the given raw values.
void fillRow(ImageBuffer &b, std::initializer_list<int> values)
{
    // A failed QVERIFY here returns only from this helper: the failure is recorded, but the
    // calling test keeps running.
    QVERIFY(b.allocate(uint32_t(values.size()), 1, 16));
    // Values go left to right into the single row, and the raster holds exactly values.size()
    // pixels, so nothing is written past it.
    int i = 0;
    for (int v : values)
        b.data16[i++] = uint16_t(v);
}
} // namespace

class TestComposer : public QObject {
    Q_OBJECT
private slots:
    void plainModeInvertAndPalette();
    void hintBoundaryDiffersByMode_data();
    void hintBoundaryDiffersByMode();
    void pseudoOverlayOpacityExtremes();
    void grayOverlayBelowLowShowsMarker();
    void smallerMarkerIsSampledNotOverread();
    void pictureMarkerModes();
    void colourCompositeOfDifferentSizes();
    void noRasterDrawsNothing();
    void analysisVariant();
    void buffersReusedWhenSizeUnchanged();
    void wholeFramesFollowThePixelRule_data();
    void wholeFramesFollowThePixelRule();
};

// With neither a marker raster nor a picture, compose returns Mode::Plain. Display gray is the
// table entry of the raw value, and the colour is the palette entry of that gray.
void TestComposer::plainModeInvertAndPalette()
{
    ImageBuffer img;
    fillRow(img, {0, 256, 65535});
    Palette pal;
    for (int i = 0; i < 256; ++i) {
        pal.r[i] = uint8_t(i);
        pal.g[i] = 0;
        pal.b[i] = uint8_t(255 - i);
    }
    DisplayState st;
    // A fresh buffer's table maps v to v >> 8, so 0, 256 and 65535 become 0, 1 and 255.
    st.grayTable = img.gray16Table; // identity window: v >> 8
    st.palette = &pal;
    ComposedPicture out;

    st.invert = false;
    QCOMPARE(compose(img, nullptr, nullptr, st, out), Mode::Plain);
    QCOMPARE(out.displayGray, std::vector<uint8_t>({0, 1, 255}));
    // Gray 1 picks palette entry 1, which has r = 1, g = 0 and b = 255 - 1 = 254.
    QCOMPARE(out.argb[1], 0xff000000u | 1u << 16 | 254u);

    // Inverting uses 255 - gray for both the display gray and the palette index, so 0, 1 and 255
    // become 255, 254 and 0. Pixel 0 then takes entry 255, with r = 255 and b = 0.
    st.invert = true;
    compose(img, nullptr, nullptr, st, out);
    QCOMPARE(out.displayGray, std::vector<uint8_t>({255, 254, 0}));
    QCOMPARE(out.argb[0], 0xff000000u | 255u << 16 | 0u);
}

// hintAtE tells whether a pixel exactly at the hint value is hinted. Plain and gray overlay hint
// values at or above it, and pseudo overlay only values above it.
void TestComposer::hintBoundaryDiffersByMode_data()
{
    QTest::addColumn<bool>("withMarker");
    QTest::addColumn<bool>("pseudo");
    QTest::addColumn<bool>("hintAtE");
    QTest::newRow("plain") << false << false << true;
    QTest::newRow("gray overlay") << true << false << true;
    QTest::newRow("pseudo overlay") << true << true << false; // strictly greater there
}

void TestComposer::hintBoundaryDiffersByMode()
{
    QFETCH(bool, withMarker);
    QFETCH(bool, pseudo);
    QFETCH(bool, hintAtE);
    ImageBuffer img, marker;
    // One value below the hint value, one equal to it and one above it.
    fillRow(img, {59999, 60000, 60001});
    fillRow(marker, {30000, 30000, 30000});
    DisplayState st;
    st.grayTable = img.gray16Table;
    st.markerGrayTable = marker.gray16Table;
    st.showMarker = withMarker;
    st.isPseudoColor = pseudo;
    st.overExposureHint = true;
    st.overExposureHintValue = 60000;
    st.overExposureHintColor = kHint;
    ComposedPicture out;
    // A marker raster is passed only in the overlay rows. The plain row gets none, so compose
    // takes the plain path there.
    compose(img, withMarker ? &marker : nullptr, nullptr, st, out);
    // 59999 is below the hint value and is never hinted, whatever the mode.
    QVERIFY(out.argb[0] != kHint);
    QCOMPARE(out.argb[1] == kHint, hintAtE);
    QCOMPARE(out.argb[2], kHint);

    // With the hint switched off, even 60001 keeps its normal colour.
    st.overExposureHint = false;
    compose(img, withMarker ? &marker : nullptr, nullptr, st, out);
    QVERIFY(out.argb[2] != kHint);
}

// Pseudo overlay blends marker gray m with palette entry 255 - c, where c is the image gray. It
// uses a = c + 1 and base = m * (256 - a), and each channel is (base + a * entry) >> 8.
void TestComposer::pseudoOverlayOpacityExtremes()
{
    // c = 0: the marker shows almost unchanged; c = 255: palette entry 0 in full. No 8-bit wrap.
    ImageBuffer img, marker;
    fillRow(img, {0, 65535});
    // The raw value 255 << 8 maps through the marker's v >> 8 table to marker gray 255.
    fillRow(marker, {255 << 8, 255 << 8}); // marker gray 255
    Palette pal;
    pal.r[255] = 255;
    pal.g[255] = 255;
    pal.b[255] = 255; // used at c = 0 (entry 255 - c)
    pal.r[0] = 10;
    pal.g[0] = 200;
    pal.b[0] = 255; // used at c = 255
    DisplayState st;
    st.grayTable = img.gray16Table;
    st.markerGrayTable = marker.gray16Table;
    st.palette = &pal;
    st.showMarker = true;
    st.isPseudoColor = true;
    ComposedPicture out;
    // A marker raster with showMarker and isPseudoColor both set selects Mode::OverlayPseudo.
    QCOMPARE(compose(img, &marker, nullptr, st, out), Mode::OverlayPseudo);
    // c = 0: a = 1, (255 * 255 + 255) >> 8 = 255.
    QCOMPARE(out.argb[0], gray(255));
    // c = 255: a = 256, base 0, (256 * X) >> 8 = X.
    QCOMPARE(out.argb[1], 0xff000000u | 10u << 16 | 200u << 8 | 255u);
    // In this mode displayGray holds the image gray c, not the blended colour.
    QCOMPARE(out.displayGray, std::vector<uint8_t>({0, 255}));
    QVERIFY(out.invertedChemi.empty()); // filled on request only
    // Fills invertedChemi with 255 - c and markerGray with the marker gray, and returns true while
    // showMarker is set.
    QVERIFY(fillChemiMarkerParts(img, marker, st, out));
    QCOMPARE(out.invertedChemi, std::vector<uint8_t>({255, 0}));
    QCOMPARE(out.markerGray, std::vector<uint8_t>({255, 255}));
}

// Gray overlay shows d = max(m - c, 0) where the raw value is at or above st.low, and the marker
// gray alone below it. Traced here: 50 is below low, giving 200; 228 gives c = 128, so 200 - 128 =
// 72; 65535 gives c = 255 against m = 10, which clamps to 0.
void TestComposer::grayOverlayBelowLowShowsMarker()
{
    ImageBuffer img, marker;
    fillRow(img, {50, 100 + 128, 65535});
    fillRow(marker, {200 << 8, 200 << 8, 10 << 8});
    uint8_t table[65536];
    WzGrayTable::build(table, 100, 355); // 256 wide: entry = v - 100
    DisplayState st;
    st.grayTable = table;
    st.markerGrayTable = marker.gray16Table;
    st.showMarker = true;
    // st.low separates pixels whose gray is subtracted from the marker from those that show the
    // marker untouched.
    st.low = 100;
    ComposedPicture out;
    QCOMPARE(compose(img, &marker, nullptr, st, out), Mode::OverlayGray);
    QCOMPARE(out.displayGray[0], uint8_t(200));    // below low: marker alone
    QCOMPARE(out.displayGray[1], uint8_t(200 - 128));
    QCOMPARE(out.displayGray[2], uint8_t(0));      // clamped at 0
    QCOMPARE(out.argb[1], gray(72));

    // With showChemi off and a marker present, compose returns MarkerOnly and the display gray is
    // the marker gray alone.
    st.showChemi = false;
    QCOMPARE(compose(img, &marker, nullptr, st, out), Mode::MarkerOnly);
    QCOMPARE(out.displayGray, std::vector<uint8_t>({200, 200, 10}));
}

// Marker pixels are picked by scaled index (y * mh / h, x * mw / w). For x = 3 in a width of 4
// against a marker width of 2 that is 3 * 2 / 4 = 1, so the last two columns read marker column 1.
void TestComposer::smallerMarkerIsSampledNotOverread()
{
    // A 2 × 2 marker under a 4 × 4 image: each marker pixel covers a 2 × 2 block.
    ImageBuffer img, marker;
    QVERIFY(img.allocate(4, 4, 16));
    QVERIFY(marker.allocate(2, 2, 16));
    const int m[4] = {10, 20, 30, 40};
    for (int i = 0; i < 4; ++i)
        marker.data16[i] = uint16_t(m[i] << 8);
    DisplayState st;
    st.grayTable = img.gray16Table;
    st.markerGrayTable = marker.gray16Table;
    st.showMarker = true;
    st.showChemi = false;
    ComposedPicture out;
    compose(img, &marker, nullptr, st, out);
    const std::vector<uint8_t> expected = {10, 10, 20, 20, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 40, 40};
    QCOMPARE(out.displayGray, expected);

    // A marker whose header claims more rows than its raster holds is not used at all.
    marker.height = 50;
    // Because the marker claims 50 rows but holds 2, compose ignores it and falls back to the
    // plain mode, even with showChemi on.
    st.showChemi = true;
    QCOMPARE(compose(img, &marker, nullptr, st, out), Mode::Plain);
}

// A picture marker shows picture gray minus image gray. The image grays here are 0 and 100,
// against picture gray 150, giving 150 and 50.
void TestComposer::pictureMarkerModes()
{
    ImageBuffer img;
    fillRow(img, {0, 100 << 8});
    // A 1 × 1 picture under a 1 × 2 raster: both image pixels read the same picture pixel.
    QImage pic(1, 1, QImage::Format_Grayscale8);
    pic.fill(150);
    DisplayState st;
    st.grayTable = img.gray16Table;
    st.showMarker = true;
    st.overExposureHint = true;
    // A hint value of 0 would make both pixels qualify, so getting gray(50) back proves picture
    // modes draw no hint.
    st.overExposureHintValue = 0; // no hint with a picture marker
    ComposedPicture out;
    QCOMPARE(compose(img, nullptr, &pic, st, out), Mode::OverlayPicture);
    QCOMPARE(out.displayGray, std::vector<uint8_t>({150, 50}));
    QCOMPARE(out.argb[1], gray(50));
    st.showChemi = false;
    // PictureOnly shows the picture's gray on every pixel.
    QCOMPARE(compose(img, nullptr, &pic, st, out), Mode::PictureOnly);
    QCOMPARE(out.displayGray, std::vector<uint8_t>({150, 150}));
}

// The composite is as wide as the widest channel and as tall as the tallest, here 120 × 80. Where
// a pixel lies outside a channel's raster, that channel contributes 0.
void TestComposer::colourCompositeOfDifferentSizes()
{
    ImageBuffer red, blue;
    QVERIFY(red.allocate(100, 80, 16));
    QVERIFY(blue.allocate(120, 60, 16));
    std::fill(red.data16, red.data16 + 100 * 80, uint16_t(65535));
    std::fill(blue.data16, blue.data16 + 120 * 60, uint16_t(65535));
    ColorChannel ch[3];
    ch[0] = {&red, true, 0, 65535};
    // The middle channel has no raster, so green is 0 on every pixel.
    ch[1] = {nullptr, false, 0, 65535};
    ch[2] = {&blue, true, 0, 65535};
    ComposedPicture out;
    QVERIFY(composeColorChannels(ch, out));
    QCOMPARE(out.width, 120);
    QCOMPARE(out.height, 80);
    auto px = [&](int x, int y) { return out.argb[size_t(y) * 120 + size_t(x)]; };
    QCOMPARE(px(0, 0), 0xffff00ffu);   // both
    QCOMPARE(px(110, 10), 0xff0000ffu); // blue only: outside red's width
    QCOMPARE(px(10, 70), 0xffff0000u);  // red only: below blue's height
    QCOMPARE(px(110, 70), 0xff000000u); // neither

    // Default-constructed channels carry no raster, and the composite is refused.
    ColorChannel none[3];
    QVERIFY(!composeColorChannels(none, out));
}

// A buffer with no raster yields Mode::None and leaves argb empty.
void TestComposer::noRasterDrawsNothing()
{
    ImageBuffer empty;
    DisplayState st;
    st.grayTable = empty.gray16Table;
    ComposedPicture out;
    QCOMPARE(compose(empty, nullptr, nullptr, st, out), Mode::None);
    QVERIFY(out.argb.empty());
}

// composeAnalysisGray works on an 8-bit raster. The first two calls give table values, then 255
// minus each value.
void TestComposer::analysisVariant()
{
    ImageBuffer img;
    QVERIFY(img.allocate(2, 1, 8));
    img.data8[0] = 10;
    img.data8[1] = 200;
    uint8_t table[65536];
    WzGrayTable::build(table, 0, 255); // 8-bit window: entry = v
    std::vector<uint8_t> out;
    composeAnalysisGray(img, table, nullptr, false, true, false, out);
    QCOMPARE(out, std::vector<uint8_t>({10, 200}));
    composeAnalysisGray(img, table, nullptr, false, true, true, out);
    QCOMPARE(out, std::vector<uint8_t>({245, 55}));
    QImage pic(4, 4, QImage::Format_Grayscale8);
    pic.fill(100);
    // With the picture and both flags on, the result is picture gray minus image gray, clamped at
    // 0: 100 - 10 = 90 and 100 - 200 → 0. The last flag, which inverted the previous call, leaves
    // these values as they are.
    composeAnalysisGray(img, table, &pic, true, true, true, out);
    QCOMPARE(out, std::vector<uint8_t>({90, 0}));
    // With the second flag off, only the picture's gray remains.
    composeAnalysisGray(img, table, &pic, true, false, true, out);
    QCOMPARE(out, std::vector<uint8_t>({100, 100}));
}

// A second compose at the same size writes into the same argb storage, as the unchanged data
// pointer shows.
void TestComposer::buffersReusedWhenSizeUnchanged()
{
    ImageBuffer img;
    QVERIFY(img.allocate(64, 64, 16));
    DisplayState st;
    st.grayTable = img.gray16Table;
    ComposedPicture out;
    compose(img, nullptr, nullptr, st, out);
    const uint32_t *before = out.argb.data();
    compose(img, nullptr, nullptr, st, out);
    QCOMPARE(out.argb.data(), before);
}

// markerSize 200 gives a marker smaller than the 515 × 513 frame, which exercises the scaled
// sampling on every row.
void TestComposer::wholeFramesFollowThePixelRule_data()
{
    QTest::addColumn<bool>("withMarker");
    QTest::addColumn<bool>("pseudo");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<int>("markerSize"); // 0: the image's size
    QTest::newRow("plain, inverted") << false << false << true << 0;
    QTest::newRow("plain, pseudo colour") << false << true << false << 0;
    QTest::newRow("gray overlay") << true << false << false << 0;
    QTest::newRow("gray overlay, smaller marker") << true << false << false << 200;
    QTest::newRow("pseudo overlay") << true << true << false << 0;
    QTest::newRow("pseudo overlay, smaller marker") << true << true << false << 200;
}

// A frame large enough to be split across threads, with a width that leaves every row's vector
// loop a ragged head and tail, checked pixel by pixel against the rule of each mode.
void TestComposer::wholeFramesFollowThePixelRule()
{
    QFETCH(bool, withMarker);
    QFETCH(bool, pseudo);
    QFETCH(bool, invert);
    QFETCH(int, markerSize);
    const int w = 515, h = 513;
    ImageBuffer img, marker;
    QVERIFY(img.allocate(w, h, 16));
    const int mw = markerSize ? markerSize : w, mh = markerSize ? markerSize : h;
    QVERIFY(marker.allocate(uint32_t(mw), uint32_t(mh), 16));
    quint32 seed = 12345;
    // Linear congruential generator with a fixed seed, so the frame repeats from run to run. The
    // >> 16 keeps the top 16 bits, covering the full raw range.
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 16; };
    for (int i = 0; i < w * h; ++i)
        img.data16[i] = uint16_t(next());
    for (int i = 0; i < mw * mh; ++i)
        marker.data16[i] = uint16_t(next());
    uint8_t table[65536], mtable[65536];
    // The image and the marker use different windows, so c and m come from separate tables.
    WzGrayTable::build(table, 3000, 50000);
    WzGrayTable::build(mtable, 1000, 60000);
    Palette pal;
    for (int i = 0; i < 256; ++i) {
        pal.r[i] = uint8_t(i * 7);
        pal.g[i] = uint8_t(255 - i);
        pal.b[i] = uint8_t(i / 3);
    }
    DisplayState st;
    st.grayTable = table;
    st.markerGrayTable = mtable;
    st.palette = &pal;
    st.isPseudoColor = pseudo;
    st.showMarker = withMarker;
    st.invert = invert;
    st.overExposureHint = true;
    // The hint value lies inside the random range, so each mode's boundary rule gets exercised.
    st.overExposureHintValue = 61000;
    st.overExposureHintColor = kHint;
    st.low = 3000;
    ComposedPicture out;
    compose(img, &marker, nullptr, st, out);
    // Returns false when showMarker is off, so the chemi and marker vectors are checked only in
    // marker rows.
    QCOMPARE(fillChemiMarkerParts(img, marker, st, out), withMarker);

    auto rgbOf = [](int r, int g, int b) { return 0xff000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            const int v = img.data16[i];
            const int c = table[v];
            const int m = mtable[marker.data16[(y * mh / h) * mw + x * mw / w]];
            uint32_t colour;
            int gray8;
            if (!withMarker) {
                // In the model of the plain mode, the palette is applied whether or not
                // isPseudoColor is set. The hint uses >=.
                const int k = invert ? 255 - c : c;
                colour = v >= 61000 ? kHint : rgbOf(pal.r[k], pal.g[k], pal.b[k]);
                gray8 = k;
            } else if (pseudo) {
                // For c = 0 this gives a = 1, base = 255 * m and palette index 255. The hint is
                // strict here.
                const int a = c + 1, base = m * (256 - a), k = 255 - c;
                colour = v > 61000 ? kHint
                                   : rgbOf((base + a * pal.r[k]) >> 8, (base + a * pal.g[k]) >> 8, (base + a * pal.b[k]) >> 8);
                gray8 = c;
            } else {
                // Below low the marker gray stands alone, and at or above low the image gray is
                // subtracted from it, floored at 0.
                const int d = std::max(v >= 3000 ? m - c : m, 0);
                colour = v >= 61000 ? kHint : rgbOf(d, d, d);
                gray8 = d;
            }
            // The first mismatching pixel fails the test, reporting its coordinates and both
            // colour/gray pairs.
            if (out.argb[size_t(i)] != colour || out.displayGray[size_t(i)] != gray8)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3/%4, expected %5/%6")
                                     .arg(x).arg(y).arg(out.argb[size_t(i)], 0, 16).arg(out.displayGray[size_t(i)])
                                     .arg(colour, 0, 16).arg(gray8)));
            if (withMarker && (out.invertedChemi[size_t(i)] != 255 - c || out.markerGray[size_t(i)] != m))
                QFAIL(qPrintable(QStringLiteral("chemi/marker parts at %1,%2").arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(TestComposer)
#include "tst_composer.moc"
