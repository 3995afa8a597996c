// The image page inside the capture program's real window on the virtual cabinet, with a catalogue
// of two written 16-bit TIFFs: the strip order, opening from the strip, the gray window reaching
// the view and the right catalogue row, Save As, and deleting the shown entry.
#include "CaptureWindowRig.h"
#include "ImageBuffer.h"
#include "QuickItems.h"
#include "WzAnalysisLauncher.h"
#include "WzDatabaseService.h"
#include "WzFileUrl.h"
#include "WzImageService.h"
#include "WzI18N.h"
#include "WzImageView.h"
#include "WzTiffWriter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

// Each private slot is one test case, run by Qt Test with initTestCase once and then init and
// cleanup around every case, so each case gets a freshly loaded window. The helpers used here but
// not defined, such as item, m_window, loadWindow and closeWindow, come from CaptureWindowRig.
class TestImagePage : public QObject, public CaptureWindowRig {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stripListsNewestFirstAndClickOpens();
    void windowChangeRedrawsAndSavesOnlyTheActiveRow();
    void saveAsWritesTheChosenFormatAndRefusesTheSource();
    void deletingTheShownEntryKeepsTheFileAndEmptiesThePage();
    void analyzeWaitsForTheReplyAndGivesUp();
    void openingAListedFileActivatesItsOwnEntry();
    void holdingPlusMovesInGrowingStepsAndWritesOnRelease();
    void exportOfTwoImagesTwiceGivesFourFilesAndASummary();
    void deleteKeyAsksFirst();
    void colourChannelsComposeAndAreRemembered();
    void keysBrowseAndZoomKeepingThePlace();
    void grayUnderThePointerAndDroppedFile();
    void markerChosenAfterTheQuestionIsShown();
    void exportCanBeCancelled();
    void captureProgressShowsOnThisPage();
    void paletteListPreviewsAndCancelGoesBack();
    void chemiSwitchShowsTheWindowOfWhatIsShown();
    void captureOpensHereWithItsEntryActive();

private:
    bool load();
    // Calls a function on the page by name, with as many QVariant arguments as are valid. An
    // invalid QVariant counts as an absent argument.
    QVariant call(const char *function, const QVariant &a = QVariant(), const QVariant &b = QVariant());
    void openFromStrip(int index);
    void clickItem(const QString &name, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void shot(const QString &name);
    // Static because it only writes a file and touches no page state. The catalogue rows that
    // point at the file are saved separately by each case.
    static bool writeFixture(const QString &file, int base);

    // One temporary home for the whole run, entered once in initTestCase. Its images folder is
    // rebuilt in every init.
    QTemporaryDir m_home;
    // Absolute paths of the two fixture TIFFs, set again in each init. The strip orders them by
    // the rows' updateDate, not by these names.
    QString m_older, m_newer;
    // Borrowed from the loaded window. It is cleared in cleanup so no case reuses a pointer into a
    // closed window.
    QQuickItem *m_page = nullptr;
};

// Fills a 320 x 240 16-bit raster with a ramp whose value at (x, y) is base + 60 x + 20 y, then
// writes it as TIFF. For example, base 1000 gives 3000 at (30, 10). The largest value, at (319,
// 239), is base + 23920, which fits in 16 bits for every base used here.
bool TestImagePage::writeFixture(const QString &file, int base)
{
    ImageBuffer buffer;
    // If the allocation fails, the method returns false before any pixel is written, and the
    // caller's QVERIFY stops the case.
    if (!buffer.allocate(320, 240, 16))
        return false;
    for (uint32_t y = 0; y < buffer.height; ++y)
        for (uint32_t x = 0; x < buffer.width; ++x)
            buffer.data16[y * buffer.width + x] = uint16_t(base + int(x) * 60 + int(y) * 20);
    // The exposure and capture time go into the file's metadata, and the image page's info fields
    // read them back in stripListsNewestFirstAndClickOpens.
    buffer.exposureMs = 1500;
    buffer.captureDate = QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30));
    return WzTiffWriter::writeTiff(buffer, file);
}

void TestImagePage::initTestCase()
{
    // Done once per run, so every case shares the same private home with its options and catalogue
    // database.
    enterHome(m_home.path());
}

void TestImagePage::init()
{
    const QString images = m_home.path() + "/images";
    // The folder is removed first so files written by a previous case, such as exports, are gone.
    // The export cases count the files in their folder and rely on this.
    QDir(images).removeRecursively();
    QVERIFY(QDir().mkpath(images + "/out"));
    // Both fixtures are written again on every run of init. This matters because some cases delete
    // or remove them.
    m_older = images + "/older.tif";
    m_newer = images + "/newer.tif";
    QVERIFY(writeFixture(m_older, 1000));
    QVERIFY(writeFixture(m_newer, 5000));

    WzDatabaseService db;
    QVERIFY(db.saveStrOption("image_path", images));
    // The page keeps its window in the options when it closes; every case starts from the default.
    QVERIFY(db.saveIntOption("gray_low", 0));
    QVERIFY(db.saveIntOption("gray_high", 20000));
    // Rows left over from a previous case are removed by file name, so the saveImage calls below
    // start from known values instead of edited ones.
    for (const QString &file : {m_older, m_newer})
        db.deleteImageByFileName(file);
    // The older row has an updateDate one day before the newer row. That is why the strip lists
    // the newer image at index 0 and the older one at index 1.
    QVERIFY(db.saveImage({{"imageFile", m_older}, {"sampleName", "older"}, {"openedLight", "white_up"}, {"exposureMs", 1500}, {"groupId", 4},
                          {"captureDate", QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30))},
                          {"updateDate", QDateTime(QDate(2026, 3, 4), QTime(10, 0))}, {"isDeleted", 0}, {"palette", ""},
                          {"grayLow", 0}, {"grayHigh", 20000}}));
    // The newer row has no exposure or capture date, unlike the older one.
    QVERIFY(db.saveImage({{"imageFile", m_newer}, {"sampleName", "newer"}, {"openedLight", "white_up"}, {"groupId", 4},
                          {"updateDate", QDateTime(QDate(2026, 3, 5), QTime(10, 0))}, {"isDeleted", 0}, {"palette", ""},
                          {"grayLow", 0}, {"grayHigh", 20000}}));
    // NIVO_SHOT_LANG switches the language before the window loads, so pictures taken for people
    // show that language. When the variable is empty, the default language stays.
    const QString language = qEnvironmentVariable("NIVO_SHOT_LANG");
    if (!language.isEmpty())
        WzI18N().switchLanguage(language, false);
    // The window is loaded last, so it reads the options and rows prepared above at its start.
    QVERIFY(load());
}

