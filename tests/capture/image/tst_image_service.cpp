// The image service: opening, windows, the composed picture in every display mode, the marker,
// colour channels, image information and closing.
#include "ImageFixtures.h"
#include "WzFileUrl.h"
#include "WzImageService.h"
#include "WzImageView.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// Each private slot below is run once by the QtTest harness as its own test case, after
// initTestCase has written the fixture images into m_dir.
class TestImageService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void composedPictureByMode();
    void openSamePathOnceAndUrlEachTime();
    void eightBitFileRefusedOldPictureStays();
    void closeClearsTheActiveImage();
    void activeImageInfo();
    void windowsAndAutomaticWindows();
    void colourChannelIndexOutsideRangeIsRefused();
    void failedOnlyChannelShowsNeutralPicture();
    void markerSuffixIsCaseSensitive();
    void viewDestroyedBeforeService();

private:
    // One temporary folder for the whole run; the fixtures written in initTestCase stay in it for
    // every later test and are removed with the object.
    QTemporaryDir m_dir;
    QString file(const QString &name) const { return m_dir.filePath(name); }
};

namespace {

// Forces the alpha byte to 0xff so a pixel compares equal to a qRgb value whatever alpha the
// composed picture carries; y defaults to 0 because the gel fixture is a single row.
QRgb pixel(const WzImageView &view, int x, int y = 0) { return view.sourcePicture().pixel(x, y) | 0xff000000u; }

// Builds a 256-entry colour table as a list of maps with "R", "G" and "B" keys, the shape that
// WzImageView::setColorTable is given throughout these tests.
QVariantList rampTable(std::function<QRgb(int)> colour)
{
    QVariantList list;
    for (int i = 0; i < 256; ++i) {
        const QRgb c = colour(i);
        list.append(QVariantMap{{"R", qRed(c)}, {"G", qGreen(c)}, {"B", qBlue(c)}});
    }
    return list;
}

} // namespace

void TestImageService::initTestCase()
{
    QVERIFY(m_dir.isValid());
    WzEnum::registerMetaTypes();
    // Raw values 0, 1024, 2048, 4095: in the window 0…4095 these show 0, 64, 128, 255.
    QVERIFY(ImageFixtures::writeGray16(file("gel.tif"), 4, 1, {0, 1024, 2048, 4095}));
    // The marker fixture's value 2048 is what markerSuffixIsCaseSensitive later expects as the
    // marker's calculated low value.
    QVERIFY(ImageFixtures::writeGray16(file("marker.tif"), 4, 1, {2048}));
    // The values 100 and 4000 are what the automatic window and the generated image info are later
    // expected to report as low/min and high/max.
    QVERIFY(ImageFixtures::writeGray16(file("big.tif"), 8, 6, {100, 4000}));
    // An 8-bit TIFF, which the service is expected to refuse with UnsupportedFormat.
    QVERIFY(ImageFixtures::writeGray8(file("eight.tif"), 4, 1, 9));
    // An 8-bit marker picture of constant 200; the picture marker overlay row expects its first
    // pixel to keep that value.
    QImage picture(4, 1, QImage::Format_Grayscale8);
    picture.fill(200);
    QVERIFY(picture.save(file("marker.png")));
}

