// Saving from the image page: every format read back with our readers, the EXIF facts, the
// resolution, the median filter on a copy, the colour bar on a copy, the chemi/marker pair, and
// failures that leave nothing behind.
#include "ImageFixtures.h"
#include "WzExif.h"
#include "WzImageReader.h"
#include "WzImageService.h"
#include "WzImageView.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <tiffio.h>

// Saves the picture of a WzImageService through saveAsImage, with its options in a JSON request,
// and reads the results back with the program's own readers, libtiff and QImage. When the shown
// picture matters, a WzImageView is made before the service; the image is then opened, window and
// flags set, updateView called and the picture saved. Comparing the view's sourcePicture before
// and after shows that filters and colour bars work on copies. Companion files with _marker,
// _white and _chemi suffixes are checked too, and so is that failed saves leave nothing on disk.
class TestImageSaving : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tiff16CarriesExposureDateAndResolution();
    void tiff16OverItsSourceKeepsTheSourceFacts();
    void tiff16WithMarkerAndWhiteCopy();
    void tiff8MedianFiltersACopy();
    void tiff8RefusedAfterLargerComposite();
    void pngTwiceWithColourBarOnACopy();
    void jpegAndTiff24CarryTheResolution();
    void failedSaveLeavesNothingBehind();
    void chemiMarkerPair();

private:
    QTemporaryDir m_dir;
    QString file(const QString &name) const { return m_dir.filePath(name); }
};

namespace {

// Reads the X resolution tag; it stays −1 when the file does not open or TIFFGetField finds no tag
// and leaves x alone.
float tiffResolution(const QString &path)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return -1;
    float x = -1;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x);
    TIFFClose(tif);
    return x;
}

} // namespace

