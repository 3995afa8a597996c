// The analysis window end to end, offscreen: a virtual-cabinet gel opened from the command line,
// lanes found with the magic stick drawn by the mouse, the results table filled, the results
// exported as CSV, and undo.
#include "SceneShot.h"
#include "ImageBuffer.h"
#include "SimScene.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisCsv.h"
#include "WzAnalysisI18N.h"
#include "WzAnalysisImageFile.h"
#include "WzAnalysisRegistration.h"
#include "WzCommandLine.h"
#include "WzControlsSetup.h"
#include "WzDatabaseService.h"
#include "WzImageService.h"
#include "WzImageView.h"
#include "WzBand.h"
#include "WzLane.h"
#include "WzAnnotationArrow.h"
#include "WzAnnotationText.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QJSValue>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestAnalysisWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void magicStickFindsLanesAndExportsThem();
    void cropDrawnUpLeftCropsThePicture();
    void openFromTheDialogAnswersEveryPicture();
    void enhancedDetectionIsStoredAndFindsEveryLane();
    void markersAndContentReachTheTable();
    void annotationBarDrawsAndEditsRemarks();
    void bandColourAndInvertSetThePolarityTogether();
    void menusAreBuiltWhenFirstOpened();
    // Last: closes the window.
    void grayOptionsAreKeptWhenTheWindowCloses();

private:
    QQuickItem *item(const char *name) const;
    QPoint scenePoint(QQuickItem *target, const QPointF &itemPoint) const { return target->mapToScene(itemPoint).toPoint(); }
    void click(const char *name);
    // With NIVO_SHOT_DIR set (a run under a real display), saves the window as <name>.png there
    // so the screens can be looked at.
    void shot(const char *name) const;
    void drag(const QPoint &from, const QPoint &to);
    // Scrolls the tool row with its arrows until the button is inside the visible strip.
    void reveal(const char *name);
    QPoint imageToScene(WzImageView *view, const QPoint &image) const
    {
        const QPoint canvas(image.x() * view->zoom() / 100, image.y() * view->zoom() / 100);
        return scenePoint(view, QPointF(canvas - view->viewOrigin()));
    }

    // Draws the gel's rectangle with the magic stick.
    void drawGelArea(WzImageView *view);

    QTemporaryDir m_dir;
    QString m_gel;
    int m_sceneLanes = 0; // lanes the scene put on the gel
    QRect m_area; // the gel inside its border, image pixels
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    WzAnalysisI18N *m_i18n = nullptr;
    QQuickWindow *m_window = nullptr;
};

namespace {
// Searches the visual tree: items made by repeaters are visual children only.
QQuickItem *findItem(QQuickItem *from, const QString &name)
{
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

QQuickItem *TestAnalysisWindow::item(const char *name) const
{
    return m_window ? findItem(m_window->contentItem(), QLatin1String(name)) : nullptr;
}

void TestAnalysisWindow::click(const char *name)
{
    QQuickItem *target = item(name);
    QVERIFY2(target, name);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                      scenePoint(target, QPointF(target->width() / 2, target->height() / 2)));
}

void TestAnalysisWindow::shot(const char *name) const
{
    const QString dir = qEnvironmentVariable("NIVO_SHOT_DIR");
    if (dir.isEmpty() || !m_window)
        return;
    QTest::qWait(400); // fades and the repaint of the picture
    m_window->grabWindow().save(dir + '/' + QLatin1String(name) + "_zh.png");
    m_i18n->switchLanguage("en", true);
    QTest::qWait(400);
    m_window->grabWindow().save(dir + '/' + QLatin1String(name) + "_en.png");
    m_i18n->switchLanguage("zh", true);
    QTest::qWait(100);
}

void TestAnalysisWindow::drag(const QPoint &from, const QPoint &to)
{
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(m_window, from + (to - from) * i / 8);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
}

void TestAnalysisWindow::reveal(const char *name)
{
    QQuickItem *strip = item("toolStrip");
    QQuickItem *button = item(name);
    QVERIFY(strip && button);
    const auto left = [&] { return button->mapToScene(QPointF(0, 0)).x() - strip->mapToScene(QPointF(0, 0)).x(); };
    for (int i = 0; i < 20 && left() + button->width() > strip->width(); ++i)
        click("toolScrollRight");
    for (int i = 0; i < 20 && left() < 0; ++i)
        click("toolScrollLeft");
    QVERIFY2(left() >= 0 && left() + button->width() <= strip->width(), name);
}

void TestAnalysisWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    const auto scene = SceneShot::load("dna_gel", &error);
    QVERIFY2(scene, qPrintable(error));
    ImageBuffer image;
    QVERIFY(SceneShot::capture(scene, SimLight::UvPenetrate, 1000, image));
    m_gel = m_dir.filePath("dna_gel_uv.tif");
    QVERIFY(WzAnalysisImageFile::writeTiff(image, m_gel));
    const SimRect &s = scene->sample;
    m_area = QRect(int(s.x) + 10, int(s.y) + 10, int(s.width) - 20, int(s.height) - 20);
    m_sceneLanes = scene->lanes.size();

