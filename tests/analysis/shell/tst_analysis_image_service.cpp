// The analysis image service: open, window and redraw, crop, rotate, reset, save, and the
// hand-over from the command line with its answer to the capture program.
#include "ImageBuffer.h"
#include "WzAnalysisImageFile.h"
#include "WzCaptureLink.h"
#include "WzImagePrefetch.h"
#include "WzImagePrinter.h"
#include "WzImageService.h"
#include "WzImageView.h"
#include "WzPalettes.h"
#include "WzRasterEdit.h"

#include <QDataStream>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

// Lets WzEnum::ErrorCode travel inside QVariant, so signal spies hand it back through
// value<WzEnum::ErrorCode>(); initTestCase also registers it before any spy records it.
Q_DECLARE_METATYPE(WzEnum::ErrorCode)

namespace {

// A w × h 16-bit image whose sample at (x, y) is 100 × y + x + 1, so every pixel tells where it
// came from.
bool writeRamp16(const QString &path, int w, int h)
{
    ImageBuffer b;
    // A failed allocation returns false before any file is written, so the caller's QVERIFY stops
    // the test.
    if (!b.allocate(uint32_t(w), uint32_t(h), 16))
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.data16[y * w + x] = uint16_t(100 * y + x + 1);
    return WzAnalysisImageFile::writeTiff(b, path);
}

// Writes a w × h image of one value; any depth other than 16 fills the 8-bit plane, and the value
// is cast to that plane's width.
bool writeUniform(const QString &path, int w, int h, int depth, int value)
{
    ImageBuffer b;
    if (!b.allocate(uint32_t(w), uint32_t(h), uint32_t(depth)))
        return false;
    for (int i = 0; i < w * h; ++i) {
        if (depth == 16)
            b.data16[i] = uint16_t(value);
        else
            b.data8[i] = uint8_t(value);
    }
    return WzAnalysisImageFile::writeTiff(b, path);
}

// Reads the raw sample at column x, row y; rawGrayAt takes the row first. v starts at -1, so a
// read that leaves it unset shows up as -1 in the comparisons.
int sampleAt(const WzImageService &s, int x, int y)
{
    int v = -1;
    s.imageBuffer()->rawGrayAt(uint32_t(y), uint32_t(x), v);
    return v;
}

// The size as the service reports it in its image info, which tests compare with the buffer's own
// width and height.
QSize infoSize(const WzImageService &s)
{
    return QSize(s.imageInfo().value("imageWidth").toInt(), s.imageInfo().value("imageHeight").toInt());
}

// Frames as the capture program's server reads them: a data-stream byte array holding JSON.
class FrameServer : public QObject {
public:
    // removeServer clears a leftover socket of that name before listening, and whether listen
    // succeeded is kept in listening for the test to check. Each accepted connection is counted,
    // read on every readyRead, and read once right away for bytes already waiting.
    explicit FrameServer(const QString &name)
    {
        QLocalServer::removeServer(name);
        listening = server.listen(name);
        connect(&server, &QLocalServer::newConnection, this, [this]() {
            while (QLocalSocket *s = server.nextPendingConnection()) {
                ++connections;
                connect(s, &QLocalSocket::readyRead, this, [this, s]() { read(s); });
                connect(s, &QLocalSocket::disconnected, this, [this]() { ++disconnects; });
                read(s);
            }
        });
    }
    // Each frame is a data-stream byte array; the transaction rolls back a frame that has not
    // fully arrived, so read returns and resumes on the next readyRead. The loop takes every
    // complete frame and parses it as a JSON object; text that is not an object gives an empty
    // one.
    void read(QLocalSocket *s)
    {
        QDataStream in(s);
        in.setVersion(QDataStream::Qt_5_12);
        for (;;) {
            in.startTransaction();
            QByteArray frame;
            in >> frame;
            if (!in.commitTransaction())
                return;
            frames << QJsonDocument::fromJson(frame).object();
        }
    }
    QLocalServer server;
    bool listening = false;
    // connections and disconnects let tests require exactly one socket per message and its close.
    int connections = 0;
    int disconnects = 0;
    QList<QJsonObject> frames;
};

} // namespace

// Tests WzImageService's edits, windowing, saving, closing, command-line opening and capture
// messages, together with the read-ahead, capture link and print layout helpers it works with.
class TestAnalysisImageService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void editsKeepImageInfoCurrent_data();
    void editsKeepImageInfoCurrent();
    void rotationTakesNeighboursLeftOfTheImageFromTheBackground();
    void rotationByAQuarterFillsUncoveredPartsWithTheBackground();
    void openingAnotherDepthAnnouncesIt();
    void windowAndRedrawReachTheView();
    void palettesIncludeTheUsersFiles();
    void savesWriteWholeFilesOrNothing();
    void closeForgetsTheImage();
    void commandLineOpenAnswersTheCaptureProgram_data();
    void commandLineOpenAnswersTheCaptureProgram();
    void messagesGoOnlyToTheCaptureProgramsServer();
    void aPrefetchServesOnlyItsFileAndOnlyOnce();
    void prefetchedRedrawsEqualPlainOnes();
    void printLayoutTurnsAndFitsThePicture_data();
    void printLayoutTurnsAndFitsThePicture();