void TestImagePage::cleanup()
{
    // Also used in the middle of colourChannelsComposeAndAreRemembered. There, cleanup followed by
    // load acts as a restart of the program.
    closeWindow();
    m_page = nullptr;
}

bool TestImagePage::load()
{
    // The method returns false when either the window fails to load or it has no item named
    // pageImage. That makes the QVERIFY in init fail.
    if (!loadWindow(0.01))
        return false;
    m_page = item("pageImage");
    return m_page != nullptr;
}

QVariant TestImagePage::call(const char *function, const QVariant &a, const QVariant &b)
{
    QVariant result;
    // An invalid first argument selects the call with no arguments, and an invalid second one
    // selects the call with one argument. A function that cannot be invoked leaves result invalid,
    // and toBool() on that gives false.
    if (!a.isValid())
        QMetaObject::invokeMethod(m_page, function, Q_RETURN_ARG(QVariant, result));
    else if (!b.isValid())
        QMetaObject::invokeMethod(m_page, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a));
    else
        QMetaObject::invokeMethod(m_page, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                                  Q_ARG(QVariant, b));
    return result;
}

void TestImagePage::openFromStrip(int index)
{
    QTRY_VERIFY(m_window->isVisible());
    // Switches the window to the image page. The following QTRY waits until the page is fully
    // opaque, and only then is a thumbnail looked up.
    QMetaObject::invokeMethod(m_window, "showPage", Q_ARG(QVariant, 1));
    QTRY_COMPARE(m_page->opacity(), 1.0);
    QQuickItem *entry = nullptr;
    // The assignment sits inside the QTRY so that entry holds the delegate once it exists.
    // Thumbnails may not exist yet right after the page switch.
    QTRY_VERIFY((entry = item(QStringLiteral("thumbnail%1").arg(index))) != nullptr);
    // The delegate must be visible and laid out with a width, or a click at its centre could land
    // elsewhere.
    QTRY_VERIFY(entry->isVisible() && entry->width() > 0);
    QuickItems::clickCentre(m_window, entry);
}

void TestImagePage::clickItem(const QString &name, Qt::KeyboardModifiers modifiers)
{
    QQuickItem *target = item(name);
    // Fails with the item's name when the item is missing or hidden, so a wrong name shows up in
    // the test output.
    QVERIFY2(target && target->isVisible(), qPrintable(name));
    QuickItems::clickCentre(m_window, target, modifiers);
}

// A picture of the window for a person to look at, when asked for (run on a display).
void TestImagePage::shot(const QString &name)
{
    // Files are named image_page_ followed by the given name.
    QVERIFY(saveShot("image_page_" + name, 700));
}

// The widget file dialog shown by the page, if any.
static QFileDialog *openFileDialog()
{
    // Scans the top-level widgets because the page shows a widget file dialog, not a QML one.
    // Returning nullptr lets a QTRY keep polling until the dialog appears.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(w))
            if (dialog->isVisible())
                return dialog;
    return nullptr;
}

void TestImagePage::stripListsNewestFirstAndClickOpens()
{
    QQuickItem *strip = item("thumbnail");
    QVERIFY(strip);
    // The strip exposes its entries as a list of maps keyed like catalogue rows. Only the two
    // fixture rows are expected here.
    const QVariantList entries = strip->property("entries").toList();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).toMap().value("imageFile").toString(), m_newer);
    QCOMPARE(entries.at(1).toMap().value("imageFile").toString(), m_older);

    auto *service = m_page->findChild<WzImageService *>("imageService");
    QVERIFY(service);
    openFromStrip(1);
    // QTRY is needed because opening from the strip finishes after the click event has been
    // handled.
    QTRY_COMPARE(service->activeFile(), m_older);
    QTRY_COMPARE(m_page->property("imageFile").toString(), m_older);
    QCOMPARE(strip->property("activeIndex").toInt(), 1);
    QCOMPARE(m_page->property("sampleName").toString(), QStringLiteral("older"));
    // The fixture's capture time comes back from the older row, formatted as date and time to the
    // second.
    QCOMPARE(m_page->property("captureDate").toString(), QStringLiteral("2026-03-04 10:20:30"));
    QVERIFY(!item("infoExposure")->property("text").toString().isEmpty());
    // Both rows store an empty palette, so the older image is drawn with the gray table.
    QVERIFY(service->lastDrawIsImageGray());

    // A picture of the page for a person to look at, when asked for (run on a display).
    const QString shotDir = qEnvironmentVariable("NIVO_SHOT_DIR");
    // Only when NIVO_SHOT_DIR is set: the zoom goes to 200 %, and after 200 ms for the redraw two
    // pictures are saved, one in gray and one with the last palette.
    if (!shotDir.isEmpty()) {
        item("imageView")->setProperty("zoom", 200);
        QTest::qWait(200);
        QVERIFY(m_window->grabWindow().save(shotDir + "/image_page_" + WzI18N().language() + ".png"));
        const QJsonArray palettes = service->pseudoList();
        call("choosePalette", palettes.last().toObject().value("name").toString());
        QQuickItem *colourBar = item("checkBoxColorBar");
        // The click goes 10 units in from the colour bar checkbox's left edge, at half its height,
        // rather than at its centre.
        const QPointF centre = colourBar->mapToScene(QPointF(10, colourBar->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTest::qWait(200);
        QVERIFY(m_window->grabWindow().save(shotDir + "/image_page_palette_" + WzI18N().language() + ".png"));
    }
}

void TestImagePage::windowChangeRedrawsAndSavesOnlyTheActiveRow()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    auto *view = m_page->findChild<WzImageView *>("imageView");
    QVERIFY(service && view);
    openFromStrip(1);
    QTRY_COMPARE(service->activeFile(), m_older);
    // The picture is rendered before the window change, so the change can be detected as a
    // different picture.
    const QImage before = view->renderDisplayPicture();
    QVERIFY(!before.isNull());

    // Acts as if the high field had been typed and left. The service, the field text and the
    // rendered picture all follow.
    call("highFieldFinished", QStringLiteral("3000"));
    QCOMPARE(service->high(), 3000);
    QCOMPARE(item("fieldHigh")->property("text").toString(), QStringLiteral("3000"));
    QVERIFY(view->renderDisplayPicture() != before);

    WzDatabaseService db;
    // Only the active older row takes 3000. The newer row keeps the 20000 written in init.
    QCOMPARE(db.getImageByFileName(m_older).value("grayHigh").toInt(), 3000);
    QCOMPARE(db.getImageByFileName(m_newer).value("grayHigh").toInt(), 20000);

    // A palette goes to the view and the row; a name without palette shows Gray.
    const QJsonArray palettes = service->pseudoList();
    QVERIFY(palettes.size() > 1);
    QString colour;
    // The loop keeps the last palette whose name is not Gray, so colour ends up as a real colour
    // table.
    for (const auto &p : palettes)
        if (p.toObject().value("name").toString() != QLatin1String("Gray"))
            colour = p.toObject().value("name").toString();
    QVERIFY(!colour.isEmpty());
    const QVector<QRgb> grayTable = view->appliedColorTable();
    call("choosePalette", colour);
    QCOMPARE(m_page->property("paletteName").toString(), colour);
    QVERIFY(service->isPseudoColor());
    QVERIFY(view->appliedColorTable() != grayTable);
    QCOMPARE(db.getImageByFileName(m_older).value("palette").toString(), colour);
    QCOMPARE(db.getImageByFileName(m_newer).value("palette").toString(), QString());
    // An unknown name falls back to Gray. The view gets exactly the gray table recorded before,
    // not merely a similar one.
    call("choosePalette", QStringLiteral("no such palette"));
    QCOMPARE(m_page->property("paletteName").toString(), QStringLiteral("Gray"));
    QCOMPARE(view->appliedColorTable(), grayTable);

    // A low value at the high one is kept below it.
    call("lowFieldFinished", QStringLiteral("3000"));
    // Low equal to high is not allowed. With high 3000, entering 3000 as low leaves 2999, one
    // below high.
    QCOMPARE(service->low(), 2999);
}