    // Handed over as the capture program hands over a picture taken under UV light: shown
    // inverted, whatever the stored choice was.
    const QStringList arguments{"NivoAnalysis", m_gel, "--imageInvert"};
    WzImageService::setCommandLine(WzCommandLine::parse(arguments));
    QCOMPARE(WzCommandLine::parse(arguments).mode, WzCommandLine::Mode::Window);
    WzDatabaseService::configure(WzDatabaseService::Program::Analysis);
    WzDatabaseService().saveBoolOption("analysisImageInvert", false);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    WzControlsSetup::install(*m_engine, WzControlsSetup::Program::Analysis);
    m_i18n = new WzAnalysisI18N(m_engine.get());
    m_engine->rootContext()->setContextProperty("i18n", m_i18n);
    m_i18n->switchLanguage("zh", false);
    m_engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The results table, the charts and the annotation tools are built after the first frame.
    QTRY_VERIFY(item("pageImage") && item("pageImage")->property("partsBuilt").toBool());

    // The command line's inversion reached the invert button, the service and the band
    // polarity together (black bands on an inverted display: bright in the stored picture).
    auto *view = qobject_cast<WzImageView *>(item("imageView"));
    auto *service = m_window->findChild<WzImageService *>();
    QVERIFY(view && service);
    QTRY_VERIFY(view->imageWidth() > 1000);
    QVERIFY(item("invertButton")->property("checked").toBool());
    QVERIFY(service->invert());
    QVERIFY(item("bandBlack")->property("checked").toBool());
    QVERIFY(!view->getBlackBand());
    QVERIFY(WzDatabaseService().readBoolOption("analysisImageInvert", false));
}

void TestAnalysisWindow::drawGelArea(WzImageView *view)
{
    reveal("toolMagicStick");
    click("toolMagicStick");
    QCOMPARE(view->action(), WzEnum::AutoLane);
    QVERIFY(item("toolMagicStick")->property("highlighted").toBool());

    // The gel's rectangle, from image pixels to the window through the view's origin.
    const QPoint from = imageToScene(view, m_area.topLeft());
    const QPoint to = imageToScene(view, m_area.bottomRight());
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(m_window, from + (to - from) * i / 8);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
}

