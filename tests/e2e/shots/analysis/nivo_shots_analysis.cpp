// Screenshots of the analysis program's real window, for people to look at (scripts/screenshots
// runs it on a virtual display): the virtual cabinet's DNA gel under UV as the capture program
// hands it over (display inverted), lanes and bands found by the enhanced method with the magic
// stick over the gel, and the results table; the lane profile of a chosen lane and the standard
// curve of the ladder's weights; a rectangle, an arrow and a text drawn with the annotation tools.
// Usage: nivo_shots_analysis OUTPUT_FOLDER LANGUAGE(zh|en). Runs in a temporary home.
#include "ImageBuffer.h"
#include "QuickItems.h"
#include "SceneShot.h"
#include "ShotStart.h"
#include "SimScene.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisI18N.h"
#include "WzAnalysisImageFile.h"
#include "WzAnalysisRegistration.h"
#include "WzCommandLine.h"
#include "WzControlsSetup.h"
#include "WzDatabaseService.h"
#include "WzEnum.h"
#include "WzIdentity.h"
#include "WzImageService.h"
#include "WzImageView.h"
#include "WzBand.h"
#include "WzLane.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {
const int kWaitMs = 60000;
}

int main(int argc, char *argv[])
{
    ShotStart start("nivo_shots_analysis");
    const auto fail = [&start](const QString &why) { return start.fail(why), 2; };
    registerAnalysisTypes();
    QApplication app(argc, argv);
    app.setOrganizationName(QString::fromLatin1(WzIdentity::kOrganizationName));
    app.setApplicationName(QString::fromLatin1(WzIdentity::kAnalysisAppName));
    if (!start.readCommandLine(argc, argv))
        return 1;
    const QString language = start.language();

    // The DNA gel under transmitted UV, as the camera delivers it.
    QString error;
    const auto scene = SceneShot::load(QStringLiteral("dna_gel"), &error);
    ImageBuffer image;
    if (!scene || !SceneShot::capture(scene, SimLight::UvPenetrate, 1000, image))
        return fail("cannot render the gel: " + error);
    const QString gel = start.filePath(QStringLiteral("dna_gel_uv.tif"));
    if (!WzAnalysisImageFile::writeTiff(image, gel))
        return fail("cannot write " + gel);
    const SimRect &s = scene->sample;
    const QRect area(int(s.x) + 10, int(s.y) + 10, int(s.width) - 20, int(s.height) - 20);

    WzImageService::setCommandLine(WzCommandLine::parse({QStringLiteral("NivoAnalysis"), gel, QStringLiteral("--imageInvert")}));
    WzDatabaseService::configure(WzDatabaseService::Program::Analysis);
    QQmlApplicationEngine engine;
    WzControlsSetup::install(engine, WzControlsSetup::Program::Analysis);
    auto *i18n = new WzAnalysisI18N(&engine);
    engine.rootContext()->setContextProperty(QStringLiteral("i18n"), i18n);
    i18n->switchLanguage(language, false);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().size() != 1)
        return fail("the window did not load");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window || !QTest::qWaitForWindowExposed(window, kWaitMs))
        return fail("the window was not shown");
    auto item = [window](const char *name) { return QuickItems::findItem(window->contentItem(), QLatin1String(name)); };
    // The results table, the charts and the annotation tools are built after the first frame.
    if (!QTest::qWaitFor([&] { return item("pageImage") && item("pageImage")->property("partsBuilt").toBool(); }, kWaitMs))
        return fail("the page's parts were not built");
    auto click = [window](QQuickItem *target) { QuickItems::clickCentre(window, target); };
    // The pointer is taken to the status line first, and the switcher under the tool row is given
    // the time to fold away, so that no hover highlight or half-drawn animation is in the picture.
    auto shoot = [&](const QString &name) {
        QTest::mouseMove(window, QPoint(window->width() / 2, window->height() - 4));
        QQuickItem *switcher = item("toolBarSwitcher");
        // Open for good where the pointer left it on a tab: shot open.
        const bool folded = QTest::qWaitFor([switcher] { return !switcher || !switcher->property("active").toBool(); }, 4000);
        Q_UNUSED(folded)
        return start.shoot(window, name, 1000);
    };

    auto *view = qobject_cast<WzImageView *>(item("imageView"));
    if (!view || !QTest::qWaitFor([view] { return view->imageWidth() > 1000; }, kWaitMs))
        return fail("the gel did not open");
    if (!shoot(QStringLiteral("analysis_opened")))
        return fail("cannot save a screenshot");

    // The enhanced method, then the magic stick drawn over the gel.
    if (!view->enhancedDetection())
        click(item("enhancedDetectionBox"));
    QQuickItem *strip = item("toolStrip");
    if (!strip)
        return fail("no tool row");
    // Takes a tool of the row, scrolling the row until its button is in sight.
    const auto pick = [&](const char *name) {
        QQuickItem *button = item(name);
        if (!button)
            return false;
        const auto left = [&] { return button->mapToScene(QPointF(0, 0)).x() - strip->mapToScene(QPointF(0, 0)).x(); };
        for (int i = 0; i < 20 && left() + button->width() > strip->width(); ++i)
            click(item("toolScrollRight"));
        for (int i = 0; i < 20 && left() < 0; ++i)
            click(item("toolScrollLeft"));
        click(button);
        return true;
    };
    const auto toScene = [view](const QPoint &p) {
        const QPoint canvas(p.x() * view->zoom() / 100, p.y() * view->zoom() / 100);
        return view->mapToScene(QPointF(canvas - view->viewOrigin())).toPoint();
    };
    // Drags the mouse between two image points.
    const auto drag = [&](const QPoint &imageFrom, const QPoint &imageTo) {
        const QPoint from = toScene(imageFrom), to = toScene(imageTo);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(window, from + (to - from) * i / 8);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    };
    if (!pick("toolMagicStick") || view->action() != WzEnum::AutoLane)
        return fail("the magic stick was not taken");
    drag(area.topLeft(), area.bottomRight());
    QQuickItem *table = item("resultsTable");
    if (!QTest::qWaitFor([table] { return table->property("columns").toInt() > 3; }, kWaitMs))
        return fail("no lanes found");
    if (!shoot(QStringLiteral("analysis_lanes_bands")))
        return fail("cannot save a screenshot");

    // The first band of the lane with the most bands, chosen in the table: its lane profile.
    WzAnalysisArea *found = view->model()->firstArea();
    if (!found || found->lanes().size() < 2)
        return fail("no area");
    int profiled = 1;
    for (int i = 1; i < found->lanes().size() - 1; ++i)
        if (found->lanes().at(i)->bands().size() > found->lanes().at(profiled)->bands().size())
            profiled = i;
    const int columnWidth = table->property("columnWidth").toInt();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      table->mapToScene(QPointF(columnWidth * (profiled + 0.5), 24 + 12)).toPoint());
    QQuickItem *charts = item("analysisCharts");
    if (!charts || !QTest::qWaitFor([&] { return charts->property("profile").toMap().value("lane").toInt() == profiled; }, kWaitMs))
        return fail("no lane profile");
    click(item("profileTab"));
    if (!shoot(QStringLiteral("analysis_profile")))
        return fail("cannot save a screenshot");

    // The ladder's weights typed into the marker panel: the standard curve.
    const SimLane &ladder = scene->lanes.at(0);
    QStringList weights;
    for (int i = 0; i < found->lanes().at(0)->bands().size(); ++i)
        weights << QString::number(i < int(ladder.bands.size()) ? ladder.bands.at(size_t(i)).weight : 0.0);
    if (!pick("molecularButton"))
        return fail("no weight tool");
    QQuickItem *markerOption = item("markerOption");
    if (!markerOption || !QTest::qWaitFor([markerOption] { return markerOption->isVisible(); }, kWaitMs))
        return fail("the marker panel did not open");
    markerOption->setProperty("laneText", "1");
    auto *numbers = markerOption->property("textAreaMolecularNumber").value<QObject *>();
    if (!numbers)
        return fail("no weight field");
    numbers->setProperty("text", weights.join('\n'));
    click(item("markerConfirm"));
    if (!QTest::qWaitFor([markerOption] { return !markerOption->isVisible(); }, kWaitMs))
        return fail("the marker panel did not close");
    QTest::qWait(400); // the panel's shade fades out
    if (!QTest::qWaitFor([charts] { return charts->property("curve").toMap().contains("curve"); }, kWaitMs))
        return fail("no standard curve");
    click(item("curveTab"));
    if (!shoot(QStringLiteral("analysis_standard_curve")))
        return fail("cannot save a screenshot");
    click(item("profileTab"));

    // The annotation tools, behind the switcher's second tab: a rectangle around the strongest band
    // of the first sample lane, an arrow to it and a text beside it.
    QQuickItem *switcher = item("toolBarSwitcher");
    if (!switcher)
        return fail("no tool bar switcher");
    QTest::mouseMove(window, switcher->mapToScene(QPointF(switcher->width() / 2, 4)).toPoint());
    if (!QTest::qWaitFor([switcher] { return switcher->width() == switcher->property("activeWidth").toReal(); }, kWaitMs))
        return fail("the switcher did not open");
    click(item("switcherAnnotation"));
    if (!QTest::qWaitFor([&] { return item("annotationBar") && item("annotationBar")->isVisible(); }, kWaitMs))
        return fail("the annotation tools did not show");
    const SimLane &lane = scene->lanes.at(1);
    const SimBand &band = lane.bands.at(0);
    const QRect around(int(band.rect.x) - 30, int(band.rect.y) - 30, int(band.rect.width) + 60, int(band.rect.height) + 60);
    if (!pick("toolRect") || view->action() != WzEnum::AddRectangle)
        return fail("no rectangle tool");
    drag(around.topLeft(), around.bottomRight());
    if (!pick("toolArrow") || view->action() != WzEnum::AddArrow)
        return fail("no arrow tool");
    const QPoint tip = around.topRight() + QPoint(10, -10), tail = around.topRight() + QPoint(220, -220);
    drag(tail, tip);
    if (!pick("toolText") || view->action() != WzEnum::AddText)
        return fail("no text tool");
    // Letters large enough to read on the whole gel: the size typed into the font size box.
    QQuickItem *sizeBox = item("fontSizeBox");
    if (!sizeBox)
        return fail("no font size box");
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, sizeBox->mapToScene(QPointF(20, sizeBox->height() / 2)).toPoint());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, '7');
    QTest::keyClick(window, '2');
    QTest::keyClick(window, Qt::Key_Return);
    const QRect textBox(tail + QPoint(20, -150), QSize(720, 140));
    drag(textBox.topLeft(), textBox.bottomRight());
    if (view->annotations().size() != 3)
        return fail(QStringLiteral("%1 annotations drawn, not 3").arg(view->annotations().size()));
    // The text is typed in the editor that a double click opens over it.
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, toScene(textBox.center()));
    QQuickItem *editor = nullptr;
    if (!QTest::qWaitFor([&] { return (editor = item("textEditor")) && editor->isVisible(); }, kWaitMs))
        return fail("the text editor did not open");
    editor->setProperty("text", language == QLatin1String("zh") ? QStringLiteral("最亮的条带") : QStringLiteral("Strongest band"));
    click(item("annotationTextOk"));
    if (!shoot(QStringLiteral("analysis_annotations")))
        return fail("cannot save a screenshot");
    return 0;
}