// Each row runs on a fresh view and service, so no setting leaks between rows; rows that do not
// call setInvert(false) show the gel inverted.
void TestImageService::composedPictureByMode()
{
    // One display mode: its name for failure messages, the settings applied after opening the gel,
    // and the four expected pixels.
    struct Row {
        const char *name;
        std::function<void(WzImageService &, WzImageView &)> setUp;
        QVector<QRgb> expected; // the four pixels
    };
    const auto gray = [](int g) { return qRgb(g, g, g); };
    const QString gel = file("gel.tif");
    // Overlay rows expect the marker value less the plain gel value, floored at 0: with marker 128
    // that gives 128, 64, 0, 0, and with marker 200 it gives 200, 136, 72, 0.
    const QVector<Row> rows = {
        {"plain", [](WzImageService &s, WzImageView &) { s.setInvert(false); },
         {gray(0), gray(64), gray(128), gray(255)}},
        {"inverted", [](WzImageService &, WzImageView &) {}, {gray(255), gray(191), gray(127), gray(0)}},
        {"pseudo colour",
         [](WzImageService &s, WzImageView &v) {
             s.setInvert(false);
             s.setIsPseudoColor(true);
             // The ramp maps entry i to (i, 0, 255 − i), so gel value 64 shows as (64, 0, 191).
             v.setColorTable(rampTable([](int i) { return qRgb(i, 0, 255 - i); }));
         },
         {qRgb(0, 0, 255), qRgb(64, 0, 191), qRgb(128, 0, 127), qRgb(255, 0, 0)}},
        {"tiff marker overlay",
         [this](WzImageService &s, WzImageView &) {
             s.setMarkerImageName(file("marker.tif"));
             // A window of 0…4095 maps the marker's 2048 to 128.
             s.updateLowHighMarker(0, 4095);
             s.setShowMarker(true);
         },
         {gray(128), gray(64), gray(0), gray(0)}},
        {"picture marker overlay",
         [this](WzImageService &s, WzImageView &) {
             s.setMarkerImageName(file("marker.png"));
             s.setShowMarker(true);
         },
         {gray(200), gray(136), gray(72), gray(0)}},
        {"marker without chemi",
         [this](WzImageService &s, WzImageView &) {
             s.setMarkerImageName(file("marker.tif"));
             s.updateLowHighMarker(0, 4095);
             s.setShowMarker(true);
             // With the chemi layer hidden only the marker's 128 remains, in every pixel.
             s.setShowChemi(false);
         },
         {gray(128), gray(128), gray(128), gray(128)}},
        {"composite, red channel only",
         [gel](WzImageService &s, WzImageView &) {
             s.setColorChannelFile(gel, WzEnum::Red);
             // The red channel alone carries the gel in the same window, so green and blue stay 0.
             s.setColorChannelLowHigh(WzEnum::Red, 0, 4095);
             s.setIsColorChannel(true);
         },
         {qRgb(0, 0, 0), qRgb(64, 0, 0), qRgb(128, 0, 0), qRgb(255, 0, 0)}},
        {"hint at its threshold",
         [](WzImageService &s, WzImageView &) {
             s.setInvert(false);
             s.setOverExposureHintColor(Qt::red);
             // A hint value of 4095 equals the last raw pixel, which turns red: a pixel at the
             // threshold counts as over-exposed.
             s.setOverExposureHintValue(4095);
             s.setOverExposureHint(true);
         },
         {gray(0), gray(64), gray(128), qRgb(255, 0, 0)}},
        {"hint one above",
         [](WzImageService &s, WzImageView &) {
             s.setInvert(false);
             s.setOverExposureHintColor(Qt::red);
             // At 4096 no raw pixel reaches the threshold, so the last pixel stays plain white.
             s.setOverExposureHintValue(4096);
             s.setOverExposureHint(true);
         },
         {gray(0), gray(64), gray(128), gray(255)}},
    };
    for (const Row &row : rows) {
        // The view is created before the service and never handed to it; the checks rely on the
        // service drawing into this view.
        WzImageView view;
        WzImageService service;
        service.openImage(gel);
        // Window 0…4095 maps the raw values 0, 1024, 2048 and 4095 to 0, 64, 128 and 255 before
        // the row's own settings are applied.
        service.updateLowHigh(0, 4095);
        row.setUp(service, view);
        service.updateView();
        // The size check comes first so the pixel checks below read inside a 4 × 1 picture.
        QCOMPARE(view.sourcePicture().size(), QSize(4, 1));
        for (int x = 0; x < 4; ++x)
            QVERIFY2(pixel(view, x) == row.expected[x],
                     qPrintable(QStringLiteral("%1, pixel %2: %3").arg(row.name).arg(x).arg(pixel(view, x), 8, 16)));
    }
}

// Reopening the active local path emits nothing, while a URL for the same file emits on each call,
// taking the count from 1 to 3.
void TestImageService::openSamePathOnceAndUrlEachTime()
{
    WzImageService service;
    QSignalSpy opened(&service, &WzImageService::imageOpened);
    service.openImage(file("gel.tif"));
    service.openImage(file("gel.tif"));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened[0][0].value<WzEnum::ErrorCode>(), WzEnum::Success);
    const QString url = WzFileUrl::fromLocalPath(file("gel.tif"));
    service.openImage(url);
    service.openImage(url);
    QCOMPARE(opened.count(), 3);
    // The URL is turned back into the local path that is recorded as the active file.
    QCOMPARE(service.activeFile(), file("gel.tif"));
    service.openImage(file("missing.tif"));
    // A missing file is still reported through imageOpened, with FileNotFound.
    QCOMPARE(opened.last()[0].value<WzEnum::ErrorCode>(), WzEnum::FileNotFound);
}