void TestAnalysisWindow::magicStickFindsLanesAndExportsThem()
{
    auto *view = qobject_cast<WzImageView *>(item("imageView"));
    QVERIFY(view);
    // Opened from the command line and fitted into the scroller.
    QTRY_VERIFY(view->imageWidth() > 1000);
    QQuickItem *scroller = item("scroller");
    QVERIFY(scroller);
    QTRY_VERIFY2(view->showWidth() <= scroller->width() && view->showHeight() <= scroller->height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(view->showWidth()).arg(view->showHeight()).arg(scroller->width()).arg(scroller->height())));

    drawGelArea(view);

    WzAnalysisArea *area = view->model()->firstArea();
    QVERIFY(area);
    // The detector keeps this gel's two ladders and its strongest sample lane (as on the model's
    // own scene test): the drawn area reached the model in image pixels.
    QCOMPARE(area->lanes().size(), 3);
    // The tool is put down after the drawing, and the row shows it.
    QCOMPARE(view->action(), WzEnum::AnalysisActionNone);
    QVERIFY(item("toolSelect")->property("highlighted").toBool());
    QVERIFY(!item("toolMagicStick")->property("highlighted").toBool());

    // One table column per lane, one row per band of the fullest lane.
    QQuickItem *table = item("resultsTable");
    QVERIFY(table);
    int mostBands = 0;
    for (const WzLane *lane : area->lanes())
        mostBands = qMax(mostBands, lane->bands().size());
    QVERIFY(mostBands > 0);
    QTRY_COMPARE(table->property("columns").toInt(), area->lanes().size());
    QCOMPARE(table->property("rows").toInt(), mostBands);

    // The exported file holds the model's CSV for the same area; a path that cannot be written
    // is reported as a failure, not as saved.
    QQuickItem *page = item("pageImage");
    QVERIFY(page);
    const QString csv = m_dir.filePath("results.csv");
    QVariant message;
    QVERIFY(QMetaObject::invokeMethod(page, "exportCsv", Q_RETURN_ARG(QVariant, message),
                                      Q_ARG(QVariant, QUrl::fromLocalFile(csv).toString())));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString expected = WzAnalysisCsv::csvText(area->lanes(), WzAnalysisCsv::Columns());
    QVERIFY(!expected.isEmpty());
    QCOMPARE(QString::fromUtf8(file.readAll()), expected);
    QVERIFY(message.toString().contains(csv));

    // Copied as tab-separated text: the lane titles, then one line per band row.
    QVariant copied;
    QVERIFY(QMetaObject::invokeMethod(page, "copyResults", Q_RETURN_ARG(QVariant, copied)));
    QCOMPARE(QGuiApplication::clipboard()->text(), copied.toString());
    const QStringList lines = copied.toString().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), mostBands + 1);
    QCOMPARE(lines.first(), QStringLiteral("泳道 1\t泳道 2\t泳道 3"));
    QCOMPARE(lines.at(1).split('\t').first(), QString::number(area->lanes().first()->bands().first()->grayAmount()));

    const QString unwritable = m_dir.filePath("missing/folder/results.csv");
    QVERIFY(QMetaObject::invokeMethod(page, "exportCsv", Q_RETURN_ARG(QVariant, message),
                                      Q_ARG(QVariant, QUrl::fromLocalFile(unwritable).toString())));
    QVERIFY(!QFile::exists(unwritable));
    QCOMPARE(message.toString(), QStringLiteral("无法写入 %1").arg(unwritable));

    // Undo through the tool row takes the area away again, and the table empties.
    // The tool row is wider than this window: its arrow scrolls the undo button into sight.
    QVERIFY(view->canUndo());
    reveal("undoButton");
    click("undoButton");
    QVERIFY(!view->model()->firstArea() || view->model()->firstArea()->lanes().isEmpty());
    QTRY_COMPARE(table->property("columns").toInt(), 0);
    QVERIFY(QMetaObject::invokeMethod(page, "exportCsv", Q_RETURN_ARG(QVariant, message),
                                      Q_ARG(QVariant, QUrl::fromLocalFile(csv).toString())));
    QCOMPARE(message.toString(), QStringLiteral("没有可导出的结果"));
}

void TestAnalysisWindow::cropDrawnUpLeftCropsThePicture()
{
    auto *view = qobject_cast<WzImageView *>(item("imageView"));
    QQuickItem *buttons = item("cropButtons");
    QVERIFY(view && buttons);
    reveal("toolCrop");
    click("toolCrop");
    QCOMPARE(view->action(), WzEnum::CropImage);

    // From the gel's bottom-right corner up to its top-left.
    const QPoint from = imageToScene(view, m_area.bottomRight());
    const QPoint to = imageToScene(view, m_area.topLeft());
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(m_window, from + (to - from) * i / 8);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
    QTRY_VERIFY(buttons->isVisible());
    // The confirm and cancel buttons sit inside the view.
    const QRectF inView = buttons->mapRectToItem(view, QRectF(0, 0, buttons->width(), buttons->height()));
    QVERIFY2(QRectF(0, 0, view->width(), view->height()).contains(inView), qPrintable(QString::number(inView.x())));

    const int oldWidth = view->imageWidth();
    click("cropConfirm");
    QVERIFY(!buttons->isVisible());
    QCOMPARE(view->action(), WzEnum::AnalysisActionNone);
    // The drawn rectangle at this zoom, within a few pixels of the gel's rectangle.
    QVERIFY2(qAbs(view->imageWidth() - m_area.width()) <= 8 && qAbs(view->imageHeight() - m_area.height()) <= 8,
             qPrintable(QStringLiteral("%1x%2 from %3").arg(view->imageWidth()).arg(view->imageHeight()).arg(oldWidth)));
    // The page fits the new picture again.
    QTRY_VERIFY(view->showWidth() <= view->width() && view->showHeight() <= view->height());
}