void TestImagePage::saveAsWritesTheChosenFormatAndRefusesTheSource()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    openFromStrip(0);
    QTRY_COMPARE(service->activeFile(), m_newer);

    const QString out = m_home.path() + "/images/out/copy.tif";
    // The format argument decides the suffix. With 4 the chosen copy.tif is written as copy.png,
    // and no .tif file appears.
    QVERIFY(call("saveAsAccepted", WzFileUrl::fromLocalPath(out), 4).toBool());
    const QString png = m_home.path() + "/images/out/copy.png";
    QVERIFY(QFileInfo::exists(png));
    QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(QImage(png).size(), QSize(320, 240));

    // The dialog confirmed "copy.tif", not the existing "copy.png" the format leads to: asked here.
    QQuickItem *box = item("msgBox");
    // The success box is closed so that the next box is the overwrite question and not the earlier
    // message.
    QMetaObject::invokeMethod(box, "close");
    // The existing PNG is truncated to zero bytes, so its size shows whether a later save
    // overwrote it.
    auto emptyPng = [&] { QFile f(png); return f.open(QIODevice::WriteOnly | QIODevice::Truncate); };
    QVERIFY(emptyPng());
    // The save returns false while the overwrite question is open. The text names copy.png, the
    // file that would actually be replaced.
    QVERIFY(!call("saveAsAccepted", WzFileUrl::fromLocalPath(out), 4).toBool());
    QVERIFY(box->property("asking").toBool());
    QVERIFY(item("msgBoxText")->property("text").toString().contains(png));
    // Answer 2 declines the overwrite, so the truncated file keeps size 0. Answer 1 in the second
    // attempt overwrites it with a full 320 x 240 picture.
    QMetaObject::invokeMethod(box, "answer", Q_ARG(QVariant, 2));
    QCOMPARE(QFileInfo(png).size(), 0);
    call("saveAsAccepted", WzFileUrl::fromLocalPath(out), 4);
    QMetaObject::invokeMethod(box, "answer", Q_ARG(QVariant, 1));
    QCOMPARE(QImage(png).size(), QSize(320, 240));
    QVERIFY(box->property("asking").toBool()); // "保存成功" with "打开文件夹"
    QCOMPARE(box->property("buttonCount").toInt(), 2);
    QMetaObject::invokeMethod(box, "close");

    // Saving as 8-bit TIFF onto the open image itself would replace the capture: refused.
    const QByteArray original = [&] { QFile f(m_newer); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // Format 1 onto the open capture's own path must return false and write nothing.
    QVERIFY(!call("saveAsAccepted", WzFileUrl::fromLocalPath(m_newer), 1).toBool());
    QFile source(m_newer);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(source.readAll(), original);
}

void TestImagePage::deletingTheShownEntryKeepsTheFileAndEmptiesThePage()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    QQuickItem *strip = item("thumbnail");
    openFromStrip(1);
    QTRY_COMPARE(service->activeFile(), m_older);

    // Deleting the entry before the active one keeps the same image active.
    call("deleteEntry", 0);
    // Entry 0 was the newer image. Removing it shifts the active older image from index 1 to 0
    // without reopening anything.
    QCOMPARE(strip->property("activeIndex").toInt(), 0);
    QCOMPARE(strip->property("entries").toList().value(0).toMap().value("imageFile").toString(), m_older);

    // Deleting the only remaining entry, which is the active one, leaves no active index, no
    // active file and a disabled Save As button.
    call("deleteEntry", 0);
    QCOMPARE(strip->property("activeIndex").toInt(), -1);
    QCOMPARE(strip->property("entries").toList().size(), 0);
    QCOMPARE(service->activeFile(), QString());
    QCOMPARE(m_page->property("imageFile").toString(), QString());
    QVERIFY(!item("buttonSaveAs")->isEnabled());
    // Deleting marks the rows isDeleted = 1 but leaves both TIFF files on disk. getImages then
    // returns no rows.
    QVERIFY(QFileInfo::exists(m_older));
    QVERIFY(QFileInfo::exists(m_newer));
    WzDatabaseService db;
    QCOMPARE(db.getImageByFileName(m_older).value("isDeleted").toInt(), 1);
    QCOMPARE(db.getImageByFileName(m_newer).value("isDeleted").toInt(), 1);
    QCOMPARE(db.getImages(0, 100).size(), 0);
}

