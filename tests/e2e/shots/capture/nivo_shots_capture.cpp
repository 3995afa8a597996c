// Screenshots of the capture program's real window on the virtual cabinet, for people to look at
// (scripts/screenshots runs it on a virtual display): the capture page previewing every scene, the
// image page after a capture and the same image in a pseudo colour, a chemiluminescent blot laid
// over its marker, a composite of three fluorescent dyes, and an exposure in progress.
// Usage: nivo_shots_capture OUTPUT_FOLDER LANGUAGE(zh|en). Runs in a temporary home.
#include "CaptureWindowRig.h"
#include "LiveImageView.h"
#include "QuickItems.h"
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
    using CaptureWindowRig::waitPreviewFrame;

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

    // Starts a capture with the named button and waits for the image page to show the new image;
    // its file, or empty when none came.
    QString captureAndShow(const QString &button)
    {
        QObject *capturePage = page();
        QSignalSpy newImages(capturePage, SIGNAL(newImage(QString)));
        if (!click(button) || !QTest::qWaitFor([&] { return newImages.count() == 1; }, kWaitMs * 2)) {
            fail("no image captured");
            return QString();
        }
        const QString file = newImages.at(0).at(0).toString();
        QQuickItem *imagePage = item("pageImage");
        WzImageService *service = imageService();
        if (!service
            || !QTest::qWaitFor([&] { return service->activeFile() == file && imagePage->opacity() == 1.0; }, kWaitMs)) {
            fail("the image page did not show the capture");
            return QString();
        }
        return file;
    }

    // The pointer goes to the window's lower left corner first, so that no hover mark is shot.
    bool shoot(const QString &name)
    {
        QTest::mouseMove(m_window, QPoint(2, m_window->height() - 2));
        return m_start.shoot(m_window, name, 300);
    }
    // The image service of the window loaded now. A load() destroys the previous window and its
    // service, so callers look it up again after every load instead of keeping the pointer.
    WzImageService *imageService()
    {
        QQuickItem *imagePage = item("pageImage");
        auto *service = imagePage ? imagePage->findChild<WzImageService *>("imageService") : nullptr;
        if (!service)
            fail("the image page has no image service");
        return service;
    }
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

    // An automatic exposure of the DNA gel, shown on the image page, then in a pseudo colour.
    cabinet.loadScene(QStringLiteral("dna_gel"));
    if (!shooter.load(1) || !shooter.preview("light_uv_penetrate"))
        return 2;
    const QString file = shooter.captureAndShow("buttonAuto");
    if (file.isEmpty())
        return 2;
    QQuickItem *imagePage = shooter.item("pageImage");
    WzImageService *dnaService = shooter.imageService();
    if (!dnaService)
        return 2;
    shooter.click("buttonZoomFit");
    if (!shooter.shoot(QStringLiteral("image_page")))
        return 2;
    // The last palette of the list, with its colour bar.
    const QJsonArray palettes = dnaService->pseudoList();
    QMetaObject::invokeMethod(imagePage, "choosePalette", Q_ARG(QVariant, palettes.last().toObject().value("name").toString()));
    QQuickItem *colourBar = shooter.item("checkBoxColorBar");
    QTest::mouseClick(shooter.window(), Qt::LeftButton, Qt::NoModifier,
                      colourBar->mapToScene(QPointF(10, colourBar->height() / 2)).toPoint());
    if (!shooter.shoot(QStringLiteral("image_page_pseudo_colour")))
        return 2;

    // A chemiluminescent blot captured from its preview under white light, which is kept as the
    // image's marker; the image page lays the signal over the marker.
    if (!cabinet.loadScene(QStringLiteral("chemi_blot")) || !shooter.load(0) || !shooter.preview(nullptr))
        return 2;
    shooter.item("exposureTime")->setProperty("exposureMs", 30000);
    if (shooter.captureAndShow("buttonManual").isEmpty())
        return 2;
    if (shooter.item("pageImage")->property("imageWhiteFile").toString().isEmpty())
        return shooter.fail("the chemiluminescence image has no marker"), 2;
    if (!shooter.click("switchMarker") || !shooter.item("switchMarker")->property("checked").toBool())
        return shooter.fail("the marker is not shown"), 2;
    shooter.click("buttonZoomFit");
    if (!shooter.shoot(QStringLiteral("image_page_marker_overlay")))
        return 2;

    // The three dyes of the fluorescent blot, each under its excitation light and behind its
    // filter after a preview under white light (kept as the marker), made the red, green and
    // blue channels of a composite.
    struct Dye {
        const char *light;
        SimLight lit;
        int filter;
        const char *channel;
    };
    const Dye dyes[] = {{"fluor_red", SimLight::Red, 1, "switchRed"},
                        {"fluor_green", SimLight::Green, 3, "switchGreen"},
                        {"fluor_blue", SimLight::Blue, 2, "switchBlue"}};
    if (!cabinet.loadScene(QStringLiteral("fluor_3colour")) || !shooter.load(3))
        return 2;
    QObject *capturePage = shooter.item("pageCapture");
    QStringList dyeFiles;
    const auto settled = [capturePage] { return !capturePage->property("hardwareAdjusting").toBool(); };
    for (const Dye &dye : dyes) {
        // Back to the capture page after a capture, with the image page's own page button.
        if (qobject_cast<QQuickItem *>(capturePage)->opacity() < 1.0) {
            QQuickItem *back = QuickItems::findItem(shooter.item("pageImage"), QStringLiteral("pageNavButton0"));
            if (!back)
                return shooter.fail("no page button on the image page"), 2;
            QuickItems::clickCentre(shooter.window(), back);
        }
        if (!QTest::qWaitFor([capturePage] { return qobject_cast<QQuickItem *>(capturePage)->opacity() == 1.0; }, kWaitMs)
            || !shooter.preview("light_white_up"))
            return 2;
        if (!shooter.click(dye.light) || !QTest::qWaitFor([&] { return cabinet.light() == dye.lit && settled(); }, kWaitMs))
            return shooter.fail(QStringLiteral("%1 did not light").arg(dye.light)), 2;
        if (!shooter.click(QStringLiteral("filter_%1").arg(dye.filter))
            || !QTest::qWaitFor([&] { return cabinet.filter() == dye.filter && settled(); }, kWaitMs)
            || !shooter.waitPreviewFrame(kWaitMs))
            return shooter.fail(QStringLiteral("no preview under %1").arg(dye.light)), 2;
        dyeFiles << shooter.captureAndShow("buttonAuto");
        if (dyeFiles.last().isEmpty())
            return 2;
    }
    // Each image opened from the strip and made its channel, on this window's own image service
    // (the one of the DNA gel's window went with that window).
    WzImageService *fluorService = shooter.imageService();
    if (!fluorService)
        return 2;
    for (int d = 0; d < 3; ++d) {
        const QString &dyeFile = dyeFiles.at(d);
        QVariant at;
        QMetaObject::invokeMethod(shooter.item("thumbnail"), "indexOfFile", Q_RETURN_ARG(QVariant, at), Q_ARG(QVariant, dyeFile));
        if (!shooter.click(QStringLiteral("thumbnail%1").arg(at.toInt()))
            || !QTest::qWaitFor([&] { return fluorService->activeFile() == dyeFile; }, kWaitMs))
            return shooter.fail("the image page did not open " + dyeFile), 2;
        QTest::qWait(500); // the page shows the entry's switches
        if (!shooter.click(dyes[d].channel)
            || !QTest::qWaitFor([&] { return fluorService->getColorChannelFile(d + 1) == dyeFile; }, kWaitMs))
            return shooter.fail("no channel for " + dyeFile), 2;
    }
    if (!QTest::qWaitFor([fluorService] { return fluorService->isColorChannel(); }, kWaitMs))
        return shooter.fail("no composite"), 2;
    shooter.click("buttonZoomFit");
    if (!shooter.shoot(QStringLiteral("image_page_composite")))
        return 2;

    // Last, an exposure in progress on the DNA gel, cancelled when shot.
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
    shooter.close();
    return 0;
}