private:
    QTemporaryDir m_dir;
    QString m_ramp;    // 200 × 100 ramp, 16-bit
    QString m_wide;    // 300 × 100 uniform 16-bit
    QString m_square;  // 100 × 100 uniform 16-bit
};

// Writes the three test images once into a temporary folder kept for all tests; the uniform ones
// hold 1000 everywhere.
void TestAnalysisImageService::initTestCase()
{
    qRegisterMetaType<WzEnum::ErrorCode>();
    QVERIFY(m_dir.isValid());
    m_ramp = m_dir.filePath("ramp.tif");
    m_wide = m_dir.filePath("wide.tif");
    m_square = m_dir.filePath("square.tif");
    QVERIFY(writeRamp16(m_ramp, 200, 100));
    QVERIFY(writeUniform(m_wide, 300, 100, 16, 1000));
    QVERIFY(writeUniform(m_square, 100, 100, 16, 1000));
}

// Each row names an edit, its rectangle or angle, whether it must report a change, the size
// afterwards and the original pixel that becomes the new top-left.
void TestAnalysisImageService::editsKeepImageInfoCurrent_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("origin"); // where the new top-left pixel came from

    // QRect(10, 10, 101, 51) has right() 110 and bottom() 60; the crop leaves out that last column
    // and row, giving 100 × 50 from (10, 10).
    QTest::newRow("crop keeps right and bottom edge out") << "crop" << QRect(10, 10, 101, 51) << 0.0 << true
                                                          << QSize(100, 50) << QPoint(10, 10);
    // A rectangle given from bottom-right to top-left is normalized to the same crop as the row
    // above.
    QTest::newRow("crop drawn up-left") << "crop" << QRect(QPoint(110, 60), QPoint(10, 10)) << 0.0 << true
                                        << QSize(100, 50) << QPoint(10, 10);
    // Columns 150…249 are clipped at the image's last column 199, leaving 50; the height of 30
    // loses its bottom row as in every crop, leaving 29.
    QTest::newRow("crop past the right edge is clipped") << "crop" << QRect(150, 20, 100, 30) << 0.0 << true
                                                         << QSize(50, 29) << QPoint(150, 20);
    QTest::newRow("crop 3 x 3 keeps 2 x 2") << "crop" << QRect(5, 5, 3, 3) << 0.0 << true << QSize(2, 2) << QPoint(5, 5);
    // A crop must leave at least 2 × 2: the 1 × 1 and 2 × 2 rectangles would leave 0 or 1 pixel,
    // so they are refused and the image stays 200 × 100.
    QTest::newRow("crop of one pixel refused") << "crop" << QRect(5, 5, 1, 1) << 0.0 << false << QSize(200, 100)
                                               << QPoint(0, 0);
    QTest::newRow("crop of 2 x 2 refused") << "crop" << QRect(5, 5, 2, 2) << 0.0 << false << QSize(200, 100) << QPoint(0, 0);
    QTest::newRow("crop outside refused") << "crop" << QRect(300, 300, 10, 10) << 0.0 << false << QSize(200, 100)
                                          << QPoint(0, 0);
    // A rotation by 0 reports success and leaves every sample in place; non-finite angles are
    // refused.
    QTest::newRow("rotate by 0 keeps every sample") << "rotate" << QRect() << 0.0 << true << QSize(200, 100)
                                                    << QPoint(0, 0);
    QTest::newRow("rotate by NaN refused") << "rotate" << QRect() << double(NAN) << false << QSize(200, 100) << QPoint(0, 0);
    QTest::newRow("rotate by infinity refused") << "rotate" << QRect() << double(INFINITY) << false << QSize(200, 100)
                                                << QPoint(0, 0);
    // Crop then reset: the reset restores the full 200 × 100 original.
    QTest::newRow("reset after crop") << "crop+reset" << QRect(10, 10, 101, 51) << 0.0 << true << QSize(200, 100)
                                      << QPoint(0, 0);
}

