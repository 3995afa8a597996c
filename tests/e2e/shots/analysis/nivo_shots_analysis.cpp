// Screenshots of the analysis program's real window, for people to look at (scripts/screenshots
// runs it on a virtual display): the virtual cabinet's DNA gel under UV as the capture program
// hands it over (display inverted), lanes and bands found by the enhanced method with the magic
// stick over the gel, and the results table.
// Usage: nivo_shots_analysis OUTPUT_FOLDER LANGUAGE(zh|en). Runs in a temporary home.
#include "ImageBuffer.h"
#include "QuickItems.h"
#include "SceneShot.h"
#include "ShotStart.h"
#include "SimScene.h"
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
    auto click = [window](QQuickItem *target) { QuickItems::clickCentre(window, target); };
    auto shoot = [&](const QString &name) { return start.shoot(window, name, 500); };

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

    // Annotations: a rectangle around the strongest band of the first sample lane, an arrow to it.
    const SimLane &lane = scene->lanes.at(1);
    const SimBand &band = lane.bands.at(0);
    const QRect around(int(band.rect.x) - 30, int(band.rect.y) - 30, int(band.rect.width) + 60, int(band.rect.height) + 60);
    if (!pick("toolRect"))
        return fail("no rectangle tool");
    drag(around.topLeft(), around.bottomRight());
    if (!pick("toolArrow"))
        return fail("no arrow tool");
    drag(around.topRight() + QPoint(220, -220), around.topRight() + QPoint(10, -10));
    if (!shoot(QStringLiteral("analysis_annotations")))
        return fail("cannot save a screenshot");
    return 0;
}