void TestAnalysisWindow::openFromTheDialogAnswersEveryPicture()
{
    auto *view = qobject_cast<WzImageView *>(item("imageView"));
    QQuickItem *page = item("pageImage");
    QQuickItem *status = item("statusMessage");
    QVERIFY(view && page && status);
    QCOMPARE(page->property("grayMax").toInt(), 65535);

    // A file that is not there is said so, and the picture stays.
    const int width = view->imageWidth();
    const QString missing = m_dir.filePath("missing.tif");
    QVERIFY(QMetaObject::invokeMethod(page, "openFile", Q_ARG(QVariant, QUrl::fromLocalFile(missing).toString())));
    QTRY_COMPARE(status->property("text").toString(), QStringLiteral("无法打开 %1").arg(missing));
    QCOMPARE(view->imageWidth(), width);

    // An 8-bit picture after the 16-bit gel: the gray window moves into 0…255 and stays open.
    ImageBuffer small;
    QVERIFY(small.allocate(300, 200, 8));
    for (int i = 0; i < 300 * 200; ++i)
        small.data8[i] = uint8_t(40 + (i % 300) / 3);
    const QString eightBit = m_dir.filePath("eight_bit.tif");
    QVERIFY(WzAnalysisImageFile::writeTiff(small, eightBit));
    QVERIFY(QMetaObject::invokeMethod(page, "openFile", Q_ARG(QVariant, QUrl::fromLocalFile(eightBit).toString())));
    QTRY_COMPARE(view->imageWidth(), 300);
    QCOMPARE(page->property("grayMax").toInt(), 255);
    const int low = page->property("grayLow").toInt();
    const int high = page->property("grayHigh").toInt();
    QVERIFY2(low >= 0 && low < high && high <= 255, qPrintable(QStringLiteral("%1…%2").arg(low).arg(high)));
    QCOMPARE(low, 40);
    QCOMPARE(high, 139);

    // The dialogs are built when one is first asked for, and the first one shown already starts in
    // the folder remembered from an earlier run (the toolkit's dialog ignored a folder given before
    // its first showing and started in the working folder).
    const QString remembered = m_dir.filePath("remembered");
    QVERIFY(QDir().mkpath(remembered));
    WzDatabaseService().saveStrOption("analysisOpenFolder", QUrl::fromLocalFile(remembered).toString());
    QVERIFY(!m_window->findChild<QObject *>("openDialog"));
    QVERIFY(QMetaObject::invokeMethod(page, "showOpenDialog"));
    QObject *dialog = m_window->findChild<QObject *>("openDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(dialog->property("folder").toUrl(), QUrl::fromLocalFile(remembered));
    QFileDialog *shown = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
            shown = d;
    if (shown) // the toolkit's own dialog; a platform dialog is not a widget
        QCOMPARE(shown->directory().absolutePath(), QDir(remembered).absolutePath());
    QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

// The enhanced detector is a choice on the page, stored as the user makes it; with it the magic
// stick finds every lane the scene put on the gel, the lightly loaded ones included.
void TestAnalysisWindow::enhancedDetectionIsStoredAndFindsEveryLane()
{
    auto *view = qobject_cast<WzImageView *>(item("imageView"));
    QQuickItem *page = item("pageImage");
    QVERIFY(view && page);
    QVERIFY(QMetaObject::invokeMethod(page, "openFile", Q_ARG(QVariant, QUrl::fromLocalFile(m_gel).toString())));
    QTRY_VERIFY(view->imageWidth() > 1000);
    QVERIFY(!view->enhancedDetection());
    click("enhancedDetectionBox");
    QVERIFY(view->enhancedDetection());
    QCOMPARE(view->model()->detectionMethod(), WzDetectionMethod::Enhanced);
    QVERIFY(WzDatabaseService().readBoolOption("analysisEnhancedDetection", false));

    drawGelArea(view);
    WzAnalysisArea *area = view->model()->firstArea();
    QVERIFY(area);
    QVERIFY(m_sceneLanes > 3);
    QCOMPARE(area->lanes().size(), m_sceneLanes);

    click("enhancedDetectionBox");
    QVERIFY(!view->enhancedDetection());
    QVERIFY(!WzDatabaseService().readBoolOption("analysisEnhancedDetection", true));
}

// Molecular weights from the first ladder and contents from a band chosen in the table, through
// the two panels; a content without a chosen band is refused.
void TestAnalysisWindow::markersAndContentReachTheTable()
{
    auto *view = qobject_cast<WzImageView *>(item("imageView"));
    QQuickItem *page = item("pageImage");
    QQuickItem *table = item("resultsTable");
    QVERIFY(view && page && table);
    QVERIFY(QMetaObject::invokeMethod(page, "openFile", Q_ARG(QVariant, QUrl::fromLocalFile(m_gel).toString())));
    QTRY_VERIFY(view->imageWidth() > 1000);
    drawGelArea(view);
    WzAnalysisArea *area = view->model()->firstArea();
    QVERIFY(area && area->lanes().size() >= 2);
    QTRY_COMPARE(table->property("columns").toInt(), area->lanes().size());
    shot("lanes_and_results");

    // No band chosen: the content panel does not open, a message says why.
    reveal("contentButton");
    click("contentButton");
    QQuickItem *msgBox = item("msgBox");
    QVERIFY(msgBox);
    QVERIFY(msgBox->property("asking").toBool());
    QVERIFY(QMetaObject::invokeMethod(msgBox, "close"));
    QTRY_VERIFY(!msgBox->isVisible());
    QVERIFY(!item("contentOption") || !item("contentOption")->isVisible());

    // The first band of the second lane, clicked in the table.
    const int columnWidth = table->property("columnWidth").toInt();
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, scenePoint(table, QPointF(columnWidth * 1.5, 24 + 12)));
    QCOMPARE(table->property("laneIndex").toInt(), 1);
    QCOMPARE(table->property("bandIndex").toInt(), 0);
    // The band chosen in the table is the active one in the picture, and back: a click on another
    // band in the picture chooses its cell.
    QVERIFY(area->lanes().at(1)->bands().first()->isActive());
    QCOMPARE(view->activeBand(), QPoint(1, 0));
    const WzBand *third = area->lanes().at(2)->bands().at(1);
    const QRect bandRect = third->imageRect().normalized();
    const QPoint inBand = imageToScene(view, bandRect.center());
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, inBand);
    QCOMPARE(view->activeBand(), QPoint(2, 1));
    QCOMPARE(table->property("laneIndex").toInt(), 2);
    QCOMPARE(table->property("bandIndex").toInt(), 1);
    // The content standard is chosen from the table again.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, scenePoint(table, QPointF(columnWidth * 1.5, 24 + 12)));
    QCOMPARE(table->property("laneIndex").toInt(), 1);

    click("contentButton");
    QQuickItem *contentOption = item("contentOption");
    QVERIFY(contentOption);
    QTRY_VERIFY(contentOption->isVisible());
    contentOption->setProperty("contentText", "7");
    shot("content_panel");
    click("contentConfirm");
    QCOMPARE(view->content(), 7.0);
    QCOMPARE(view->contentLaneIndex(), 1);
    QCOMPARE(view->contentBandIndex(), 0);
    QTRY_VERIFY(!contentOption->isVisible());
    const WzBand *standard = area->lanes().at(1)->bands().first();
    QCOMPARE(QLocale().toDouble(standard->contentStr()), 7.0);
    QVERIFY(!area->lanes().at(0)->bands().first()->contentStr().isEmpty());

    // The first lane is the ladder: one weight per band from the top, falling.
    const int ladderBands = area->lanes().at(0)->bands().size();
    QVERIFY(ladderBands >= 3);
    QStringList weights;
    for (int i = 0; i < ladderBands; ++i)
        weights << QString::number(10000 / (i + 1));
    click("molecularButton");
    QQuickItem *markerOption = item("markerOption");
    QVERIFY(markerOption);
    QTRY_VERIFY(markerOption->isVisible());
    markerOption->setProperty("laneText", "1");
    auto *numbers = markerOption->property("textAreaMolecularNumber").value<QObject *>();
    QVERIFY(numbers);
    numbers->setProperty("text", weights.join('\n'));
    shot("marker_panel");
    click("markerConfirm");
    QTRY_VERIFY(!markerOption->isVisible());
    QVERIFY(view->molecularQuantityEnabled());
    QCOMPARE(area->lanes().at(0)->bands().first()->molecularQuantity(), 10000.0);
    QVERIFY(area->lanes().at(1)->bands().first()->molecularQuantity() > 0.0);
    // The table shows the weight and the content under each lane title.
    QTRY_COMPARE(table->property("subColumns").toStringList(), QStringList({"molecularQuantity", "contentStr"}));
    QCOMPARE(table->property("columnWidth").toInt(), 200);

    // The profile follows the lane chosen in the table: one mean per row of that lane, its bands
    // marked; the standard curve holds the ladder's points and places the other bands on it.
    QQuickItem *charts = item("analysisCharts");
    QVERIFY(charts);
    const QVariantMap profile = charts->property("profile").toMap();
    QCOMPARE(profile.value("lane").toInt(), 1);
    QCOMPARE(profile.value("values").toList().size(), area->lanes().at(1)->imageRect().normalized().height());
    QCOMPARE(profile.value("bands").toList().size(), area->lanes().at(1)->bands().size());
    const QVariantMap curve = charts->property("curve").toMap();
    QCOMPARE(curve.value("markers").toList().size(), ladderBands);
    QCOMPARE(curve.value("markers").toList().first().toMap().value("weight").toDouble(), 10000.0);
    QVERIFY(!curve.value("bands").toList().isEmpty());
    shot("weights_and_contents");
    QVERIFY(QMetaObject::invokeMethod(charts, "refresh"));
    charts->setProperty("currentIndex", 1);
    shot("standard_curve");
    charts->setProperty("currentIndex", 0);

    // Clearing takes every lane away and the weights out of the table; undo brings the lanes back.
    const int lanes = area->lanes().size();
    reveal("deleteButton");
    click("deleteButton");
    QVERIFY(!view->model()->firstArea() || view->model()->firstArea()->lanes().isEmpty());
    QVERIFY(!view->molecularQuantityEnabled());
    QTRY_COMPARE(table->property("columns").toInt(), 0);
    QCOMPARE(table->property("laneIndex").toInt(), -1);
    reveal("undoButton");
    click("undoButton");
    QVERIFY(view->model()->firstArea());
    QCOMPARE(view->model()->firstArea()->lanes().size(), lanes);

    // A new picture: no weights shown and no band chosen any more.
    const QString other = m_dir.filePath("dna_gel_copy.tif");
    QVERIFY(QFile::copy(m_gel, other));
    QVERIFY(QMetaObject::invokeMethod(page, "openFile", Q_ARG(QVariant, QUrl::fromLocalFile(other).toString())));
    QTRY_VERIFY(!view->molecularQuantityEnabled());
    QCOMPARE(table->property("laneIndex").toInt(), -1);
    QCOMPARE(view->contentLaneIndex(), -1);
    // The opened pictures are in the catalogue and first among the recent files.
    QVariant recentValue = page->property("recentFiles");
    if (recentValue.userType() == qMetaTypeId<QJSValue>())
        recentValue = recentValue.value<QJSValue>().toVariant();
    const QStringList recent = recentValue.toStringList();
    QVERIFY(recent.size() >= 2);
    QCOMPARE(recent.mid(0, 2), QStringList({other, m_gel}));
    QCOMPARE(WzDatabaseService().getImageByFileName(other).value("imageFile").toString(), other);
}