void TestImagePage::analyzeWaitsForTheReplyAndGivesUp()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    QQuickItem *box = item("msgBox");
    QVERIFY(box);
    openFromStrip(0);
    QTRY_COMPARE(service->activeFile(), m_newer);
    // Feeds a message to the service as if the analysis program had replied through the local
    // server.
    auto reply = [&](const char *action) {
        service->localServerAction(QJsonDocument(QJsonObject{{"action", QLatin1String(action)}}));
    };
    // Waiting means the box is open with no buttons, and told means it is open with one button.
    // The cases below tell the two apart by this.
    auto waiting = [&] { return box->property("asking").toBool() && box->property("buttonCount").toInt() == 0; };
    auto told = [&] { return box->property("asking").toBool() && box->property("buttonCount").toInt() == 1; };

    // A program that is not there: its error, no waiting box.
    WzAnalysisLauncher::setProgramPathForTesting(m_home.path() + "/missing-program");
    call("analyze");
    QVERIFY(told());
    QMetaObject::invokeMethod(box, "close");

    // Started: the box waits, and the program's reply closes it.
    WzAnalysisLauncher::setProgramPathForTesting(QStringLiteral("/bin/true"));
    call("analyze");
    QVERIFY(waiting());
    reply("imageOpened");
    QVERIFY(!box->property("asking").toBool());

    // The program could not open the image: the box closes with a message.
    call("analyze");
    QVERIFY(waiting());
    reply("imageOpenFailed");
    QVERIFY(told());
    QMetaObject::invokeMethod(box, "close");

    // No reply at all: the box gives up with a message; a late reply changes nothing.
    m_page->setProperty("analysisTimeoutMs", 20);
    call("analyze");
    QVERIFY(waiting());
    QTRY_VERIFY(told());
    reply("imageOpened");
    QVERIFY(told());
    // An empty path is set again so that later cases are not affected by the test program path.
    WzAnalysisLauncher::setProgramPathForTesting(QString());
}

void TestImagePage::openingAListedFileActivatesItsOwnEntry()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    QQuickItem *strip = item("thumbnail");
    openFromStrip(0);
    QTRY_COMPARE(service->activeFile(), m_newer);

    // Opened as after a capture, while the other entry is active: its own entry becomes active
    // and the window goes to its own row.
    call("openImage", m_older, QVariantMap{{"isNewImage", true}, {"autoFitOnce", true}});
    QTRY_COMPARE(service->activeFile(), m_older);
    QTRY_COMPARE(strip->property("activeIndex").toInt(), 1);
    QCOMPARE(strip->property("entries").toList().size(), 2);
    // The window edit after this open lands in the older row only, which shows that the active row
    // moved with the file.
    call("highFieldFinished", QStringLiteral("4000"));
    WzDatabaseService db;
    QCOMPARE(db.getImageByFileName(m_older).value("grayHigh").toInt(), 4000);
    QCOMPARE(db.getImageByFileName(m_newer).value("grayHigh").toInt(), 20000);
    // The options of the capture are used once.
    QCOMPARE(m_page->property("imageShowOptions").toMap().value("isNewImage").toBool(), false);
}

void TestImagePage::holdingPlusMovesInGrowingStepsAndWritesOnRelease()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    openFromStrip(0);
    QTRY_COMPARE(service->activeFile(), m_newer);
    QQuickItem *plus = item("buttonHighPlus");
    QVERIFY(plus);
    const QPoint centre = plus->mapToScene(QPointF(plus->width() / 2, plus->height() / 2)).toPoint();
    // The button is held down. The first step happens on press, taking high from 20000 to 20001,
    // and repeats then move high past 20050 while the button is held.
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(service->high(), 20001); // one step at once
    QTRY_VERIFY(service->high() > 20050);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, centre);
    const int released = service->high();
    // The 50 ms wait after release catches any repeat still firing. The value at release is also
    // the one written to the row.
    QTest::qWait(50);
    QCOMPARE(service->high(), released); // the repeat stops with the button
    WzDatabaseService db;
    QCOMPARE(db.getImageByFileName(m_newer).value("grayHigh").toInt(), released);

    // "-" of the low field never goes below 0.
    QQuickItem *minus = item("buttonLowMinus");
    const QPoint at = minus->mapToScene(QPointF(minus->width() / 2, minus->height() / 2)).toPoint();
    // Low starts at 0 from the options and row set in init, so one minus click must clamp at 0.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(service->low(), 0);
}

void TestImagePage::exportOfTwoImagesTwiceGivesFourFilesAndASummary()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    QQuickItem *strip = item("thumbnail");
    openFromStrip(1);
    QTRY_COMPARE(service->activeFile(), m_older);
    QQuickItem *first = item("thumbnail0");
    // A Ctrl-click on the newer image adds it to the selection that already holds the active older
    // image. selectedFiles lists them in that order.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier,
                      first->mapToScene(QPointF(first->width() / 2, first->height() / 2)).toPoint());
    QCOMPARE(strip->property("selectedFiles").toStringList(), (QStringList{m_older, m_newer}));

    const QString folder = m_home.path() + "/images/export";
    QVERIFY(QDir().mkpath(folder));
    QQuickItem *box = item("msgBox");
    QQuickItem *text = item("msgBoxText");
    // Each round writes two files and never overwrites the previous ones, giving 2 files after
    // round one and 4 after round two. The summary names the count 2.
    for (int round = 1; round <= 2; ++round) {
        QVERIFY(call("exportImages", WzFileUrl::fromLocalPath(folder), QStringLiteral("png")).toBool());
        QTRY_VERIFY(box->property("asking").toBool());
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2 * round);
        QVERIFY(text->property("text").toString().contains("2"));
        QMetaObject::invokeMethod(box, "close");
    }
    // A file that vanished is counted as failed, not as saved.
    QVERIFY(QFile::remove(m_newer));
    QVERIFY(call("exportImages", WzFileUrl::fromLocalPath(folder), QStringLiteral("png")).toBool());
    QTRY_VERIFY(box->property("asking").toBool());
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 5);
    const QString summary = text->property("text").toString();
    QVERIFY2(summary.contains("1") && !summary.contains("2"), qPrintable(summary));
}