// The spies are attached after the open, so only the edit's own signals are counted.
void TestAnalysisImageService::editsKeepImageInfoCurrent()
{
    QFETCH(QString, op);
    QFETCH(QRect, rect);
    QFETCH(double, angle);
    QFETCH(bool, changed);
    QFETCH(QSize, size);
    QFETCH(QPoint, origin);

    WzImageService service;
    service.openImage(m_ramp);
    QCOMPARE(infoSize(service), QSize(200, 100));
    QSignalSpy infoSpy(&service, &WzImageService::imageInfoChanged);
    QSignalSpy sizeSpy(&service, &WzImageService::imageSizeChanged);

    bool result = false;
    if (op == "crop") {
        result = service.cropImage(rect);
    } else if (op == "rotate") {
        result = service.imageRotate(angle, true);
    } else {
        QVERIFY(service.cropImage(rect));
        result = service.resetImage();
    }
    QCOMPARE(result, changed);
    QCOMPARE(int(service.imageBuffer()->width), size.width());
    QCOMPARE(int(service.imageBuffer()->height), size.height());
    QCOMPARE(infoSize(service), size);
    const bool sizeChanged = op == "crop" && changed;
    // Info and size signals come only with a size change: one for a successful crop, two for crop
    // plus reset, none for a rotation, whose size stays, or a refused edit.
    QCOMPARE(infoSpy.count(), op == "crop+reset" ? 2 : int(sizeChanged));
    QCOMPARE(sizeSpy.count(), infoSpy.count());
    // The size signal carries the new width as its first argument.
    if (sizeChanged)
        QCOMPARE(sizeSpy.last().at(0).toInt(), size.width());
    // Every sample is the one from its place in the original.
    for (int y = 0; y < size.height(); y += qMax(1, size.height() / 7))
        for (int x = 0; x < size.width(); x += qMax(1, size.width() / 7))
            QCOMPARE(sampleAt(service, x, y), 100 * (y + origin.y()) + x + origin.x() + 1);
}

void TestAnalysisImageService::rotationTakesNeighboursLeftOfTheImageFromTheBackground()
{
    WzImageService service;
    service.openImage(m_square);
    // The second argument true fills uncovered parts with black, 0, as the quarter-turn test shows
    // for both fills.
    QVERIFY(service.imageRotate(0.01, true));
    // Pixel (0, 60) is sampled about 0.11 left of column 0: it mixes the black outside with
    // column 0, so it is darker than the uniform inside.
    const int edge = sampleAt(service, 0, 60);
    QVERIFY2(edge > 800 && edge < 1000, qPrintable(QString::number(edge)));
    // Far from the edges every neighbour is 1000, so interpolation leaves the inside unchanged.
    QCOMPARE(sampleAt(service, 50, 50), 1000);
}

// A quarter turn keeps the 300 × 100 size; corners no longer covered by the turned picture take 0
// with a black fill and 65535 otherwise.
void TestAnalysisImageService::rotationByAQuarterFillsUncoveredPartsWithTheBackground()
{
    for (const bool black : {true, false}) {
        WzImageService service;
        const QString file = m_dir.filePath("wide_ramp.tif");
        // The same file is rewritten for each fill, so both passes start from identical samples.
        QVERIFY(writeRamp16(file, 300, 100));
        service.openImage(file);
        QVERIFY(service.imageRotate(M_PI / 2, black));
        QCOMPARE(infoSize(service), QSize(300, 100));
        const int background = black ? 0 : 65535;
        QCOMPARE(sampleAt(service, 0, 0), background);
        QCOMPARE(sampleAt(service, 299, 99), background);
        // The centre stays; one pixel to its right comes from one row below it.
        QCOMPARE(sampleAt(service, 149, 50), 100 * 49 + 149 + 1);
        // Worked numbers: (149, 50) must be 100 × 49 + 149 + 1 = 5050, and (150, 50) within 1 of
        // 100 × 50 + 149 + 1 = 5150, allowing for interpolation.
        QVERIFY(qAbs(sampleAt(service, 150, 50) - (100 * 50 + 149 + 1)) <= 1);
    }
}

// imageBitDepthChanged fires only on a change: none for the 16-bit ramp, one for the switch to 8
// bits. The JSON given to openImage returns as imageOpened's third argument; a failed open reports
// FileNotFound first, an empty object third, and keeps the previous image.
void TestAnalysisImageService::openingAnotherDepthAnnouncesIt()
{
    const QString gray8 = m_dir.filePath("gray8.tif");
    QVERIFY(writeUniform(gray8, 30, 20, 8, 77));
    WzImageService service;
    QSignalSpy opened(&service, &WzImageService::imageOpened);
    QSignalSpy depth(&service, &WzImageService::imageBitDepthChanged);
    service.openImage(m_ramp);
    QCOMPARE(service.imageBitDepth(), 16);
    QCOMPARE(depth.count(), 0);
    service.openImage(gray8, QJsonObject{{"k", 1}});
    QCOMPARE(service.imageBitDepth(), 8);
    QCOMPARE(depth.count(), 1);
    QCOMPARE(infoSize(service), QSize(30, 20));
    QCOMPARE(opened.last().at(2).toJsonObject().value("k").toInt(), 1);
    QCOMPARE(service.getActiveImageInfo().value("imageFile").toString(), gray8);

    service.openImage(m_dir.filePath("missing.tif"), QJsonObject{{"k", 2}});
    QCOMPARE(opened.last().at(0).value<WzEnum::ErrorCode>(), WzEnum::FileNotFound);
    QVERIFY(opened.last().at(2).toJsonObject().isEmpty());
    QCOMPARE(service.imageBitDepth(), 8); // the open image stays
}