// The annotation tools are reached through the switcher's tab; an arrow and a text are drawn,
// the text is edited in place and kept by OK, and the tool buttons follow the view's tool.
void TestAnalysisWindow::annotationBarDrawsAndEditsRemarks()
{
    auto *view = qobject_cast<WzImageView *>(item("imageView"));
    QQuickItem *switcher = item("toolBarSwitcher");
    QVERIFY(view && switcher);
    view->deleteAllAnnotations();
    // The switcher opens under the pointer.
    QTest::mouseMove(m_window, scenePoint(switcher, QPointF(switcher->width() / 2, 4)));
    QTRY_COMPARE(switcher->property("active").toBool(), true);
    QTRY_COMPARE(switcher->width(), switcher->property("activeWidth").toReal());
    click("switcherAnnotation");
    QCOMPARE(item("toolRow")->property("barIndex").toInt(), 1);
    QVERIFY(item("annotationBar")->isVisible());

    const QPoint origin = scenePoint(view, QPointF(view->width() / 3, view->height() / 3));
    click("toolArrow");
    QCOMPARE(view->action(), WzEnum::AddArrow);
    QVERIFY(item("toolArrow")->property("highlighted").toBool());
    drag(origin + QPoint(0, 120), origin);
    QCOMPARE(view->annotations().size(), 1);
    QVERIFY(qobject_cast<WzAnnotationArrow *>(view->annotations().first()));

    click("toolText");
    QCOMPARE(view->action(), WzEnum::AddText);
    QVERIFY(!item("toolArrow")->property("highlighted").toBool());
    QVERIFY(item("toolText")->property("highlighted").toBool());
    drag(origin + QPoint(40, 0), origin + QPoint(200, 50));
    QCOMPARE(view->annotations().size(), 2);
    auto *text = qobject_cast<WzAnnotationText *>(view->annotations().last());
    QVERIFY(text);

    // A double click opens the editor (built then) over the text; OK keeps the typed text.
    const QPoint inText = origin + QPoint(120, 25);
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, inText);
    QTRY_VERIFY(item("textEditor") && item("textEditor")->isVisible());
    QQuickItem *editor = item("textEditor");
    const QRectF placed = editor->mapRectToScene(QRectF(0, 0, editor->width(), editor->height()));
    QVERIFY2(placed.contains(inText), qPrintable(QStringLiteral("%1,%2").arg(placed.x()).arg(placed.y())));
    editor->setProperty("text", QStringLiteral("marker 1 kb"));
    shot("annotation_bar");
    click("annotationTextOk");
    QVERIFY(!editor->isVisible());
    QCOMPARE(text->text(), QStringLiteral("marker 1 kb"));

    // Saved at full resolution with the remarks drawn in: the arrow's middle is blue there.
    QQuickItem *page = item("pageImage");
    const QString annotated = m_dir.filePath("annotated.png");
    QVariant message;
    QVERIFY(QMetaObject::invokeMethod(page, "saveAnnotated", Q_RETURN_ARG(QVariant, message),
                                      Q_ARG(QVariant, QUrl::fromLocalFile(annotated).toString())));
    QVERIFY2(message.toString().contains(annotated), qPrintable(message.toString()));
    QImage saved(annotated);
    QCOMPARE(saved.size(), QSize(view->imageWidth(), view->imageHeight()));
    auto *arrow = qobject_cast<WzAnnotationArrow *>(view->annotations().first());
    QVERIFY(arrow);
    const QPointF mid = (arrow->start() + arrow->end()) / 2 * (100.0 / view->zoom());
    const QColor onArrow = saved.pixelColor(mid.toPoint());
    QVERIFY2(onArrow.blue() > onArrow.red() + 80, qPrintable(onArrow.name()));
    // Nothing is written to a folder that is not there.
    const QString nowhere = m_dir.filePath("missing/annotated.png");
    QVERIFY(QMetaObject::invokeMethod(page, "saveAnnotated", Q_RETURN_ARG(QVariant, message),
                                      Q_ARG(QVariant, QUrl::fromLocalFile(nowhere).toString())));
    QVERIFY(!QFile::exists(nowhere));
    QCOMPARE(message.toString(), QStringLiteral("无法保存图片 %1").arg(nowhere));

    // Printing uses the same drawing: the printer gets the annotated picture, and a printout to a
    // PDF file holds one page with that picture on it.
    auto *service = m_window->findChild<WzImageService *>();
    QVERIFY(service);
    const QImage printed = service->printPicture();
    QCOMPARE(printed.convertToFormat(QImage::Format_RGB32), saved.convertToFormat(QImage::Format_RGB32));
    const QString pdf = m_dir.filePath("printed.pdf");
    QVERIFY(service->printImageToPdf(QUrl::fromLocalFile(pdf).toString()));
    QFile pdfFile(pdf);
    QVERIFY(pdfFile.open(QIODevice::ReadOnly));
    const QByteArray pdfBytes = pdfFile.readAll();
    QVERIFY(pdfBytes.startsWith("%PDF-"));
    QCOMPARE(pdfBytes.count("/Type /Page\n"), 1);
    const QByteArray sides[] = {"/Width " + QByteArray::number(printed.width()) + "\n/Height " + QByteArray::number(printed.height()),
                                "/Width " + QByteArray::number(printed.height()) + "\n/Height " + QByteArray::number(printed.width())};
    QVERIFY(pdfBytes.contains(sides[0]) || pdfBytes.contains(sides[1]));
    const QString noPdf = m_dir.filePath("missing/printed.pdf");
    QVERIFY(!service->printImageToPdf(noPdf));
    QVERIFY(!QFile::exists(noPdf));

    reveal("annotationBack");
    click("annotationBack");
    QCOMPARE(item("toolRow")->property("barIndex").toInt(), 0);
    QCOMPARE(switcher->property("currentIndex").toInt(), 0);
}