void TestImageService::eightBitFileRefusedOldPictureStays()
{
    WzImageView view;
    WzImageService service;
    service.setInvert(false);
    service.openImage(file("gel.tif"));
    service.updateLowHigh(0, 4095);
    // The spy is created after the gel opens, so it counts only the refused 8-bit open.
    QSignalSpy opened(&service, &WzImageService::imageOpened);
    service.openImage(file("eight.tif"));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened[0][0].value<WzEnum::ErrorCode>(), WzEnum::UnsupportedFormat);
    QCOMPARE(service.activeFile(), file("gel.tif"));
    service.updateView();
    QCOMPARE(view.sourcePicture().size(), QSize(4, 1));
    // The gel is still drawn with invert off and window 0…4095, so pixel 1 is 64.
    QCOMPARE(pixel(view, 1), qRgb(64, 64, 64));
}

// After closing, the view shows an 800 × 600 neutral gray picture, saving fails in every format
// without writing a file, and the same path can be opened again.
void TestImageService::closeClearsTheActiveImage()
{
    WzImageView view;
    WzImageService service;
    service.openImage(file("gel.tif"));
    service.updateView();
    QVERIFY(service.canSaveAsImage());
    service.closeActiveImage();
    QCOMPARE(view.sourcePicture().size(), QSize(800, 600));
    QCOMPARE(pixel(view, 400, 300), qRgb(127, 127, 127));
    QVERIFY(!service.canSaveAsImage());
    QVERIFY(service.getActiveImageInfo().isEmpty());
    for (const char *format : {"tiff16", "tiff8", "png"}) {
        const QString target = file(QStringLiteral("closed.%1").arg(format));
        QVERIFY(!service.saveAsImage(QJsonObject{{"format", format}, {"fileName", target}}));
        QVERIFY(!QFile::exists(target));
    }
    // The same file opens again and is drawn.
    QSignalSpy opened(&service, &WzImageService::imageOpened);
    service.openImage(file("gel.tif"));
    // The reopen emits imageOpened once more, so closing drops the path that suppresses repeated
    // opens.
    QCOMPARE(opened.count(), 1);
    service.updateView();
    QCOMPARE(view.sourcePicture().size(), QSize(4, 1));
}

// The basic info holds only file, thumbnail, light and channel keys; the gray statistics appear
// only when generateImageInfo is requested.
void TestImageService::activeImageInfo()
{
    WzImageService service;
    service.openImage(file("big.tif"));
    QVariantMap info = service.getActiveImageInfo();
    QCOMPARE(info.value("imageFile").toString(), file("big.tif"));
    QVERIFY(QFile::exists(info.value("imageThumbFile").toString()));
    QVERIFY(info.contains("openedLight") && info.contains("colorChannel"));
    QVERIFY(!info.contains("grayLow") && !info.contains("imageWhiteFile"));
    info = service.getActiveImageInfo(QJsonObject{{"generateImageInfo", true}});
    QCOMPARE(info.value("grayLow").toInt(), 100);
    QCOMPARE(info.value("grayMin").toInt(), 100);
    QCOMPARE(info.value("grayHigh").toInt(), 4000);
    QCOMPARE(info.value("grayMax").toInt(), 4000);
    QCOMPARE(info.value("imageInvert").toInt(), 0);
}