void TestImagePage::deleteKeyAsksFirst()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    QQuickItem *strip = item("thumbnail");
    QQuickItem *box = item("msgBox");
    openFromStrip(0);
    QTRY_COMPARE(service->activeFile(), m_newer);
    // The window must be active for the key clicks to reach the page.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    QTest::keyClick(m_window, Qt::Key_Delete);
    QTRY_VERIFY(box->property("asking").toBool());
    // Answer 2 cancels the question, and both entries stay.
    QMetaObject::invokeMethod(box, "answer", Q_ARG(QVariant, 2)); // "取消"
    QCOMPARE(strip->property("entries").toList().size(), 2);

    QTest::keyClick(m_window, Qt::Key_Delete);
    QTRY_VERIFY(box->property("asking").toBool());
    // Answer 1 confirms. The active entry goes, no file is active, and the TIFF stays on disk.
    QMetaObject::invokeMethod(box, "answer", Q_ARG(QVariant, 1));
    QCOMPARE(strip->property("entries").toList().size(), 1);
    QCOMPARE(service->activeFile(), QString());
    QVERIFY(QFileInfo::exists(m_newer));
}

// Two fluorescence images become the red and the green channel of a composite; the page keeps the
// channels in the options and in the rows, and brings them back at the next start.
void TestImagePage::colourChannelsComposeAndAreRemembered()
{
    // The two extra fixtures use bases 8000 and 3000, and their rows are in group 5 with no colour
    // channel, marked by 0. The test shows channel 1 as red and 2 as green.
    const QString red = m_home.path() + "/images/red.tif", green = m_home.path() + "/images/green.tif";
    QVERIFY(writeFixture(red, 8000));
    QVERIFY(writeFixture(green, 3000));
    WzDatabaseService db;
    QVERIFY(db.saveImage({{"imageFile", red}, {"sampleName", "red"}, {"openedLight", "red"}, {"groupId", 5}, {"isDeleted", 0},
                          {"grayLow", 0}, {"grayHigh", 30000}, {"colorChannel", 0}}));
    QVERIFY(db.saveImage({{"imageFile", green}, {"sampleName", "green"}, {"openedLight", "green"}, {"groupId", 5}, {"isDeleted", 0},
                          {"grayLow", 0}, {"grayHigh", 30000}, {"colorChannel", 0}}));
    auto *service = m_page->findChild<WzImageService *>("imageService");
    auto *view = m_page->findChild<WzImageView *>("imageView");
    openFromStrip(0);
    QTRY_COMPARE(service->activeFile(), m_newer);
    // The newer image is chemiluminescence, opened as white_up, so the channel panel stays hidden
    // until a fluorescence image is opened.
    QVERIFY(!item("channelPanel")->isVisible()); // a chemiluminescence image has no channels

    call("openImage", red, QVariantMap());
    QTRY_COMPARE(service->activeFile(), red);
    QTRY_VERIFY(item("channelPanel")->isVisible());
    clickItem("switchRed");
    QVERIFY(service->isColorChannel());
    QCOMPARE(service->getColorChannelFile(1), red);
    QCOMPARE(db.getImageByFileName(red).value("colorChannel").toInt(), 1);
    QCOMPARE(db.readStrOption("redImageFile", ""), red);
    QCOMPARE(db.readIntOption("activeImageColorChannel", 0), 1);
    // Pixel (160, 120) is the centre of the 320 x 240 render. With only red assigned, it has red
    // and no other component.
    QRgb px = view->renderDisplayPicture().pixel(160, 120);
    QVERIFY(qRed(px) > 0 && qGreen(px) == 0 && qBlue(px) == 0);

    // Another fluorescence image is shown by itself until it joins a channel.
    call("openImage", green, QVariantMap());
    QTRY_COMPARE(service->activeFile(), green);
    QVERIFY(!service->isColorChannel());
    QVERIFY(!item("switchRed")->property("checked").toBool());
    // The red swatch stays filled while green is shown, because the red channel is still occupied
    // by the red image.
    QCOMPARE(item("rectFluorRed")->property("color").value<QColor>(), QColor("#dd0000"));
    clickItem("switchGreen");
    px = view->renderDisplayPicture().pixel(160, 120);
    QVERIFY(qRed(px) > 0 && qGreen(px) > 0 && qBlue(px) == 0);
    QCOMPARE(db.readStrOption("greenImageFile", ""), green);
    QCOMPARE(item("thumbnail")->property("entries").toList().value(0).toMap().value("colorChannel").toInt(), 2);
    shot("rgb");

    // The same image as red instead: it leaves green, and the earlier red image loses its channel.
    clickItem("switchRed");
    QCOMPARE(service->getColorChannelFile(1), green);
    QCOMPARE(service->getColorChannelFile(2), QString());
    QVERIFY(!item("switchGreen")->property("checked").toBool());
    QCOMPARE(db.getImageByFileName(red).value("colorChannel").toInt(), 0);
    QCOMPARE(db.getImageByFileName(green).value("colorChannel").toInt(), 1);
    clickItem("switchRed"); // off: the channel is emptied and the row forgets it
    QCOMPARE(service->getColorChannelFile(1), QString());
    QCOMPARE(db.getImageByFileName(green).value("colorChannel").toInt(), 0);
    QVERIFY(service->lastDrawIsImageGray());
    clickItem("switchRed");
    QCOMPARE(service->getColorChannelFile(1), green);

    // The next start shows the channels again, with the catalogue window of their file.
    cleanup();
    QVERIFY(load());
    service = m_page->findChild<WzImageService *>("imageService");
    QCOMPARE(service->getColorChannelFile(1), green);
    QCOMPARE(service->getColorChannelFile(2), QString());
    QCOMPARE(item("rectFluorRed")->property("color").value<QColor>(), QColor("#dd0000"));
    // These steps repeat openFromStrip's page switch without clicking a thumbnail, so the image
    // opened next is the green one.
    QTRY_VERIFY(m_window->isVisible());
    QMetaObject::invokeMethod(m_window, "showPage", Q_ARG(QVariant, 1));
    QTRY_COMPARE(m_page->opacity(), 1.0);
    call("openImage", green, QVariantMap());
    QTRY_COMPARE(service->activeFile(), green);
    QTRY_VERIFY(service->isColorChannel());
    QVERIFY(item("switchRed")->property("checked").toBool());

    // "取消叠加" empties every channel, its rows and the options.
    clickItem("buttonCancelChannels");
    QVERIFY(!service->isColorChannel());
    QCOMPARE(service->getColorChannelFile(1), QString());
    QCOMPARE(db.getImageByFileName(green).value("colorChannel").toInt(), 0);
    QCOMPARE(db.readStrOption("redImageFile", "x"), QString());
    QVERIFY(service->lastDrawIsImageGray());

    // A deleted entry gives up its channel.
    clickItem("switchRed");
    QCOMPARE(db.readStrOption("redImageFile", ""), green);
    // indexOfFile finds the green entry's strip index, which is then passed on unchanged to
    // deleteEntry.
    QVariant at;
    QMetaObject::invokeMethod(item("thumbnail"), "indexOfFile", Q_RETURN_ARG(QVariant, at), Q_ARG(QVariant, green));
    call("deleteEntry", at);
    QCOMPARE(service->getColorChannelFile(1), QString());
    QCOMPARE(db.readStrOption("redImageFile", "x"), QString());
    // With red empty after the delete, the swatch is transparent instead of red.
    QCOMPARE(item("rectFluorRed")->property("color").value<QColor>(), QColor(Qt::transparent));
}

