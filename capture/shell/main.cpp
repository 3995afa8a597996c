// NivoCapture start-up. The order of the steps matters where a later one reads what an earlier
// one set; the objects made here live until main() returns and go in reverse order.
#include "LauncherHelper.h"
#include "WzAppSingleton.h"
#include "WzCaptureRegistration.h"
#include "WzControlsSetup.h"
#include "WzIdentity.h"
#include "WzLocalServer.h"
#include "WzLogCaptureShell.h"
#include "WzLogger.h"
#include "WzMessageHandler.h"
#include "WzQuickBackend.h"
#include "WzQuitOnSignal.h"
#include "WzStartup.h"

#include <QApplication>
#include <QDebug>
#include <QQmlApplicationEngine>
#include <QQmlContext>

int main(int argc, char *argv[])
{
    WzStartup::markStep("main");
    // Before anything logs.
    WzMessageHandler::install();

    // The log file starts before the application object, so all of start-up is in it.
    WzLogger logger;
    WzStartup::applyLogSwitch(logger);

    registerCaptureTypes();

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    WzStartup::markStep("application");
    WzQuickBackend::choose();
    WzQuitOnSignal::install();
    app.setOrganizationName(QString::fromLatin1(WzIdentity::kOrganizationName));
    app.setOrganizationDomain(QString::fromLatin1(WzIdentity::kOrganizationDomain));
    app.setApplicationName(QString::fromLatin1(WzIdentity::kCaptureAppName));
    app.setApplicationDisplayName(
        QStringLiteral("%1 %2").arg(QString::fromLatin1(WzIdentity::kCaptureAppName), QString::fromLatin1(WzIdentity::kCaptureVersion)));

    const QString programDir = QCoreApplication::applicationDirPath();
    qCInfo(wzLogCaptureShell).noquote() << "Current path: " + programDir;

    WzStartup::prepareDataFolders();
    WzStartup::loadFonts(programDir);
    // The language precedes the engine, so the first page is built translated.
    WzStartup::applySavedLanguage();
    WzStartup::markStep("language");

    // Made before the guard: a second instance listens too while its page is open.
    WzLocalServer localServer;
    WzAppSingleton singleton;

    LauncherHelper launcherHelper;
    QQmlApplicationEngine engine;
    WzControlsSetup::install(engine, WzControlsSetup::Program::Capture);
    engine.rootContext()->setContextProperty(QStringLiteral("launcherHelper"), &launcherHelper);
    WzStartup::markStep("engine");

    WzStartup::loadRootPage(engine, WzStartup::rootUrl(singleton.appInstanceAlready()));
    WzStartup::markStep("root page");
    WzStartup::reportFirstFrames(engine);

    qCInfo(wzLogCaptureShell) << WzIdentity::kCaptureVersion;

    return app.exec();
}