// The band colour pair and the invert button: the view reads bands as dark exactly when one of
// "black" and "inverted" holds; the colour is stored as it changes.
// The language and recent-file menus do not exist before they are first opened, then work; Esc
// closes what is open before it puts the chosen tool down.
void TestAnalysisWindow::menusAreBuiltWhenFirstOpened()
{
    // Clicks the button and returns its menu, open, with the entry at `index`.
    const auto openMenu = [this](const char *button, const char *menuName, int index, QObject **menu) {
        QVERIFY(!m_window->findChild<QObject *>(menuName));
        click(button);
        *menu = m_window->findChild<QObject *>(menuName);
        QVERIFY(*menu);
        QTRY_VERIFY((*menu)->property("opened").toBool());
        QQuickItem *entry = nullptr;
        QVERIFY(QMetaObject::invokeMethod(*menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index)));
        QVERIFY(entry);
        *menu = entry;
    };
    // Keys go to the active window (the file dialog of an earlier test was one).
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QObject *english = nullptr;
    openMenu("languageButton", "languageMenu", 1, &english);
    QVERIFY(english);
    QObject *language = m_window->findChild<QObject *>("languageMenu");
    QCOMPARE(english->property("text").toString(), QStringLiteral("English"));
    shot("language_menu");
    auto *entry = qobject_cast<QQuickItem *>(english);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, scenePoint(entry, QPointF(entry->width() / 2, entry->height() / 2)));
    QTRY_VERIFY(!m_i18n->isZh());
    QTRY_VERIFY(!language->property("visible").toBool());
    m_i18n->switchLanguage("zh", true);

    reveal("recentButton");
    QObject *first = nullptr;
    openMenu("recentButton", "recentMenu", 0, &first);
    QVERIFY(first);
    QObject *recent = m_window->findChild<QObject *>("recentMenu");
    QCOMPARE(first->objectName(), QStringLiteral("recentFile0"));
    shot("recent_menu");
    // Esc goes to the open menu first; the chosen tool is put down only by the next one.
    auto *view = qobject_cast<WzImageView *>(item("imageView"));
    view->setAction(WzEnum::AutoLane);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!recent->property("visible").toBool());
    QCOMPARE(view->action(), WzEnum::AutoLane);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_COMPARE(view->action(), WzEnum::AnalysisActionNone);

    // The message box answers Esc itself (with its first button), the tool stays chosen.
    view->setAction(WzEnum::AutoLane);
    QVariant boxValue;
    QVERIFY(QMetaObject::invokeMethod(item("pageImage"), "messageBox", Q_RETURN_ARG(QVariant, boxValue)));
    auto *box = boxValue.value<QQuickItem *>();
    QVERIFY(box);
    QSignalSpy answered(box, SIGNAL(buttonClicked(int)));
    QVERIFY(QMetaObject::invokeMethod(box, "show", Q_ARG(QVariant, QStringLiteral("?")),
                                      Q_ARG(QVariant, QStringLiteral("OK")), Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, QVariant())));
    QTRY_VERIFY(box->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(answered.first().first().toInt(), 0);
    QCOMPARE(view->action(), WzEnum::AutoLane);
    view->setAction(WzEnum::AnalysisActionNone);
}

