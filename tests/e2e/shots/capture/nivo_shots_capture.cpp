// Screenshots of the capture program's real window on the virtual cabinet, for people to look at
// (scripts/screenshots runs it on a virtual display): the capture page previewing every scene, an
// exposure in progress, the image page after a capture and the same image in a pseudo colour.
// Usage: nivo_shots_capture OUTPUT_FOLDER LANGUAGE(zh|en). Runs in a temporary home.
#include "LauncherHelper.h"
#include "VirtualCabinet.h"
#include "WzCaptureRegistration.h"
#include "WzControlsSetup.h"
#include "WzDatabaseService.h"
#include "WzI18N.h"
#include "WzIdentity.h"
#include "WzImageService.h"
#include "WzLocalServer.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

const int kWaitMs = 60000;

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

class Shooter {
public:
    Shooter(QString out, QString language) : m_out(std::move(out)), m_language(std::move(language)) {}

    // Loads the window with `plan` saved as the last one and waits for the cabinet to be ready.
    bool load(int plan)
    {
        close();
        {
            WzDatabaseService options;
            options.saveIntOption("capture_plan", plan);
        }
        m_launcher = std::make_unique<LauncherHelper>();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        WzControlsSetup::install(*m_engine, WzControlsSetup::Program::Capture);
        m_engine->rootContext()->setContextProperty(QStringLiteral("launcherHelper"), m_launcher.get());
        m_engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
        if (m_engine->rootObjects().size() != 1)
            return fail("the window did not load");
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        if (!m_window)
            return fail("no window");
        m_window->setProperty("timeScale", 0.05);
        if (!QTest::qWaitForWindowExposed(m_window, kWaitMs))
            return fail("the window was not shown");
        QObject *page = item("pageCapture");
        return QTest::qWaitFor([page] {
                   return page->property("mcuConnected").toBool() && page->property("cameraConnected").toBool()
                       && page->property("firstPlanApplied").toBool() && !page->property("hardwareAdjusting").toBool();
               }, kWaitMs)
            || fail("the cabinet did not get ready");
    }

    void close()
    {
        if (m_window)
            m_window->close();
        m_engine.reset();
        m_launcher.reset();
        m_window = nullptr;
    }

    QQuickItem *item(const char *name) const
    {
        if (auto *found = m_window->findChild<QQuickItem *>(QLatin1String(name)))
            return found;
        return findItem(m_window->contentItem(), QLatin1String(name));
    }

    bool click(const char *name)
    {
        QQuickItem *target = item(name);
        if (!target || !target->isEnabled() || !target->isVisible())
            return fail(QStringLiteral("cannot click %1").arg(QLatin1String(name)));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        return true;
    }

    // Switches the light on (unless it is on) and the preview on, with the preview exposure taken
    // from `exposureMs` when given, and waits for a few frames.
    bool preview(const char *lightButton, int exposureMs = 0)
    {
        QObject *page = item("pageCapture");
        if (lightButton && !item(lightButton)->property("text").toString().endsWith("ON") && !click(lightButton))
            return false;
        QQuickItem *toggle = item("switchPreview");
        if (exposureMs > 0) {
            item("exposureTime")->setProperty("exposureMs", exposureMs);
            if (toggle->property("checked").toBool() && !click("switchPreview"))
                return false;
            if (!QTest::qWaitFor([page] { return !page->property("isPreviewing").toBool(); }, kWaitMs))
                return fail("the preview did not stop");
            if (lightButton && !item(lightButton)->property("text").toString().endsWith("ON") && !click(lightButton))
                return false;
        }
        if (!toggle->property("checked").toBool() && !click("switchPreview"))
            return false;
        if (!QTest::qWaitFor([page] { return page->property("isPreviewing").toBool(); }, kWaitMs))
            return fail("the preview did not start");
        if (!QTest::qWaitFor([&] { return item("liveImageView")->property("imageWidth").toInt() > 0; }, kWaitMs))
            return fail("no preview frame");
        QTest::qWait(1500); // a few frames more, so the picture has settled
        return true;
    }

    bool shoot(const QString &name)
    {
        QTest::qWait(300);
        const QString file = QStringLiteral("%1/%2_%3.png").arg(m_out, name, m_language);
        if (!m_window->grabWindow().save(file))
            return fail("cannot save " + file);
        std::printf("%s\n", qPrintable(file));
        return true;
    }

    bool fail(const QString &why) const
    {
        std::fprintf(stderr, "nivo_shots_capture: %s\n", qPrintable(why));
        return false;
    }

    QQuickWindow *window() const { return m_window; }

private:
    QString m_out, m_language;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<LauncherHelper> m_launcher;
    QQuickWindow *m_window = nullptr;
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
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("QT_QUICK_BACKEND", "software");
    if (!qEnvironmentVariableIsSet("NIVO_SIM_CLOCK_SCALE"))
        qputenv("NIVO_SIM_CLOCK_SCALE", "20");
    registerCaptureTypes();
    QApplication app(argc, argv);
    app.setOrganizationName(QString::fromLatin1(WzIdentity::kOrganizationName));
    app.setApplicationName(QString::fromLatin1(WzIdentity::kCaptureAppName));
    if (argc != 3) {
        std::fprintf(stderr, "usage: nivo_shots_capture OUTPUT_FOLDER zh|en\n");
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString language = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    const QString images = home.path() + "/images";
    QDir().mkpath(images);
    {
        WzDatabaseService options;
        options.saveStrOption("image_path", images);
    }
    WzI18N().switchLanguage(language, false);
    WzLocalServer server;
    Shooter shooter(out, language);
    VirtualCabinet &cabinet = VirtualCabinet::shared();

    const ScenePreview previews[] = {
        {"dna_gel", 1, "light_uv_penetrate", 0},   {"dna_gel_hard", 1, "light_uv_penetrate", 0},
        {"protein_gel", 2, "light_white_down", 100}, {"chemi_blot", 0, nullptr, 0},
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