// Left/Right move through the strip and open; the zoom keys change the zoom and the visible part
// keeps its relative place.
void TestImagePage::keysBrowseAndZoomKeepingThePlace()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    auto *view = m_page->findChild<WzImageView *>("imageView");
    QQuickItem *strip = item("thumbnail");
    QQuickItem *flick = item("imageFlick");
    openFromStrip(0);
    QTRY_COMPARE(service->activeFile(), m_newer);
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    // Right moves to the next strip entry, opens it and makes it the only selected file. At the
    // last entry it does nothing.
    QTest::keyClick(m_window, Qt::Key_Right);
    QTRY_COMPARE(service->activeFile(), m_older);
    QCOMPARE(strip->property("activeIndex").toInt(), 1);
    QCOMPARE(strip->property("selectedFiles").toStringList(), QStringList{m_older});
    QTest::keyClick(m_window, Qt::Key_Right); // the last entry stays
    QCOMPARE(strip->property("activeIndex").toInt(), 1);
    QTest::keyClick(m_window, Qt::Key_Left);
    QTRY_COMPARE(service->activeFile(), m_newer);

    // Key 0 resets the zoom to 100 %. Plus and minus step by 10 points.
    QTest::keyClick(m_window, Qt::Key_0);
    QCOMPARE(view->zoom(), 100);
    QTest::keyClick(m_window, Qt::Key_Plus);
    QCOMPARE(view->zoom(), 110);
    QTest::keyClick(m_window, Qt::Key_Minus);
    QCOMPARE(view->zoom(), 100);

    // At 480 % the picture is larger than the view: scrolled to a quarter, zooming in keeps the
    // same middle of the picture in view.
    view->setZoom(480);
    const qreal width = flick->property("contentWidth").toReal(), visible = flick->width();
    QVERIFY(width > visible + 100);
    flick->setProperty("contentX", (width - visible) / 4);
    // middle is the share of the content width at the view's centre. For example, contentX 300
    // with width 2000 and visible 800 gives (300 + 400) / 2000 = 0.35.
    const qreal middle = (flick->property("contentX").toReal() + visible / 2) / width;
    QTest::keyClick(m_window, Qt::Key_Plus);
    QCOMPARE(view->zoom(), 490);
    const qreal newWidth = flick->property("contentWidth").toReal();
    // The scroll keeps its share of the scrollable range. With the numbers above, zooming to 490 %
    // gives a width of about 2041.7, so the expected contentX is 0.25 × 1241.7, about 310.4.
    const qreal expected = (width - visible) / 4 / (width - visible) * (newWidth - visible);
    QVERIFY(qAbs(flick->property("contentX").toReal() - expected) < 1.0);
    QVERIFY(qAbs((flick->property("contentX").toReal() + visible / 2) / newWidth - middle) < 0.02);

    // F fits the image inside the flickable, with up to one unit allowed for rounding.
    QTest::keyClick(m_window, Qt::Key_F);
    QVERIFY(view->width() <= flick->width() + 1 && view->height() <= flick->height() + 1);
}

void TestImagePage::grayUnderThePointerAndDroppedFile()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    auto *view = m_page->findChild<WzImageView *>("imageView");
    openFromStrip(1);
    QTRY_COMPARE(service->activeFile(), m_older);
    // At 100 % zoom, view coordinates truncated to integers are raster pixels, which the expected
    // text below relies on.
    view->setZoom(100);
    QTest::qWait(20);
    // The half-unit offsets aim at the centre of pixel (30, 10), whose value is 1000 + 1800 + 200
    // = 3000. The first move starts 3 units away so the second one is a real change of position.
    const QPoint at = view->mapToScene(QPointF(30.5, 10.5)).toPoint();
    QTest::mouseMove(m_window, at - QPoint(3, 3));
    QTest::mouseMove(m_window, at);
    QTRY_VERIFY(!item("grayUnderPointer")->property("text").toString().isEmpty());
    // The fixture's value at (x, y) is base + 60 x + 20 y.
    const QPointF local = view->mapFromScene(at);
    const int x = int(local.x()), y = int(local.y());
    QCOMPARE(item("grayUnderPointer")->property("text").toString(),
             QStringLiteral("(%1, %2)  %3").arg(x).arg(y).arg(1000 + 60 * x + 20 * y));
    // Coordinates outside the raster give -1. x = 320 equals the width, and y = -1 is above the
    // first row.
    QCOMPARE(service->grayAt(320, 0), -1);
    QCOMPARE(service->grayAt(0, -1), -1);

    // A TIFF dropped on the image opens; other files are not taken.
    auto drop = [&](const QString &file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &dropped);
    };
    // A PNG path is not taken, so the older image stays active. The TIFF opens and becomes the
    // front entry.
    drop(m_home.path() + "/images/out/none.png");
    QCOMPARE(service->activeFile(), m_older);
    drop(m_newer);
    QTRY_COMPARE(service->activeFile(), m_newer);
    QCOMPARE(item("thumbnail")->property("activeIndex").toInt(), 0);
}