void TestAnalysisWindow::bandColourAndInvertSetThePolarityTogether()
{
    auto *view = qobject_cast<WzImageView *>(item("imageView"));
    auto *service = m_window->findChild<WzImageService *>();
    QVERIFY(view && service);
    QVERIFY(item("bandBlack")->property("checked").toBool());
    QVERIFY(item("invertButton")->property("checked").toBool());
    QVERIFY(!view->getBlackBand());

    struct Step {
        const char *button;
        bool black, inverted, blackBand;
    };
    const Step steps[] = {{"bandWhite", false, true, true},  {"bandWhite", false, true, true},
                          {"invertButton", false, false, false}, {"bandBlack", true, false, true},
                          {"invertButton", true, true, false}};
    for (const Step &s : steps) {
        reveal(s.button);
        click(s.button);
        QCOMPARE(item("bandBlack")->property("checked").toBool(), s.black);
        QCOMPARE(item("bandWhite")->property("checked").toBool(), !s.black);
        QCOMPARE(item("invertButton")->property("checked").toBool(), s.inverted);
        QCOMPARE(service->invert(), s.inverted);
        QCOMPARE(view->getBlackBand(), s.blackBand);
        QCOMPARE(WzDatabaseService().readIntOption("blackBand", -1), s.black ? 1 : 0);
    }
}

