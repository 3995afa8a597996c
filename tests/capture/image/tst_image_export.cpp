// Export of catalogue images and printing: names, safety of sample names, failures counted,
// the page's view untouched; the print placement and the preview on a PDF printer.
#include "ImageFixtures.h"
#include "WzImageExporter.h"
#include "WzImageService.h"
#include "WzImageView.h"
#include "WzPrintLayout.h"

#include <QAction>
#include <QDir>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

// Runs WzImageExporter on small TIFFs written in initTestCase and checks the summary map that
// comes with its finished signal: the exported and failed path lists, the skipped count and the
// cancelled flag, plus the files found on disk. An export is started with a request map (folder,
// format name, list of image maps) and ends later, so runExport waits on finished. WzPrintLayout
// is tested on its own: place() picks a turn and a target rectangle from the picture and area
// sizes, and paint() draws through a QPainter. The last two tests drive WzImageService's print
// preview into a PDF file and its tip setter on a real preview dialog.
class TestImageExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void repeatedNamesAreNumbered();
    void sampleNamesStayInsideTheFolder();
    void missingSourceIsOneFailure();
    void refusedRequests();
    void windowPaletteAndInversionOfTheMap();
    void cancelSkipsTheRest();
    void printPlacement_data();
    void printPlacement();
    void printedPictureLandsInItsTarget();
    void previewOnPdfPrinter();
    void chineseTipsOfThePreview();

private:
    // Starts an export and returns the summary from finished, or an empty map when the request is
    // refused or nothing arrives within ten seconds; an empty map makes the caller's comparisons
    // fail.
    QVariantMap runExport(WzImageExporter &exporter, const QVariantMap &request);
    QTemporaryDir m_dir;
    QString file(const QString &name) const { return m_dir.filePath(name); }
};

QVariantMap TestImageExport::runExport(WzImageExporter &exporter, const QVariantMap &request)
{
    QSignalSpy finished(&exporter, &WzImageExporter::finished);
    if (!exporter.exportImages(request))
        return QVariantMap();
    if (!finished.wait(10000))
        return QVariantMap();
    // The summary is the first argument of the first finished emission.
    return finished[0][0].toMap();
}

void TestImageExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // a.tif repeats 100, 900, 500 row by row; with a width of 6 every row is the same.
    QVERIFY(ImageFixtures::writeGray16(file("a.tif"), 6, 4, {100, 900, 500}));
    // In flat.tif every row starts 300, 301, 800, so column 0 holds 300 and column 2 holds 800.
    QVERIFY(ImageFixtures::writeGray16(file("flat.tif"), 6, 4, {300, 301, 800}));
}

void TestImageExport::repeatedNamesAreNumbered()
{
    QTemporaryDir out;
    WzImageExporter exporter;
    QSignalSpy progress(&exporter, &WzImageExporter::progress);
    // The same source three times must not overwrite: the second and third copies get (2) and (3)
    // before the extension.
    const QVariantMap image{{"imageFile", file("a.tif")}, {"grayLow", 0}, {"grayHigh", 1000}};
    const QVariantMap summary =
        runExport(exporter, {{"exportPath", out.path()}, {"exportFormat", "jpg"}, {"images", QVariantList{image, image, image}}});
    QCOMPARE(summary.value("exported").toStringList(),
             (QStringList{out.filePath("a.jpg"), out.filePath("a(2).jpg"), out.filePath("a(3).jpg")}));
    QCOMPARE(summary.value("failed").toStringList(), QStringList());
    // One progress signal per image, the last one carrying the count 3.
    QCOMPARE(progress.count(), 3);
    QCOMPARE(progress.last()[0].toInt(), 3);
    // The exported picture keeps the 6 × 4 size of its source.
    QCOMPARE(QImage(out.filePath("a(3).jpg")).size(), QSize(6, 4));
    // After finished the exporter is no longer busy, so a new export could start.
    QVERIFY(!exporter.busy());
}

