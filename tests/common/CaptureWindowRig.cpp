/*
 * Drives the capture program's QML window inside the test process. enterHome sets up the process
 * once. load stores the plan option and then loadWindow builds the engine with the launcher helper
 * as a context property. The wait helpers poll the capture page's properties, or call its service
 * through Qt's meta-object system, until a condition holds or the timeout passes. Items are looked
 * up by object name on every call, so nothing found in one window outlives a reload.
 */
#include "CaptureWindowRig.h"

#include "QuickItems.h"
#include "WzCaptureRegistration.h"
#include "WzControlsSetup.h"
#include "WzDatabaseService.h"
#include "WzI18N.h"
#include "WzIdentity.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QTest>

void CaptureWindowRig::enterHome(const QString &home)
{
    // QStandardPaths reads these variables when it is asked for a path, so they and the names
    // below must be in place before any settings, database or window object is made.
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setOrganizationName(QString::fromLatin1(WzIdentity::kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(WzIdentity::kCaptureAppName));
    registerCaptureTypes();
}

CaptureWindowRig::CaptureWindowRig() = default;

CaptureWindowRig::~CaptureWindowRig() = default;

bool CaptureWindowRig::loadWindow(double timeScale)
{
    // The launcher exists before the load, because main.qml's bindings to launcherHelper are
    // evaluated during load and would see an undefined name without it.
    m_launcher = std::make_unique<LauncherHelper>();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    WzControlsSetup::install(*m_engine, WzControlsSetup::Program::Capture);
    m_engine->rootContext()->setContextProperty(QStringLiteral("launcherHelper"), m_launcher.get());
    m_engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    // A failed load leaves no root objects. A main.qml with more than one root is also refused, so
    // the window below is never an arbitrary first pick.
    if (m_engine->rootObjects().size() != 1)
        return false;
    // qobject_cast gives null when the root is not a QQuickWindow, and that null makes loadWindow
    // return false.
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    if (m_window)
        m_window->setProperty("timeScale", timeScale);
    return m_window != nullptr;
}

bool CaptureWindowRig::load(int plan, double timeScale)
{
    {
        WzDatabaseService options;
        // The inner block ends the option service's lifetime before the window loads. A failed
        // save returns false without creating any window.
        if (!options.saveIntOption("capture_plan", plan))
            return false;
    }
    return loadWindow(timeScale);
}

void CaptureWindowRig::closeWindow()
{
    // The engine goes before the launcher, so no QML context still refers to launcherHelper once
    // the helper is deleted.
    m_engine.reset();
    m_launcher.reset();
    m_window = nullptr;
}

QQuickItem *CaptureWindowRig::item(const QString &name) const
{
    return QuickItems::item(m_window, name);
}

QQuickItem *CaptureWindowRig::findItem(QQuickItem *root, const QString &name)
{
    return QuickItems::findItem(root, name);
}

QObject *CaptureWindowRig::service() const
{
    QObject *capturePage = page();
    // Null when the page is missing or its captureService property holds no QObject.
    return capturePage ? capturePage->property("captureService").value<QObject *>() : nullptr;
}

bool CaptureWindowRig::waitReady(int timeoutMs)
{
    // qWaitFor re-evaluates this every few milliseconds and returns false if it never held within
    // timeoutMs. hardwareAdjusting must be false, so a plan change still in progress keeps the
    // wait going.
    return QTest::qWaitFor([this]() {
        QObject *p = page();
        return p && p->property("mcuConnected").toBool() && p->property("cameraConnected").toBool()
            && p->property("firstPlanApplied").toBool() && !p->property("hardwareAdjusting").toBool();
    }, timeoutMs);
}

bool CaptureWindowRig::openReady(int plan)
{
    // Each step short-circuits: a failed load skips both waits.
    return load(plan) && QTest::qWaitFor([this] { return m_window && m_window->isVisible(); }) && waitReady();
}

bool CaptureWindowRig::waitPreviewFrame(int timeoutMs)
{
    return QTest::qWaitFor([this]() {
        bool held = false;
        // Each poll asks the service for a marker image, then reads hasMarkerImage into held. held
        // stays false if the call does not happen.
        QMetaObject::invokeMethod(service(), "getMarkerImage");
        QMetaObject::invokeMethod(service(), "hasMarkerImage", Q_RETURN_ARG(bool, held), Q_ARG(int, -1));
        return held;
    }, timeoutMs);
}

bool CaptureWindowRig::click(const QString &name, Qt::KeyboardModifiers modifiers)
{
    QQuickItem *target = item(name);
    // A hidden or disabled control would swallow the click silently, so it is refused with a
    // warning instead.
    if (!target || !target->isEnabled() || !target->isVisible()) {
        qWarning("cannot click %s", qPrintable(name));
        return false;
    }
    QuickItems::clickCentre(m_window, target, modifiers);
    return true;
}

bool CaptureWindowRig::saveShot(const QString &name, int settleMs)
{
    const QString dir = qEnvironmentVariable("NIVO_SHOT_DIR");
    // Without NIVO_SHOT_DIR screenshots are off, and true lets the test go on.
    if (dir.isEmpty())
        return true;
    QTest::qWait(settleMs);
    // The language in the name keeps one shot per language. For example, name "home" with language
    // "en" saves "<dir>/home_en.png".
    return m_window->grabWindow().save(dir + "/" + name + "_" + WzI18N().language() + ".png");
}