// The automatic-window switch is stored as it changes; the gray window and the placement are
// stored when the window closes, while the options store is still there.
void TestAnalysisWindow::grayOptionsAreKeptWhenTheWindowCloses()
{
    QQuickItem *page = item("pageImage");
    QVERIFY(page);
    QVERIFY(page->property("autoGray").toBool());
    click("autoGrayBox");
    QVERIFY(!page->property("autoGray").toBool());
    QCOMPARE(WzDatabaseService().readIntOption("auto_low_high", -1), 0);
    QVERIFY(QMetaObject::invokeMethod(page, "applyGray", Q_ARG(QVariant, 123), Q_ARG(QVariant, 4567)));
    QCOMPARE(WzDatabaseService().readIntOption("gray_low", -1), -1);

    m_window->resize(1100, 720);
    QVERIFY(m_window->close());
    QCOMPARE(WzDatabaseService().readIntOption("gray_low", -1), 123);
    QCOMPARE(WzDatabaseService().readIntOption("gray_high", -1), 4567);
    QCOMPARE(WzDatabaseService().readIntOption("analysisWindowWidth", -1), 1100);
}

int main(int argc, char *argv[])
{
    // A private options store and catalogue for this run.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    // Offscreen has no OpenGL.
    qputenv("QT_QUICK_BACKEND", "software");
    registerAnalysisTypes();
    QApplication app(argc, argv);
    app.setOrganizationName("NivoTest");
    app.setApplicationName("NivoAnalysisWindowTest");
    TestAnalysisWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_analysis_window.moc"