void TestImageExport::sampleNamesStayInsideTheFolder()
{
    QTemporaryDir out;
    WzImageExporter exporter;
    QVariantList images;
    // Expected outcome: parent steps, both kinds of slash, leading dots and control characters are
    // dropped, so ../../evil gives evil, ..\x\y gives xy, .hidden with a newline gives hidden, and
    // gel/2 gives gel2.
    for (const char *name : {"../../evil", "..\\x\\y", ".hidden\n", "gel/2", "\x01\x02"})
        images.append(QVariantMap{{"imageFile", file("a.tif")}, {"sampleName", name}, {"grayHigh", 1000}});
    const QVariantMap summary =
        runExport(exporter, {{"exportPath", out.path()}, {"exportFormat", "png"}, {"images", images}});
    const QStringList exported = summary.value("exported").toStringList();
    QCOMPARE(exported.size(), 5);
    // The folder of every written file must be the export folder itself, never a parent or a
    // subfolder.
    for (const QString &f : exported)
        QCOMPARE(QFileInfo(f).absolutePath(), QFileInfo(out.path()).absoluteFilePath());
    // Hidden files are listed too, so a name still starting with a dot would show up here.
    QStringList names = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    // The last name has nothing left: the image file's own name is used.
    QCOMPARE(names, (QStringList{"a.png", "evil.png", "gel2.png", "hidden.png", "xy.png"}));
}

void TestImageExport::missingSourceIsOneFailure()
{
    QTemporaryDir out;
    WzImageView pageView;
    // A page view showing a flat 10 × 10 picture; the export must neither replace the current view
    // nor change its picture.
    const std::vector<uchar> gray(10 * 10, 42);
    pageView.setImage8(gray.data(), 10, 10);
    const QImage before = pageView.sourcePicture();
    WzImageExporter exporter;
    const QVariantMap summary = runExport(
        exporter, {{"exportPath", out.path()},
                   {"exportFormat", "tiff16"},
                   {"images", QVariantList{QVariantMap{{"imageFile", file("missing.tif")}, {"sampleName", "m"}},
                                           QVariantMap{{"imageFile", file("a.tif")}, {"sampleName", "ok"}}}}});
    // The missing source is reported by its own path and writes nothing, while the next image is
    // still exported; tiff16 writes a .tif named after the sample.
    QCOMPARE(summary.value("failed").toStringList(), QStringList{file("missing.tif")});
    QCOMPARE(summary.value("exported").toStringList(), QStringList{out.filePath("ok.tif")});
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ok.tif"});
    QCOMPARE(ImageFixtures::readRaster(out.filePath("ok.tif")).bitDepth, 16u);
    // The page's view is still the current one and still shows the picture it had before the
    // export.
    QCOMPARE(WzImageView::current(), &pageView);
    QCOMPARE(pageView.sourcePicture(), before);
}

void TestImageExport::refusedRequests()
{
    WzImageExporter exporter;
    const QVariantList images{QVariantMap{{"imageFile", file("a.tif")}}};
    // Three requests are refused at once: a folder that does not exist, a path that is a file, and
    // JPEG, which unlike jpg is not an accepted format name; none leaves the exporter busy.
    QVERIFY(!exporter.exportImages({{"exportPath", file("nowhere")}, {"exportFormat", "png"}, {"images", images}}));
    QVERIFY(!exporter.exportImages({{"exportPath", file("a.tif")}, {"exportFormat", "png"}, {"images", images}}));
    QVERIFY(!exporter.exportImages({{"exportPath", m_dir.path()}, {"exportFormat", "JPEG"}, {"images", images}}));
    QVERIFY(!exporter.busy());
}