// The palette list (read when first asked for): the gray ramp, the built-in palettes, then the
// user's own files from the data folder.
void TestAnalysisImageService::palettesIncludeTheUsersFiles()
{
    // The test's own data folder, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    // The guard switches test mode off again even when a check returns early.
    const auto back = qScopeGuard([] { QStandardPaths::setTestModeEnabled(false); });
    // With test mode on, AppDataLocation points into a test folder, so the user's palettes are
    // neither read nor touched.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/palette";
    QVERIFY(QDir().mkpath(folder));
    // The palette file is a name line followed by 256 lines of three numbers each.
    QFile own(folder + "/mine.nvpal");
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("Mine\n");
    for (int i = 0; i < 256; ++i)
        own.write(QByteArray::number(i) + " 0 " + QByteArray::number(255 - i) + "\n");
    own.close();
    WzImageService service;
    // The list is read at this first call, so the file must exist before it and can be removed
    // right after.
    const QJsonArray palettes = service.pseudoList();
    own.remove();
    QVERIFY(palettes.size() >= 3);
    // The first entry equals the first one scanPalettePath gives for an empty path, and the user's
    // file comes last under the name from its first line.
    QCOMPARE(palettes.first().toObject(), WzPalettes::scanPalettePath(QString()).first().toObject());
    QCOMPARE(palettes.last().toObject().value("name").toString(), QStringLiteral("Mine"));
}

// The view exists before the service opens and redraws, and each updateView below is checked
// through view.image().
void TestAnalysisImageService::windowAndRedrawReachTheView()
{
    WzImageView view;
    WzImageService service;
    service.openImage(m_ramp);
    // Samples run from 1 to 10100; a window of 1…10100 spreads them over 0…255.
    service.updateLowHigh(1, 10100);
    service.setInvert(false);
    service.updateView();
    QVERIFY(view.image());
    QCOMPARE(view.image()->size(), QSize(200, 100));
    // Pixel (0, 0) at the window's low end draws as 0 and (199, 99) at its high end as 255; with
    // invert on, (0, 0) becomes 255.
    QCOMPARE(view.image()->pixelColor(0, 0).red(), 0);
    QCOMPARE(view.image()->pixelColor(199, 99).red(), 255);

    service.setInvert(true);
    service.updateView();
    QCOMPARE(view.image()->pixelColor(0, 0).red(), 255);

    // A degenerate window shows uniform middle gray and is not recorded.
    service.updateLowHigh(500, 500);
    service.updateView();
    QCOMPARE(view.image()->pixelColor(0, 0).red(), 128);
    QCOMPARE(view.image()->pixelColor(199, 99).red(), 128);
    // The degenerate window leaves the buffer's recorded high at 10100; the old window is then set
    // again before the marker part.
    QCOMPARE(service.imageBuffer()->high, 10100);
    service.updateLowHigh(1, 10100);

    // Marker overlay: the marker's gray minus the windowed signal, not below 0.
    const QString marker = m_dir.filePath("marker.png");
    QImage white(10, 10, QImage::Format_RGB32);
    white.fill(QColor(200, 200, 200));
    QVERIFY(white.save(marker));
    service.setMarkerImageName(marker);
    service.setShowMarker(true);
    service.updateView();
    // Worked numbers with marker gray 200: at (0, 0) the signal is 0, giving 200; at (199, 99) it
    // is 255, and 200 − 255 is held at 0.
    QCOMPARE(view.image()->pixelColor(0, 0).red(), 200);
    QCOMPARE(view.image()->pixelColor(199, 99).red(), 0);

    QSignalSpy calculated(&service, &WzImageService::lowHighCalculated);
    // On the ramp the automatic window is its smallest and largest sample, 1 and 10100, given as
    // the signal's second and third arguments.
    service.calculateLowHigh();
    QCOMPARE(calculated.last().at(1).toInt(), 1);
    QCOMPARE(calculated.last().at(2).toInt(), 10100);
}

