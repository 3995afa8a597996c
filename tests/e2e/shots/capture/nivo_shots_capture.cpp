// Screenshots of the capture program's real window on the virtual cabinet, for people to look at
// (scripts/screenshots runs it on a virtual display): the capture page previewing every scene, an
// exposure in progress, the image page after a capture and the same image in a pseudo colour.
// Usage: nivo_shots_capture OUTPUT_FOLDER LANGUAGE(zh|en). Runs in a temporary home.
#include "CaptureWindowRig.h"
#include "LiveImageView.h"
#include "ShotStart.h"
#include "VirtualCabinet.h"
#include "WzDatabaseService.h"
#include "WzI18N.h"
#include "WzImageService.h"
#include "WzLocalServer.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

const int kWaitMs = 60000;

class Shooter : public CaptureWindowRig {
public:
    explicit Shooter(ShotStart &start) : m_start(start) {}
    ~Shooter() { close(); }

    using CaptureWindowRig::click;
    using CaptureWindowRig::item;

    // Loads the window with `plan` saved as the last one and waits for the cabinet to be ready.
    bool load(int plan)
    {
        close();
        if (!CaptureWindowRig::load(plan, 0.05))
            return fail("the window did not load");
        if (!QTest::qWaitForWindowExposed(m_window, kWaitMs))
            return fail("the window was not shown");
        return waitReady(kWaitMs) || fail("the cabinet did not get ready");
    }

    void close()
    {
        if (m_window)
            m_window->close();
        closeWindow();
    }

    // Switches the light on (unless it is on) and the preview on, with the preview exposure taken
    // from `exposureMs` when given, and waits for a few frames.
    bool preview(const char *lightButton, int exposureMs = 0)
    {
        QObject *capturePage = page();
        if (lightButton && !item(lightButton)->property("text").toString().endsWith("ON") && !click(lightButton))
            return false;
        QQuickItem *toggle = item("switchPreview");
        if (exposureMs > 0) {
            item("exposureTime")->setProperty("exposureMs", exposureMs);
            if (toggle->property("checked").toBool() && !click("switchPreview"))
                return false;
            if (!QTest::qWaitFor([capturePage] { return !capturePage->property("isPreviewing").toBool(); }, kWaitMs))
                return fail("the preview did not stop");
            if (lightButton && !item(lightButton)->property("text").toString().endsWith("ON") && !click(lightButton))
                return false;
        }
        if (!toggle->property("checked").toBool() && !click("switchPreview"))
            return false;
        if (!QTest::qWaitFor([capturePage] { return capturePage->property("isPreviewing").toBool(); }, kWaitMs))
            return fail("the preview did not start");
        // The live view shows a neutral placeholder of its own until the first frame comes.
        auto *liveView = qobject_cast<LiveImageView *>(item("liveImageView"));
        if (!liveView || !QTest::qWaitFor([liveView] { return liveView->hasImage(); }, kWaitMs))
            return fail("no preview frame");
        QTest::qWait(1500); // a few frames more, so the picture has settled
        return true;
    }

    bool shoot(const QString &name) { return m_start.shoot(m_window, name, 300); }
    bool fail(const QString &why) const { return m_start.fail(why); }
    QQuickWindow *window() const { return m_window; }

private:
    ShotStart &m_start;
};

struct ScenePreview {
    const char *scene;
    int plan;             // 0 chemiluminescence, 1 DNA, 2 protein, 3 fluorescence
    const char *light;    // the light button to switch on, or none for the plan's own light
    int exposureMs;       // the preview's exposure, or 0 for the plan's
};

} // namespace

int main(int argc, char *argv[])
{
    ShotStart start("nivo_shots_capture");
    CaptureWindowRig::enterHome(start.home());
    if (!qEnvironmentVariableIsSet("NIVO_SIM_CLOCK_SCALE"))
        qputenv("NIVO_SIM_CLOCK_SCALE", "20");
    QApplication app(argc, argv);
    if (!start.readCommandLine(argc, argv))
        return 1;
    const QString images = start.filePath(QStringLiteral("images"));
    QDir().mkpath(images);
    {
        WzDatabaseService options;
        options.saveStrOption("image_path", images);
    }
    WzI18N().switchLanguage(start.language(), false);
    WzLocalServer server;
    Shooter shooter(start);
    VirtualCabinet &cabinet = VirtualCabinet::shared();

    const ScenePreview previews[] = {
        {"dna_gel", 1, "light_uv_penetrate", 0},   {"dna_gel_hard", 1, "light_uv_penetrate", 0},
        {"protein_gel", 2, "light_white_down", 0}, {"chemi_blot", 0, nullptr, 0},
        {"western_blot", 0, nullptr, 0},           {"fluor_3colour", 3, nullptr, 10000},
    };
    for (const ScenePreview &p : previews) {
        QString why;
        if (!cabinet.loadScene(QLatin1String(p.scene), &why))
            return shooter.fail(why), 2;
        if (!shooter.load(p.plan) || !shooter.preview(p.light, p.exposureMs) || !shooter.shoot(QStringLiteral("capture_%1").arg(p.scene)))
            return 2;
    }

    // An exposure in progress on the DNA gel, then cancelled; then an automatic exposure.
    cabinet.loadScene(QStringLiteral("dna_gel"));
    if (!shooter.load(1) || !shooter.preview("light_uv_penetrate"))
        return 2;
    shooter.item("exposureTime")->setProperty("exposureMs", 60000);
    if (!shooter.click("buttonManual"))
        return 2;
    QTest::qWait(2000);
    if (!shooter.item("captureProgress")->isVisible())
        return shooter.fail("no capture in progress"), 2;
    if (!shooter.shoot(QStringLiteral("capture_in_progress")))
        return 2;
    QMetaObject::invokeMethod(shooter.item("pageCapture"), "cancelCapture");
    if (!QTest::qWaitFor([&] { return !shooter.item("pageCapture")->property("exposureRunning").toBool(); }, kWaitMs))
        return shooter.fail("the exposure did not stop"), 2;
    shooter.preview("light_uv_penetrate");
    QSignalSpy newImages(shooter.item("pageCapture"), SIGNAL(newImage(QString)));
    if (!shooter.click("buttonAuto") || !QTest::qWaitFor([&] { return newImages.count() == 1; }, kWaitMs * 2))
        return shooter.fail("no image captured"), 2;
    QQuickItem *imagePage = shooter.item("pageImage");
    auto *service = imagePage->findChild<WzImageService *>("imageService");
    const QString file = newImages.at(0).at(0).toString();
    if (!QTest::qWaitFor([&] { return service->activeFile() == file && imagePage->opacity() == 1.0; }, kWaitMs))
        return shooter.fail("the image page did not show the capture"), 2;
    shooter.click("buttonZoomFit");
    if (!shooter.shoot(QStringLiteral("image_page")))
        return 2;
    // The last palette of the list, with its colour bar.
    const QJsonArray palettes = service->pseudoList();
    QMetaObject::invokeMethod(imagePage, "choosePalette", Q_ARG(QVariant, palettes.last().toObject().value("name").toString()));
    QQuickItem *colourBar = shooter.item("checkBoxColorBar");
    QTest::mouseClick(shooter.window(), Qt::LeftButton, Qt::NoModifier,
                      colourBar->mapToScene(QPointF(10, colourBar->height() / 2)).toPoint());
    if (!shooter.shoot(QStringLiteral("image_page_pseudo_colour")))
        return 2;
    shooter.close();
    return 0;
}