void TestImageExport::windowPaletteAndInversionOfTheMap()
{
    QTemporaryDir out;
    WzImageExporter exporter;
    const QVariantList red{QVariantMap{{"R", 255}, {"G", 0}, {"B", 0}}};
    QVariantList ramp;
    // A 256-entry ramp from black to full red with no green or blue, used as the palette of the
    // second image.
    for (int i = 0; i < 256; ++i)
        ramp.append(QVariantMap{{"R", i}, {"G", 0}, {"B", 0}});
    const QVariantList images{
        // A window of one value falls back to the image's range 300…800.
        QVariantMap{{"imageFile", file("flat.tif")}, {"sampleName", "degenerate"}, {"grayLow", 500}, {"grayHigh", 500},
                    {"imageInvert", 2}},
        // grayHigh 0: half of the maximum (400), not inverted, red ramp.
        QVariantMap{{"imageFile", file("flat.tif")}, {"sampleName", "half"}, {"grayLow", 0}, {"grayHigh", 0},
                    {"imageInvert", 4}, {"palette", QVariantMap{{"name", "red"}, {"rgbList", ramp}}}},
    };
    const QVariantMap summary =
        runExport(exporter, {{"exportPath", out.path()}, {"exportFormat", "png"}, {"images", images}});
    // Both images are exported, the degenerate window included.
    QCOMPARE(summary.value("exported").toStringList().size(), 2);
    const QImage degenerate(out.filePath("degenerate.png"));
    QCOMPARE(qRed(degenerate.pixel(0, 0)), 0);     // 300 is the low end
    QCOMPARE(qRed(degenerate.pixel(2, 0)), 255);   // 800 the high end
    const QImage half(out.filePath("half.png"));
    // OR-ing in full alpha makes the comparison ignore the alpha byte; 800 clips to the top of the
    // window 0…400 and takes the ramp's last entry.
    QCOMPARE(half.pixel(2, 0) | 0xff000000u, qRgb(255, 0, 0)); // 800 above 400
    QCOMPARE(qGreen(half.pixel(0, 0)), 0);
    // 300 in the window 0…400 gives 300 × 256 / 401 = 191 in integer arithmetic, the ramp entry
    // whose red is 191.
    QCOMPARE(qRed(half.pixel(0, 0)), 300 * 256 / 401);
}

void TestImageExport::cancelSkipsTheRest()
{
    QTemporaryDir out;
    WzImageExporter exporter;
    QSignalSpy finished(&exporter, &WzImageExporter::finished);
    const QVariantMap image{{"imageFile", file("a.tif")}, {"grayHigh", 1000}};
    // The export goes on after exportImages returns, so busy is true and a second request is
    // refused until finished.
    QVERIFY(exporter.exportImages({{"exportPath", out.path()}, {"exportFormat", "png"}, {"images", QVariantList{image, image, image}}}));
    QVERIFY(exporter.busy());
    QVERIFY(!exporter.exportImages({{"exportPath", out.path()}, {"exportFormat", "png"}, {"images", QVariantList{image}}}));
    // Cancel is tied to progress only now: the first progress signal, after the first image,
    // cancels, so one file is written and the other two are counted as skipped.
    connect(&exporter, &WzImageExporter::progress, &exporter, &WzImageExporter::cancel);
    QVERIFY(finished.wait(10000));
    const QVariantMap summary = finished[0][0].toMap();
    QCOMPARE(summary.value("exported").toStringList().size(), 1);
    QCOMPARE(summary.value("skipped").toInt(), 2);
    QVERIFY(summary.value("cancelled").toBool());
}

void TestImageExport::printPlacement_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<bool>("rotate");
    QTest::addColumn<QRect>("target");
    // Portrait page (printable area 4000 × 6000 after the margins), landscape page 6000 × 4000.
    QTest::newRow("wide picture, portrait page: turned, shrunk") << QSize(3000, 2000) << QSize(1000, 1500) << true
                                                                 << QRect(0, 0, 1000, 1500);
    // 9000 × 3000 turned is 3000 × 9000; the factor min(4000/3000, 6000/9000) = 2/3 gives 2000 ×
    // 6000, centred at x = (4000 − 2000) / 2 = 1000.
    QTest::newRow("wide picture, portrait, turned and fitted by width")
        << QSize(9000, 3000) << QSize(4000, 6000) << true << QRect(1000, 0, 2000, 6000);
    // It fits and is not enlarged: 2000 × 3000 centred at ((4000 − 2000) / 2, (6000 − 3000) / 2) =
    // (1000, 1500).
    QTest::newRow("tall picture, portrait page: upright") << QSize(2000, 3000) << QSize(4000, 6000) << false
                                                          << QRect(1000, 1500, 2000, 3000);
    // Turned to 3000 × 2000 to match the landscape page, then centred at (1500, 1000) without
    // scaling.
    QTest::newRow("tall picture, landscape page: turned") << QSize(2000, 3000) << QSize(6000, 4000) << true
                                                          << QRect(1500, 1000, 3000, 2000);
    // Already wide like the page, so not turned; 4000 / 5000 = 0.8 scales it to 4800 × 4000,
    // centred at x = (6000 − 4800) / 2 = 600.
    QTest::newRow("wide picture, landscape page, shrunk to the height")
        << QSize(6000, 5000) << QSize(6000, 4000) << false << QRect(600, 0, 4800, 4000);
    // A square has no orientation to match, so it is not turned; 500 × 500 centred in 6000 × 4000
    // starts at (2750, 1750).
    QTest::newRow("square picture stays upright") << QSize(500, 500) << QSize(6000, 4000) << false
                                                  << QRect(2750, 1750, 500, 500);
    // An empty picture gets a null rectangle and no turn.
    QTest::newRow("empty picture") << QSize(0, 0) << QSize(6000, 4000) << false << QRect();
}