void TestAnalysisImageService::savesWriteWholeFilesOrNothing()
{
    WzImageService service;
    // Picture saves need the view's picture.
    service.openImage(m_ramp);
    // Before any view exists the picture save fails and writes no file.
    QVERIFY(!service.saveAsImage(m_dir.filePath("noview.png"), "png"));
    QVERIFY(!QFile::exists(m_dir.filePath("noview.png")));

    WzImageView view;
    service.setInvert(false);
    service.updateLowHigh(1, 10100);
    service.updateView();
    struct Case {
        const char *format;
        const char *name;
        bool ok;
    };
    // bmp is not an accepted format, and a missing folder fails for both a picture save and a raw
    // TIFF save.
    const Case cases[] = {{"png", "a.png", true},    {"jpeg", "a.jpg", true}, {"tiff16", "a16.tif", true},
                          {"tiff8", "a8.tif", true}, {"bmp", "a.bmp", false}, {"png", "no/such/dir/a.png", false},
                          {"tiff16", "no/such/dir/a.tif", false}};
    QDir saves(m_dir.filePath("saves"));
    QVERIFY(saves.mkpath("."));
    QStringList written;
    for (const Case &c : cases) {
        const QString path = saves.filePath(c.name);
        if (c.ok)
            written << c.name;
        // The returned result must match whether the file exists afterwards.
        QCOMPARE(service.saveAsImage(path, c.format), c.ok);
        QCOMPARE(QFile::exists(path), c.ok);
    }
    ImageBuffer back;
    QCOMPARE(WzAnalysisImageFile::readImage(saves.filePath("a16.tif"), back, false), WzEnum::Success);
    QCOMPARE(int(back.bitDepth), 16);
    // tiff16 writes the raw samples: index 5 is pixel (5, 0) of the ramp, 100 × 0 + 5 + 1 = 6.
    QCOMPARE(int(back.data16[5]), 6);
    // tiff8: the drawn gray, reversed while the view's colour table is not inverted.
    QCOMPARE(WzAnalysisImageFile::readImage(saves.filePath("a8.tif"), back, false), WzEnum::Success);
    QCOMPARE(int(back.bitDepth), 8);
    QCOMPARE(int(back.data8[0]), 255 - service.displayGray()[0]);
    QCOMPARE(int(back.data8[199 + 99 * 200]), 255 - service.displayGray()[199 + 99 * 200]);
    QVERIFY(!QImage(saves.filePath("a.png")).isNull());
    // Nothing else in the folder: no temporary left over from the failed or finished saves.
    written.sort();
    // Hidden files are listed too, so a leftover temporary file of any name would break the
    // equality.
    QCOMPARE(saves.entryList(QDir::Files | QDir::Hidden, QDir::Name), written);

    // A colour JPEG opens as 8-bit gray and is saved as an 8-bit TIFF.
    QImage colour(40, 30, QImage::Format_RGB32);
    colour.fill(QColor(90, 140, 60));
    QVERIFY(colour.save(m_dir.filePath("colour.jpg"), "JPEG", 100));
    service.openImage(m_dir.filePath("colour.jpg"));
    QCOMPARE(service.imageBitDepth(), 8);
    // Asked for tiff16, an 8-bit image is still written at 8 bits.
    QVERIFY(service.saveAsImage(m_dir.filePath("from-jpeg.tif"), "tiff16"));
    QCOMPARE(WzAnalysisImageFile::readImage(m_dir.filePath("from-jpeg.tif"), back, false), WzEnum::Success);
    QCOMPARE(int(back.bitDepth), 8);
}

// Closing leaves the view a blank 800 × 600 picture of gray 127, nothing to save and empty image
// info; imageOpened counts both opens of the same file.
void TestAnalysisImageService::closeForgetsTheImage()
{
    WzImageView view;
    WzImageService service;
    QSignalSpy opened(&service, &WzImageService::imageOpened);
    service.openImage(m_ramp);
    service.closeActiveImage();
    QVERIFY(view.image());
    QCOMPARE(view.image()->size(), QSize(800, 600));
    QCOMPARE(view.image()->pixelColor(400, 300).red(), 127);
    QVERIFY(!service.canSaveAsImage());
    QVERIFY(service.getActiveImageInfo().isEmpty());
    QVERIFY(service.imageInfo().isEmpty());
    // The same file opens again after a close.
    service.openImage(m_ramp);
    QCOMPARE(opened.count(), 2);
    QCOMPARE(infoSize(service), QSize(200, 100));
}