void TestImageSaving::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // One row 0, 1024, 2048, 4095, with an exposure of 2500 ms and a capture date: the facts a
    // save over the source must keep.
    QVERIFY(ImageFixtures::writeGray16(file("gel.tif"), 4, 1, {0, 1024, 2048, 4095}, 2500,
                                       QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
    // A flat field with one bright speck in the middle: a 3 × 3 median removes it.
    ImageBuffer speck;
    QVERIFY(speck.allocate(9, 9, 16));
    std::fill(speck.data16, speck.data16 + 81, uint16_t(1000));
    // Index 4 × 9 + 4 = 40 is the centre of the 9 × 9 field.
    speck.data16[4 * 9 + 4] = 4000;
    QVERIFY(WzTiffWriter::writeTiff(speck, file("speck.tif")));
    QVERIFY(ImageFixtures::writeGray16(file("tall.tif"), 200, 300, {500, 3000, 1500}));
    // large.tif is bigger than gel.tif, to build a composite larger than the source.
    QVERIFY(ImageFixtures::writeGray16(file("large.tif"), 16, 12, {4000}));
    // A flat marker of the same 4 × 1 size as gel.tif.
    QVERIFY(ImageFixtures::writeGray16(file("marker.tif"), 4, 1, {2048}));
    // plain.txt is a regular file, so no path below it can ever be created.
    QFile text(file("plain.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a folder");
}

void TestImageSaving::tiff16CarriesExposureDateAndResolution()
{
    WzImageService service;
    service.openImage(file("gel.tif"));
    const QString target = file("out16.tif");
    // The request's exposure, date and dpi override the image's own.
    QVERIFY(service.saveAsImage(QJsonObject{{"format", "tiff16"},
                                            {"fileName", target},
                                            {"exposureMs", 1500},
                                            {"captureDate", "2025-01-02T03:04:05.678"},
                                            {"dpi", 300}}));
    ImageBuffer back;
    WzImageReader reader;
    QCOMPARE(reader.read(target, back), WzEnum::Success);
    QCOMPARE(back.width, 4u);
    QCOMPARE(back.data16[3], uint16_t(4095));
    WzExif::Fields fields;
    QVERIFY(WzExif::readFields(target, fields, nullptr));
    QVERIFY(fields.hasExposure);
    // 1500 ms is stored as an EXIF ratio in seconds: 1.5.
    QCOMPARE(double(fields.exposureNumerator) / fields.exposureDenominator, 1.5);
    // The milliseconds are dropped and the EXIF form separates the date parts with colons.
    QCOMPARE(fields.dateTimeOriginal, QStringLiteral("2025:01:02 03:04:05"));
    QCOMPARE(tiffResolution(target), 300.0f);
}

void TestImageSaving::tiff16OverItsSourceKeepsTheSourceFacts()
{
    // A copy is used so gel.tif, which the other tests share, is never rewritten.
    QVERIFY(QFile::copy(file("gel.tif"), file("source.tif")));
    WzImageService service;
    service.openImage(file("source.tif"));
    QVERIFY(service.saveAsImage(QJsonObject{{"format", "tiff16"}, {"fileName", file("source.tif")}}));
    WzExif::Fields fields;
    QVERIFY(WzExif::readFields(file("source.tif"), fields, nullptr));
    // With no exposure, date or dpi in the request, the file written over its source keeps the
    // source's 2.5 s and date, and has 600 dpi.
    QCOMPARE(double(fields.exposureNumerator) / fields.exposureDenominator, 2.5);
    QCOMPARE(fields.dateTimeOriginal, QStringLiteral("2024:05:06 07:08:09"));
    QCOMPARE(tiffResolution(file("source.tif")), 600.0f);
}

void TestImageSaving::tiff16WithMarkerAndWhiteCopy()
{
    WzImageService service;
    service.openImage(file("gel.tif"));
    // A marker image and a changed white make isSaveMarker write companions, pair_marker.tif and
    // pair_white.tif, next to pair.tif.
    service.setMarkerImageName(file("marker.tif"));
    service.setChangedWhite(true);
    // An older marker copy is replaced by the current marker.
    QVERIFY(ImageFixtures::writeGray16(file("pair_marker.tif"), 2, 2, {7}));
    QVERIFY(service.saveAsImage(QJsonObject{{"format", "tiff16"}, {"fileName", file("pair.tif")}, {"isSaveMarker", true}}));
    ImageBuffer marker;
    WzImageReader reader;
    QCOMPARE(reader.read(file("pair_marker.tif"), marker), WzEnum::Success);
    // The 2 × 2 file of 7s was replaced: the marker copy is 4 wide and holds 2048.
    QCOMPARE(marker.width, 4u);
    QCOMPARE(marker.data16[0], uint16_t(2048));
    QVERIFY(QFile::exists(file("pair_white.tif")));
}

void TestImageSaving::tiff8MedianFiltersACopy()
{
    WzImageView view;
    WzImageService service;
    // Not inverted with the window 0…4095, 1000 shows as 62 and the 4000 speck as 250.
    service.setInvert(false);
    service.openImage(file("speck.tif"));
    service.updateLowHigh(0, 4095);
    service.updateView();
    const QImage shown = view.sourcePicture();
    // The median filter of size 3 is asked for on the 8-bit save only.
    const QJsonObject request{{"format", "tiff8"}, {"isMedFilTiff8", true}, {"medFilSize", 3}};
    QJsonObject first = request, second = request;
    first.insert("fileName", file("median1.tif"));
    second.insert("fileName", file("median2.tif"));
    QVERIFY(service.saveAsImage(first));
    QVERIFY(service.saveAsImage(second));
    const WzTiffIo::Raster a = ImageFixtures::readRaster(file("median1.tif"));
    const WzTiffIo::Raster b = ImageFixtures::readRaster(file("median2.tif"));
    QCOMPARE(a.bitDepth, 8u);
    QCOMPARE(a.bytes, quint64(81));
    QCOMPARE(a.data[4 * 9 + 4], uint8_t(62)); // the speck (250) is gone: 1000 shows 62
    // Both filtered saves give the same 81 bytes.
    QVERIFY(std::equal(a.data.get(), a.data.get() + 81, b.data.get()));
    // The shown picture keeps its speck.
    QCOMPARE(view.sourcePicture(), shown);
    QCOMPARE(qRed(shown.pixel(4, 4)), 250);
    // Without the filter the speck is saved as shown.
    QVERIFY(service.saveAsImage(QJsonObject{{"format", "tiff8"}, {"fileName", file("plain8.tif")}}));
    QCOMPARE(ImageFixtures::readRaster(file("plain8.tif")).data[4 * 9 + 4], uint8_t(250));
}

void TestImageSaving::tiff8RefusedAfterLargerComposite()
{
    WzImageView view;
    WzImageService service;
    service.openImage(file("gel.tif"));
    service.updateView();
    // The green channel comes from the 16 × 12 large.tif, so the composite shown is larger than
    // the 4 × 1 source.
    service.setColorChannelFile(file("large.tif"), WzEnum::Green);
    service.setIsColorChannel(true);
    service.updateView();
    QCOMPARE(view.sourcePicture().size(), QSize(16, 12));
    // An 8-bit TIFF is refused while the composite is on, and no file is created.
    QVERIFY(!service.saveAsImage(QJsonObject{{"format", "tiff8"}, {"fileName", file("composite8.tif")}}));
    QVERIFY(!QFile::exists(file("composite8.tif")));
    // The composite itself is saved as a picture.
    QVERIFY(service.saveAsImage(QJsonObject{{"format", "png"}, {"fileName", file("composite.png")}}));
    QCOMPARE(QImage(file("composite.png")).size(), QSize(16, 12));
    // With the channel off the view shows the source again, and the 8-bit save is accepted at the
    // source's width of 4.
    service.setIsColorChannel(false);
    service.updateView();
    QVERIFY(service.saveAsImage(QJsonObject{{"format", "tiff8"}, {"fileName", file("composite8.tif")}}));
    QCOMPARE(ImageFixtures::readRaster(file("composite8.tif")).width, 4u);
}

void TestImageSaving::pngTwiceWithColourBarOnACopy()
{
    WzImageView view;
    WzImageService service;
    service.openImage(file("tall.tif"));
    service.updateLowHigh(0, 4095);
    // The colour bar is drawn into the saved picture, not into the view's.
    service.setIsPseudoColorBarInImage(true);
    service.updateView();
    const QImage shown = view.sourcePicture();
    QVERIFY(service.saveAsImage(QJsonObject{{"format", "png"}, {"fileName", file("bar1.png")}}));
    QVERIFY(service.saveAsImage(QJsonObject{{"format", "png"}, {"fileName", file("bar2.png")}}));
    const QImage a = QImage(file("bar1.png")).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(file("bar2.png")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(a.size(), QSize(200, 300));
    // Two saves give equal pictures, so the bar is not drawn twice, and the view's picture stays
    // without it.
    QCOMPARE(a, b);
    QCOMPARE(view.sourcePicture(), shown);
    // The bar (150 high, 11 wide at the right edge) shows the gray ramp, 0 at its top.
    QCOMPARE(qRed(a.pixel(195, 150)), 0);
    QVERIFY(qRed(a.pixel(195, 298)) > 240);
    // Labels left of the bar change pixels that the view's picture does not have.
    int differing = 0;
    // Counts the pixels in rows 150–299, columns 100–188 whose RGB differs from the view's; more
    // than 20 means labels were drawn.
    for (int y = 150; y < 300; ++y)
        for (int x = 100; x < 189; ++x)
            differing += (a.pixel(x, y) & 0xffffff) != (shown.pixel(x, y) & 0xffffff);
    QVERIFY(differing > 20);
    // A picture too small for a bar of 2 pixels is saved as shown.
    WzImageService small;
    WzImageView smallView;
    small.openImage(file("gel.tif"));
    small.setIsPseudoColorBarInImage(true);
    small.updateView();
    QVERIFY(small.saveAsImage(QJsonObject{{"format", "png"}, {"fileName", file("small.png")}}));
    // The saved PNG equals the view's picture exactly: nothing was added.
    QCOMPARE(QImage(file("small.png")).convertToFormat(QImage::Format_RGB32), smallView.sourcePicture());
}

void TestImageSaving::jpegAndTiff24CarryTheResolution()
{
    WzImageView view;
    WzImageService service;
    service.openImage(file("tall.tif"));
    service.updateView();
    QVERIFY(service.saveAsImage(QJsonObject{{"format", "jpeg"}, {"fileName", file("r.jpg")}, {"dpi", 300}}));
    QVERIFY(service.saveAsImage(QJsonObject{{"format", "png"}, {"fileName", file("r.png")}}));
    QVERIFY(service.saveAsImage(QJsonObject{{"format", "tiff24"}, {"fileName", file("r24.tif")}}));
    // Dots per metre × 0.0254 gives dots per inch: the jpeg has the 300 asked for, while the png
    // and the 24-bit TIFF, saved without a dpi, have 600.
    QCOMPARE(qRound(QImage(file("r.jpg")).dotsPerMeterX() * 0.0254), 300);
    QCOMPARE(qRound(QImage(file("r.png")).dotsPerMeterX() * 0.0254), 600);
    QCOMPARE(tiffResolution(file("r24.tif")), 600.0f);
    const WzTiffIo::Raster rgb = ImageFixtures::readRaster(file("r24.tif"));
    // tiff24 writes three samples per pixel; the first byte is the red of the view's top-left
    // pixel.
    QCOMPARE(rgb.samplesPerPixel, 3u);
    QCOMPARE(int(rgb.data[0]), qRed(view.sourcePicture().pixel(0, 0)));
    // bmp is not a format saveAsImage accepts.
    QVERIFY(!service.saveAsImage(QJsonObject{{"format", "bmp"}, {"fileName", file("r.bmp")}}));
}

void TestImageSaving::failedSaveLeavesNothingBehind()
{
    WzImageView view;
    WzImageService service;
    service.openImage(file("gel.tif"));
    service.setMarkerImageName(file("marker.tif"));
    service.setChangedWhite(true);
    service.updateView();
    QDir dir(m_dir.path());
    // Every format is tried with two targets that cannot be written, with the marker and white
    // companions asked for.
    for (const char *format : {"tiff16", "tiff8", "tiff24", "jpeg", "png"}) {
        // Under a regular file no folder can exist; a folder in the target's place cannot be
        // replaced, while its companions' places are free.
        const QString underFile = file(QStringLiteral("plain.txt/out.%1").arg(format));
        const QString blocked = QStringLiteral("blocked.%1").arg(format);
        QVERIFY(dir.mkdir(blocked));
        for (const QString &target : {underFile, file(blocked)})
            QVERIFY2(!service.saveAsImage(QJsonObject{{"format", format}, {"fileName", target}, {"isSaveMarker", true}}),
                     qPrintable(target));
    }
    // Nothing but the folders themselves: no marker or white copy, no temporary.
    QStringList left = dir.entryList(QStringList{"*blocked*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Hidden entries are listed too, so a leftover temporary starting with a dot would be caught;
    // only the five folders made above may match.
    left.sort();
    QCOMPARE(left, (QStringList{"blocked.jpeg", "blocked.png", "blocked.tiff16", "blocked.tiff24", "blocked.tiff8"}));
}

void TestImageSaving::chemiMarkerPair()
{
    WzImageView view;
    WzImageService service;
    service.openImage(file("gel.tif"));
    service.updateLowHigh(0, 4095);
    service.setMarkerImageName(file("marker.tif"));
    service.updateLowHighMarker(0, 4095);
    service.updateView();
    // No overlay drawn yet: nothing to save.
    QVERIFY(!service.saveChemiMarker(file("pair8.tif"), "tiff8"));
    service.setShowMarker(true);
    service.updateView();
    // A 16-bit pair is refused and leaves no _chemi file.
    QVERIFY(!service.saveChemiMarker(file("pair8.tif"), "tiff16"));
    QVERIFY(!QFile::exists(file("pair8_chemi.tif")));
    // The tiff8 pair is written as pair8_chemi.tif and pair8_marker.tif next to the given name.
    QVERIFY(service.saveChemiMarker(file("pair8.tif"), "tiff8"));
    const WzTiffIo::Raster chemi = ImageFixtures::readRaster(file("pair8_chemi.tif"));
    const WzTiffIo::Raster marker = ImageFixtures::readRaster(file("pair8_marker.tif"));
    QCOMPARE(chemi.bytes, quint64(4));
    // 1024 in the window 0…4095 shows 64 and appears inverted in the chemi picture (255 − 64),
    // while the marker's 2048 shows 128 uninverted.
    QCOMPARE(int(chemi.data[1]), 255 - 64);
    QCOMPARE(int(marker.data[1]), 128);
    QVERIFY(service.saveChemiMarker(file("pairp.png"), "png"));
    // 4095 maps to 255 before inversion, so the last pixel of the inverted chemi PNG is black.
    QCOMPARE(qRed(QImage(file("pairp_chemi.png")).pixel(3, 0)), 0);
}

QTEST_MAIN(TestImageSaving)
#include "tst_image_saving.moc"