void TestImageExport::printPlacement()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, area);
    QFETCH(bool, rotate);
    QFETCH(QRect, target);
    const WzPrintLayout::Placement p = WzPrintLayout::place(picture, area);
    QCOMPARE(p.rotate, rotate);
    QCOMPARE(p.target, target);
}

void TestImageExport::printedPictureLandsInItsTarget()
{
    // A wide picture, left half red and right half blue, on an upright area: turned clockwise, so
    // the red half lands on top, filling the target and nothing outside it.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The left 20 columns become red, the right 20 stay blue.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    QImage page(100, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    WzPrintLayout::paint(p, picture, page.size());
    // The painter is ended before the page's pixels are read, so all drawing has finished.
    p.end();
    // A picture smaller than the area keeps its size, centred: (40, 80) to (60, 120).
    QCOMPARE(page.pixel(50, 85), qRgb(255, 0, 0));
    QCOMPARE(page.pixel(50, 115), qRgb(0, 0, 255));
    // Just above and just left of the target the page stays white: nothing is drawn outside it.
    QCOMPARE(page.pixel(50, 75), qRgb(255, 255, 255));
    QCOMPARE(page.pixel(35, 100), qRgb(255, 255, 255));
}

void TestImageExport::previewOnPdfPrinter()
{
    WzImageView view;
    WzImageService service;
    // The PDF must not exist beforehand, so a file found afterwards was written by this test.
    QVERIFY(!QFile::exists(file("print.pdf")));
    // A 300 × 200 picture alternating 100 and 60000.
    QVERIFY(ImageFixtures::writeGray16(file("print.tif"), 300, 200, {100, 60000}));
    service.openImage(file("print.tif"));
    service.updateView();
    // preparePrint must succeed after the image is opened and the view updated; printPreview then
    // prints through the given printer.
    QVERIFY(service.preparePrint());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("print.pdf"));
    // With a PDF printer the output is the file named above; an image object in it shows the
    // picture was printed, not just an empty page.
    service.printPreview(&printer);
    QFile pdf(file("print.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QVERIFY(bytes.contains("/Subtype /Image"));
}

void TestImageExport::chineseTipsOfThePreview()
{
    QPrinter printer;
    QPrintPreviewDialog dialog(&printer);
    // The dialog's title and the tool tips of its first tool bar's actions are compared literally
    // with the expected Chinese texts.
    WzImageService::setChineseTips(dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("打印预览"));
    const QList<QAction *> actions = dialog.findChildren<QToolBar *>().first()->actions();
    QVERIFY(actions.size() > 0);
    QCOMPARE(actions.first()->toolTip(), QStringLiteral("放大到最宽"));
    // The action at index 21 is checked only when the tool bar has that many actions.
    if (actions.size() > 21)
        QCOMPARE(actions[21]->toolTip(), QStringLiteral("打印"));
    // A tool bar with fewer actions is handled: only those that exist get tips.
    QToolBar *bar = dialog.findChildren<QToolBar *>().first();
    while (bar->actions().size() > 3)
        bar->removeAction(bar->actions().last());
    WzImageService::setChineseTips(dialog);
    // The second call on the trimmed bar neither fails nor adds actions back.
    QCOMPARE(bar->actions().size(), 3);
}

QTEST_MAIN(TestImageExport)
#include "tst_image_export.moc"