// code is the "code" field of openImageByCommand's result; action and failCode describe the one
// frame the listening server must receive.
void TestAnalysisImageService::commandLineOpenAnswersTheCaptureProgram_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");           // result "code"
    QTest::addColumn<QString>("action");     // frame sent to the capture program
    QTest::addColumn<int>("failCode");

    QTest::newRow("opened") << QStringList{"RAMP", "--grayLow=100", "--grayHigh=60000"} << 0 << "" << 0;
    // A fresh capture hands over its catalogue row's 0/0: no window rather than a black picture.
    QTest::newRow("empty window") << QStringList{"RAMP", "--grayLow=0", "--grayHigh=0"} << 0 << "" << 0;
    // Both the 0/0 and the 900/800 window open the image but leave grayLow and grayHigh out of the
    // result; only "opened" passes them on.
    QTest::newRow("upside-down window") << QStringList{"RAMP", "--grayLow=900", "--grayHigh=800"} << 0 << "" << 0;
    // A missing file or no image at all gives code -1, a file that exists but cannot be read gives
    // 0; all three send imageOpenFailed with their own error code.
    QTest::newRow("missing file") << QStringList{"/no/such/gel.tif"} << -1 << "imageOpenFailed" << int(WzEnum::FileNotFound);
    QTest::newRow("no image argument") << QStringList{"--imageInvert"} << -1 << "imageOpenFailed"
                                       << int(WzEnum::FileNotFound);
    QTest::newRow("unreadable file") << QStringList{"BROKEN"} << 0 << "imageOpenFailed" << int(WzEnum::CannotOpen);
}

void TestAnalysisImageService::commandLineOpenAnswersTheCaptureProgram()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, action);
    QFETCH(int, failCode);
    // The broken file is plain text under a .tif name, written for every row; RAMP and BROKEN in
    // the row's arguments become the real paths.
    const QString broken = m_dir.filePath("broken.tif");
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a tiff at all") > 0);
    f.close();
    args.replaceInStrings("RAMP", m_ramp).replaceInStrings("BROKEN", broken);

    // The prefix followed by this process id, a form WzCaptureLink accepts, as the message test
    // shows.
    const QString name = QStringLiteral("NivoCaptureLocalServer%1").arg(QCoreApplication::applicationPid());
    FrameServer server(name);
    QVERIFY(server.listening);
    // The command line is held by WzImageService for the whole process and read by
    // prefetchCommandImage and openImageByCommand; every row gets the server option appended.
    WzImageService::setCommandLine(WzCommandLine::parse(QStringList{"NivoAnalysis"} + args + QStringList{"--serverPort=" + name}));
    // As the program starts: the picture is read ahead, and the answers are the same.
    WzImageService::prefetchCommandImage();
    WzImageService service;
    QSignalSpy opened(&service, &WzImageService::imageOpened);
    const QJsonObject result = service.openImageByCommand();
    QCOMPARE(result.value("code").toInt(), code);
    // openImageByCommand sends no frame after a successful open; the imageOpened sent here must
    // then be the only frame and becomes the action checked below.
    if (code == 0 && action.isEmpty()) {
        QJsonObject expected{{"code", 0}, {"imageInvert", false}, {"openByCommand", true}};
        if (QTest::currentDataTag() == QByteArray("opened")) {
            expected.insert("grayLow", 100);
            expected.insert("grayHigh", 60000);
        }
        QCOMPARE(result, expected);
        QCOMPARE(opened.count(), 1);
        // 100 × 3 + 7 + 1 = 308 shows the ramp was loaded as written.
        QCOMPARE(sampleAt(service, 7, 3), 308);
        QCOMPARE(opened.last().at(2).toJsonObject(), expected);
        // The page answers once the image is shown.
        QVERIFY(service.sendMsgToCapture(QJsonObject{{"action", "imageOpened"}}));
        action = "imageOpened";
    }
    // Exactly one frame over one connection, closed once, whatever the outcome.
    QTRY_COMPARE(server.frames.size(), 1);
    QCOMPARE(server.frames.first().value("action").toString(), action);
    if (!action.isEmpty() && action != "imageOpened")
        QCOMPARE(server.frames.first().value("code").toInt(), failCode);
    QTRY_COMPARE(server.disconnects, 1);
    QCOMPARE(server.connections, 1);
    // A default command line is set back so later tests do not see this row's one.
    WzImageService::setCommandLine(WzCommandLine());
}