// The marker switch without marker asks; "现在指定" chooses a file that becomes the image's marker.
void TestImagePage::markerChosenAfterTheQuestionIsShown()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    QQuickItem *box = item("msgBox");
    openFromStrip(0);
    QTRY_COMPARE(service->activeFile(), m_newer);
    // With no marker set, the switch asks a question with two buttons and stays unchecked.
    clickItem("switchMarker");
    QTRY_VERIFY(box->property("asking").toBool());
    QCOMPARE(box->property("buttonCount").toInt(), 2);
    QVERIFY(!item("switchMarker")->property("checked").toBool());
    // Answer 2 in this question leads to the open file dialog for choosing the marker.
    QMetaObject::invokeMethod(box, "answer", Q_ARG(QVariant, 2));
    // The open dialog comes up for the marker; choosing a file there makes it the marker.
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openFileDialog()) != nullptr);
    // The file is selected and accept is invoked on the widget dialog, as a user would do in that
    // dialog.
    dialog->selectFile(m_older);
    QMetaObject::invokeMethod(dialog, "accept");
    QTRY_COMPARE(service->markerImageName(), m_older);
    QVERIFY(item("switchMarker")->property("checked").toBool());
    QVERIFY(service->showMarker());
    shot("marker");

    WzDatabaseService db;
    // The marker is saved in the active newer row's imageWhiteFile.
    QCOMPARE(db.getImageByFileName(m_newer).value("imageWhiteFile").toString(), m_older);
    // The same dialog afterwards opens images again.
    call("openFileAccepted", WzFileUrl::fromLocalPath(m_older));
    QTRY_COMPARE(service->activeFile(), m_older);
    QCOMPARE(db.getImageByFileName(m_older).value("imageWhiteFile").toString(), QString());
}

void TestImagePage::exportCanBeCancelled()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    openFromStrip(1);
    QTRY_COMPARE(service->activeFile(), m_older);
    clickItem("thumbnail0", Qt::ControlModifier);
    const QString folder = m_home.path() + "/images/export";
    QVERIFY(QDir().mkpath(folder));
    // The export returns true while it is still running, so the progress shows 0/2 before any file
    // has been written.
    QVERIFY(call("exportImages", WzFileUrl::fromLocalPath(folder), QStringLiteral("png")).toBool());
    QQuickItem *progress = item("exportProgress");
    QVERIFY(progress && progress->isVisible());
    QVERIFY(item("exportProgressText")->property("text").toString().contains("0/2"));
    clickItem("buttonCancelExport");
    QQuickItem *box = item("msgBox");
    QTRY_VERIFY(box->property("asking").toBool());
    QVERIFY(!progress->isVisible());
    // Cancelling stops the export before both files are written. The end box offers two buttons.
    QVERIFY(QDir(folder).entryList(QDir::Files).size() < 2);
    QCOMPARE(box->property("buttonCount").toInt(), 2); // "确定" and "打开文件夹"
}

// A capture running on the capture page shows its state and progress here; back returns to it.
void TestImagePage::captureProgressShowsOnThisPage()
{
    QQuickItem *source = item("captureProgress");
    QQuickItem *mini = item("captureProgressMini");
    QVERIFY(source && mini);
    openFromStrip(0);
    QVERIFY(!mini->isVisible());
    QQuickItem *capturePage = item("pageCapture");
    // The capture page's progress is started from the test, and its state and exposure flag are
    // set as a capture would set them.
    QMetaObject::invokeMethod(source, "start");
    source->setProperty("stateText", QStringLiteral("exposing"));
    capturePage->setProperty("exposureRunning", true);
    QTRY_VERIFY(mini->isVisible());
    QCOMPARE(item("miniStateText")->property("text").toString(), QStringLiteral("exposing"));
    // The mini bar stays hidden until a percentage is set. Setting 40 shows it.
    QVERIFY(!item("miniBar")->isVisible());
    source->setProperty("percent", 40);
    QVERIFY(item("miniBar")->isVisible());
    shot("capture_progress");
    // Back leaves this page, so its opacity falls to 0.
    clickItem("miniBack");
    QTRY_COMPARE(m_page->opacity(), 0.0);
    // The flags are reset so that no capture stays marked as running.
    capturePage->setProperty("exposureRunning", false);
    source->setProperty("visible", false);
    QVERIFY(!mini->property("running").toBool());
}

void TestImagePage::paletteListPreviewsAndCancelGoesBack()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    auto *view = m_page->findChild<WzImageView *>("imageView");
    openFromStrip(0);
    QTRY_COMPARE(service->activeFile(), m_newer);
    const QVector<QRgb> gray = view->appliedColorTable();
    WzDatabaseService db;
    // The last palette in the list is used. The check that it is above 0 ensures there is a
    // palette besides the first.
    const int last = int(service->pseudoList().size()) - 1;
    QVERIFY(last > 0);
    const QString name = service->pseudoList().at(last).toObject().value("name").toString();

    clickItem("pseudoBarArea");
    QQuickItem *list = item("pseudoColor");
    QTRY_VERIFY(list->isVisible() && list->height() > 100);
    // Choosing from the open list only previews the palette. The row's palette stays empty until
    // OK is pressed.
    QMetaObject::invokeMethod(list, "choose", Q_ARG(QVariant, last));
    QCOMPARE(m_page->property("paletteName").toString(), name);
    QVERIFY(view->appliedColorTable() != gray);
    QCOMPARE(db.getImageByFileName(m_newer).value("palette").toString(), QString()); // only previewed
    // Cancel restores the gray table exactly and closes the list.
    clickItem("buttonPaletteCancel");
    QCOMPARE(m_page->property("paletteName").toString(), QStringLiteral("Gray"));
    QCOMPARE(view->appliedColorTable(), gray);
    QVERIFY(!list->isVisible());

    clickItem("pseudoBarArea");
    QTRY_VERIFY(list->isVisible());
    QMetaObject::invokeMethod(list, "choose", Q_ARG(QVariant, last));
    shot("palette_list_open");
    // OK stores the previewed name in the newer row and turns on pseudo-colour.
    clickItem("buttonPaletteOk");
    QCOMPARE(db.getImageByFileName(m_newer).value("palette").toString(), name);
    QVERIFY(service->isPseudoColor());
}