void TestImageService::windowsAndAutomaticWindows()
{
    WzImageView view;
    WzImageService service;
    // The spy is created before any image is open, so the first calculation's NullBuffer result is
    // recorded.
    QSignalSpy calculated(&service, &WzImageService::lowHighCalculated);
    service.calculateLowHigh();
    QCOMPARE(calculated.last()[0].value<WzEnum::ErrorCode>(), WzEnum::NullBuffer);
    // The failed calculation leaves high at 65535.
    QCOMPARE(service.high(), 65535);
    service.openImage(file("big.tif"));
    service.calculateLowHigh();
    QCOMPARE(calculated.last()[0].value<WzEnum::ErrorCode>(), WzEnum::Success);
    QCOMPARE(service.low(), 100);
    QCOMPARE(service.high(), 4000);
    // A degenerate window is refused: neither recorded nor signalled.
    QSignalSpy lowChanged(&service, &WzImageService::lowChanged);
    // Equal low and high form an empty window, which is refused.
    service.updateLowHigh(500, 500);
    QCOMPARE(lowChanged.count(), 0);
    QCOMPARE(service.low(), 100);
    // Writing the property does not redraw.
    service.setInvert(false);
    service.updateLowHigh(100, 4000);
    service.updateView();
    const QImage before = view.sourcePicture();
    // Writing low alone does not redraw, so the view still holds the earlier picture.
    service.setLow(3000);
    QCOMPARE(view.sourcePicture(), before);
    // A redraw never writes into a picture still held elsewhere (the view shows it without a copy).
    const QRgb first = before.pixel(1, 0);
    // The full window 0…65535 changes the drawn value of pixel 1, which must not appear in the
    // copy held as before.
    service.updateLowHigh(0, 65535);
    service.updateView();
    QCOMPARE(before.pixel(1, 0), first);
    QVERIFY(view.sourcePicture().pixel(1, 0) != first);
    // Returning to 100…4000 must reproduce the earlier picture exactly.
    service.updateLowHigh(100, 4000);
    service.updateView();
    QCOMPARE(view.sourcePicture(), before);
    QSignalSpy rgb(&service, &WzImageService::lowHighRGBCalculated);
    service.setColorChannelFile(file("big.tif"), WzEnum::Green);
    // The RGB result carries the channel's low at index 1 and its high at index 2, here big.tif's
    // 100 and 4000.
    service.calculateLowHighRGB(WzEnum::Green);
    QCOMPARE(rgb.last()[1].toInt(), 100);
    QCOMPARE(rgb.last()[2].toInt(), 4000);
}

// Every index in the loop is refused by each channel call, leaving no file recorded and NullBuffer
// as the result; Blue is accepted afterwards.
void TestImageService::colourChannelIndexOutsideRangeIsRefused()
{
    WzImageService service;
    QSignalSpy rgb(&service, &WzImageService::lowHighRGBCalculated);
    for (int index : {-1, 0, 4, 1000}) {
        service.setColorChannelFile(file("gel.tif"), index);
        service.setColorChannelLowHigh(index, 1, 2);
        QCOMPARE(service.getColorChannelFile(index), QString());
        service.calculateLowHighRGB(index);
        QCOMPARE(rgb.last()[0].value<WzEnum::ErrorCode>(), WzEnum::NullBuffer);
    }
    service.setColorChannelFile(file("gel.tif"), WzEnum::Blue);
    QCOMPARE(service.getColorChannelFile(WzEnum::Blue), file("gel.tif"));
}

void TestImageService::failedOnlyChannelShowsNeutralPicture()
{
    WzImageView view;
    WzImageService service;
    service.openImage(file("gel.tif"));
    service.updateView();
    QCOMPARE(view.sourcePicture().size(), QSize(4, 1));
    // A missing file as the only colour channel replaces the 4 × 1 gel with the 800 × 600 neutral
    // gray picture.
    service.setColorChannelFile(file("missing.tif"), WzEnum::Red);
    service.setIsColorChannel(true);
    service.updateView();
    QCOMPARE(view.sourcePicture().size(), QSize(800, 600));
    QCOMPARE(pixel(view, 10, 10), qRgb(127, 127, 127));
}

// A copy of the marker named with an upper-case .TIF suffix is not loaded, while the same data
// under the lower-case name is.
void TestImageService::markerSuffixIsCaseSensitive()
{
    QVERIFY(QFile::copy(file("marker.tif"), file("upper.TIF")));
    WzImageView view;
    WzImageService service;
    QSignalSpy marker(&service, &WzImageService::lowHighMarkerCalculated);
    service.setMarkerImageName(file("upper.TIF"));
    service.calculateLowHighMarker();
    QCOMPARE(marker.last()[0].value<WzEnum::ErrorCode>(), WzEnum::NullBuffer);
    service.setMarkerImageName(file("marker.tif"));
    service.calculateLowHighMarker();
    QCOMPARE(marker.last()[0].value<WzEnum::ErrorCode>(), WzEnum::Success);
    // Index 1 of the signal carries the marker's low value, the fixture's 2048.
    QCOMPARE(marker.last()[1].toInt(), 2048);
}

// Once the view is destroyed, redrawing and closing must still run, and printing and saving return
// false.
void TestImageService::viewDestroyedBeforeService()
{
    auto view = std::make_unique<WzImageView>();
    WzImageService service;
    service.openImage(file("gel.tif"));
    service.updateView();
    view.reset();
    service.updateView();
    service.closeActiveImage();
    QVERIFY(!service.printImage(QStringLiteral("zh")));
    QVERIFY(!service.saveAsImage(QJsonObject{{"format", "png"}, {"fileName", file("noview.png")}}));
}

QTEST_MAIN(TestImageService)
#include "tst_image_service.moc"