// A picture read ahead is taken by the open of that file; another file is read from disk, and
// after the first open every open reads again (a file changed since is seen).
void TestAnalysisImageService::aPrefetchServesOnlyItsFileAndOnlyOnce()
{
    const QString changing = m_dir.filePath("changing.tif");
    QVERIFY(writeRamp16(changing, 20, 10));
    // The square opens at its own size and value although changing.tif was being read ahead.
    WzImagePrefetch::start(changing, true);
    {
        WzImageService service;
        service.openImage(m_square);
        QCOMPARE(infoSize(service), QSize(100, 100));
        QCOMPARE(sampleAt(service, 5, 5), 1000);
    }
    // changing.tif is rewritten after its read-ahead; its open must show the new 30 × 10 file of
    // 77, not the 20 × 10 ramp read before.
    QVERIFY(writeUniform(changing, 30, 10, 16, 77));
    {
        WzImageService service;
        service.openImage(changing);
        QCOMPARE(infoSize(service), QSize(30, 10));
        QCOMPARE(sampleAt(service, 4, 2), 77);
    }

    // Started with a file URL, the read-ahead still serves the open by plain path: one successful
    // imageOpened and the ramp's last sample 10100.
    WzImagePrefetch::start(QUrl::fromLocalFile(m_ramp).toString(), true);
    WzImageService service;
    QSignalSpy opened(&service, &WzImageService::imageOpened);
    service.openImage(m_ramp);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.last().at(0).value<WzEnum::ErrorCode>(), WzEnum::Success);
    QCOMPARE(infoSize(service), QSize(200, 100));
    QCOMPARE(sampleAt(service, 199, 99), 100 * 99 + 199 + 1);
    QCOMPARE(service.getActiveImageInfo().value("imageFile").toString(), m_ramp);

    // A read-ahead of a missing file keeps its failure: the first take returns true with
    // FileNotFound and no raster, and the second finds nothing left.
    WzImagePrefetch::start(m_dir.filePath("missing.tif"), false);
    ImageBuffer buffer;
    WzEnum::ErrorCode code = WzEnum::Success;
    WzImagePrefetch::Ahead ahead;
    QVERIFY(WzImagePrefetch::take(m_dir.filePath("missing.tif"), buffer, code, ahead));
    QCOMPARE(code, WzEnum::FileNotFound);
    QVERIFY(!buffer.hasRaster());
    QVERIFY(!ahead.shown);
    QVERIFY(!WzImagePrefetch::take(m_dir.filePath("missing.tif"), buffer, code, ahead));
}

// The redraws after a prefetched open show exactly what they show after a plain one: the
// automatic window the worker drew ahead, another window, the other polarity, and after a
// rotation (the raster is no longer as read).
void TestAnalysisImageService::prefetchedRedrawsEqualPlainOnes()
{
    WzImageView view; // each redraw below ends with the read-ahead service's picture in it
    WzImageService plain;
    plain.openImage(m_ramp);
    WzImagePrefetch::start(m_ramp, true);
    WzImageService ahead;
    ahead.openImage(m_ramp);
    // Compares both services' display bytes over all 200 × 100 pixels, then the view's picture:
    // 256 colours, 200 × 100, each scan line equal to the read-ahead service's bytes.
    const auto same = [&] {
        const size_t pixels = 200 * 100;
        if (!plain.displayGray() || !ahead.displayGray() ||
            !std::equal(plain.displayGray(), plain.displayGray() + pixels, ahead.displayGray()))
            return false;
        // The view shows those bytes, whether it copied them or took the worker's picture.
        const QImage *shown = view.image();
        if (!shown || shown->size() != QSize(200, 100) || shown->colorCount() != 256)
            return false;
        for (int y = 0; y < 100; ++y) {
            if (!std::equal(ahead.displayGray() + y * 200, ahead.displayGray() + (y + 1) * 200, shown->constScanLine(y)))
                return false;
        }
        return true;
    };
    QSignalSpy plainWindow(&plain, &WzImageService::lowHighCalculated);
    QSignalSpy aheadWindow(&ahead, &WzImageService::lowHighCalculated);
    plain.calculateLowHigh();
    ahead.calculateLowHigh();
    // The whole argument lists are compared, so the read-ahead service reports the same window as
    // the plain one; on the ramp that is 1…10100.
    QCOMPARE(aheadWindow.last(), plainWindow.last());
    const int low = plainWindow.last().at(1).toInt(), high = plainWindow.last().at(2).toInt();
    QCOMPARE(QPoint(low, high), QPoint(1, 100 * 99 + 199 + 1));

    struct Step {
        int low, high;
        bool invert;
    };
    // Not the drawn polarity first: the worker's picture waits for the redraw that matches it.
    const Step steps[] = {{low, high, false}, {low, high, true}, {low + 50, high - 50, true}, {low, high, true}};
    // Each step sets polarity, window and redraw on both services; the third step narrows the
    // window by 50 on each side.
    for (const Step &step : steps) {
        for (WzImageService *s : {&plain, &ahead}) {
            s->setInvert(step.invert);
            s->updateLowHigh(step.low, step.high);
            s->updateView();
        }
        QVERIFY(same());
    }
    // After the rotation both rasters differ from the file as read, and the redraws must still
    // match.
    QVERIFY(plain.imageRotate(90, true) && ahead.imageRotate(90, true));
    QVERIFY(same());
    plain.calculateLowHigh();
    ahead.calculateLowHigh();
    QVERIFY(plainWindow.last().at(1).toInt() < low); // the black corners
    QCOMPARE(aheadWindow.last(), plainWindow.last());
}