// A marker saved by the capture page; chemiluminescence off shows the marker alone.
void TestImagePage::chemiSwitchShowsTheWindowOfWhatIsShown()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    openFromStrip(0);
    QTRY_COMPARE(service->activeFile(), m_newer);
    // Sets the older file as the marker of the newer image.
    call("updateMarkerImage", m_older);
    QCOMPARE(service->markerImageName(), m_older);
    QVERIFY(QFileInfo::exists(m_older)); // the earlier marker file is never deleted here
    clickItem("switchMarker");
    QVERIFY(service->showMarker());

    // Chemiluminescence off: only the marker is shown, the slider moves its window (kept in the
    // row) and shows it again whenever the marker is shown alone.
    WzDatabaseService db;
    call("highFieldFinished", QStringLiteral("9000"));
    QCOMPARE(service->high(), 9000);
    // With chemiluminescence off, the high field edits the marker's window: 12000 goes to
    // highMarker and grayHighMarker, while the image's own high stays at 9000.
    clickItem("switchChemi");
    QVERIFY(!service->showChemi());
    call("highFieldFinished", QStringLiteral("12000"));
    QCOMPARE(service->highMarker(), 12000);
    QCOMPARE(service->high(), 9000);
    QCOMPARE(db.getImageByFileName(m_newer).value("grayHighMarker").toInt(), 12000);
    // Each toggle shows the window of whatever is now shown, first 9000 and then 12000 again.
    clickItem("switchChemi");
    QCOMPARE(item("fieldHigh")->property("text").toString(), QStringLiteral("9000"));
    clickItem("switchChemi");
    QCOMPARE(item("fieldHigh")->property("text").toString(), QStringLiteral("12000"));

    // The label's menu: "重新拍摄白光图" takes the user to the capture page for a new marker.
    clickItem("labelMarker");
    auto *menu = m_window->findChild<QObject *>("markerMenu");
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("opened").toBool());
    // Triggering the action emits captureWhiteImage once, with the active file. The root view then
    // returns to page index 0.
    QSignalSpy recapture(m_page, SIGNAL(captureWhiteImage(QString)));
    QMetaObject::invokeMethod(m_window->findChild<QObject *>("actionRecaptureMarker"), "trigger");
    QCOMPARE(recapture.count(), 1);
    QCOMPARE(recapture.at(0).at(0).toString(), m_newer);
    QTRY_COMPARE(item("rootView")->property("activePageIndex").toInt(), 0);
}

// The capture page's new image arrives here (through the window) and becomes the active front
// entry; with "remember the window" its row takes the slider's window once. A file the catalogue
// does not know gets a row with the raster's own range.
void TestImagePage::captureOpensHereWithItsEntryActive()
{
    auto *service = m_page->findChild<WzImageService *>("imageService");
    QQuickItem *strip = item("thumbnail");
    QQuickItem *capturePage = item("pageCapture");
    openFromStrip(1);
    QTRY_COMPARE(service->activeFile(), m_older);
    // The slider window on the older image becomes 15000, which is the window that
    // remember-the-window carries over to the next capture.
    call("highFieldFinished", QStringLiteral("15000"));

    const QString captured = m_home.path() + "/images/captured.tif";
    QVERIFY(writeFixture(captured, 2000));
    WzDatabaseService db;
    // The captured row starts with grayHigh 0, so a value of 15000 afterwards can only come from
    // the carried-over window.
    QVERIFY(db.saveImage({{"imageFile", captured}, {"sampleName", "captured"}, {"openedLight", "white_up"},
                          {"isDeleted", 0}, {"grayLow", 0}, {"grayHigh", 0}}));
    m_page->setProperty("rememberLowHigh", true);
    // newImage is invoked on the capture page. The image reaches this page and becomes the active
    // entry at index 0.
    QMetaObject::invokeMethod(capturePage, "newImage", Q_ARG(QString, captured));
    QTRY_COMPARE(service->activeFile(), captured);
    QCOMPARE(strip->property("activeIndex").toInt(), 0);
    QCOMPARE(strip->property("entries").toList().value(0).toMap().value("imageFile").toString(), captured);
    QCOMPARE(db.getImageByFileName(captured).value("grayHigh").toInt(), 15000);
    QCOMPARE(db.getImageByFileName(m_older).value("grayHigh").toInt(), 15000);
    QCOMPARE(m_page->property("imageShowOptions").toMap().value("isNewImage").toBool(), false);

    // A file from elsewhere: a new row with the raster's minimum and maximum, at the front.
    const QString outside = m_home.path() + "/images/out/outside.tif";
    QVERIFY(writeFixture(outside, 3000));
    // A file with no row gets a new one with the raster's range: low 3000 and high 3000 + 19140 +
    // 4780 = 26920. It comes first in a strip of 4 entries.
    call("openFileAccepted", WzFileUrl::fromLocalPath(outside));
    QTRY_COMPARE(service->activeFile(), outside);
    const QVariantMap row = db.getImageByFileName(outside);
    QCOMPARE(row.value("grayLow").toInt(), 3000);
    QCOMPARE(row.value("grayHigh").toInt(), 3000 + 319 * 60 + 239 * 20);
    QCOMPARE(strip->property("activeIndex").toInt(), 0);
    QCOMPARE(strip->property("entries").toList().size(), 4);
}

// QTEST_MAIN is used here because the page shows a QFileDialog, which needs a widget application.
QTEST_MAIN(TestImagePage)
#include "tst_image_page.moc"