// A name must be the prefix followed only by digits: the empty name, the bare prefix, a trailing
// non-digit, relative and absolute paths and another prefix are all refused.
void TestAnalysisImageService::messagesGoOnlyToTheCaptureProgramsServer()
{
    // Foreign and empty names are refused before any connection.
    for (const QString name : {"", "NivoCaptureLocalServer", "NivoCaptureLocalServer12x", "../NivoCaptureLocalServer1",
                               "/tmp/NivoCaptureLocalServer1", "OtherServer42"})
        QVERIFY2(!WzCaptureLink::send(name, QJsonObject{{"action", "imageOpened"}}), qPrintable(name));

    // Sending returns at once; the frame arrives through the event loop.
    const QString name = QStringLiteral("NivoCaptureLocalServer%1").arg(QCoreApplication::applicationPid() + 1);
    FrameServer server(name);
    QVERIFY(server.listening);
    QVERIFY(WzCaptureLink::send(name, QJsonObject{{"action", "imageOpened"}}));
    QVERIFY(WzCaptureLink::send(name, QJsonObject{{"action", "imageOpenFailed"}, {"code", 2}}));
    // No frame arrives before the event loop runs; QTRY runs it until both frames and two
    // disconnects are seen, one connection per message.
    QCOMPARE(server.frames.size(), 0);
    QTRY_COMPARE(server.frames.size(), 2);
    QTRY_COMPARE(server.disconnects, 2);

    // Nobody listening: the attempt ends by itself and leaves no socket behind.
    const QString gone = QStringLiteral("NivoCaptureLocalServer%1").arg(QCoreApplication::applicationPid() + 2);
    QLocalServer::removeServer(gone);
    // send returns true even with nobody listening; the attempt fails later, and afterwards no
    // QLocalSocket remains a child of the application object.
    QVERIFY(WzCaptureLink::send(gone, QJsonObject{{"action", "imageOpened"}}));
    QTRY_COMPARE(QCoreApplication::instance()->findChildren<QLocalSocket *>().size(), 0);

    // The frame is a big-endian length and the indented JSON text.
    const QByteArray frame = WzCaptureLink::frame(QJsonObject{{"action", "imageOpened"}});
    const QByteArray json = QJsonDocument(QJsonObject{{"action", "imageOpened"}}).toJson(QJsonDocument::Indented);
    QCOMPARE(frame.mid(4), json);
    // The four prefix bytes, read most significant first, must equal the JSON's byte count; this
    // is the data-stream byte-array form FrameServer reads.
    QCOMPARE(quint32(quint8(frame[0]) << 24 | quint8(frame[1]) << 16 | quint8(frame[2]) << 8 | quint8(frame[3])),
             quint32(json.size()));
}

// Each row gives picture size, printable area, the expected turn and target. Worked: 3000 × 2000
// turned to 2000 × 3000, fitted to width 1000 is 1500 tall, too tall for 1400, so fitted to height
// it is 933 wide and its left is 50 + (1000 − 933) / 2 = 83.
void TestAnalysisImageService::printLayoutTurnsAndFitsThePicture_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("rotate");
    QTest::addColumn<QRect>("target");

    // Turned to portrait, fitted to the width, then to the height, centred inside the margins.
    QTest::newRow("wide picture on a portrait page") << QSize(3000, 2000) << QRect(50, 60, 1000, 1400) << true
                                                     << QRect(83, 60, 933, 1400);
    // Turned to 300 × 200 to match the landscape area and already small enough, it is centred at
    // (1400 − 300) / 2 = 550 and (1000 − 200) / 2 = 400.
    QTest::newRow("tall picture on a landscape page") << QSize(200, 300) << QRect(0, 0, 1400, 1000) << true
                                                      << QRect(550, 400, 300, 200);
    // A picture smaller than the area is not enlarged: 100 × 50 is centred at 10 + 650 = 660 and
    // 10 + 475 = 485.
    QTest::newRow("small picture stays its size") << QSize(100, 50) << QRect(10, 10, 1400, 1000) << false
                                                  << QRect(660, 485, 100, 50);
    // A square is not turned; fitted to width 1000, it is centred vertically at (1400 − 1000) / 2
    // = 200.
    QTest::newRow("square on a portrait page") << QSize(2000, 2000) << QRect(0, 0, 1000, 1400) << false
                                               << QRect(0, 200, 1000, 1000);
}

// place is a pure function of picture size and area, giving the turn flag and the target
// rectangle.
void TestAnalysisImageService::printLayoutTurnsAndFitsThePicture()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, area);
    QFETCH(bool, rotate);
    QFETCH(QRect, target);
    const WzImagePrinter::Placement p = WzImagePrinter::place(picture, area);
    QCOMPARE(p.rotate, rotate);
    QCOMPARE(p.target, target);
}

QTEST_MAIN(TestAnalysisImageService)
#include "tst_analysis_image_service.moc"
