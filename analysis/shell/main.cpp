// NivoAnalysis start-up.
#include "WzAnalysisI18N.h"
#include "WzAnalysisRegistration.h"
#include "WzControlsSetup.h"
#include "WzDatabaseService.h"
#include "WzIdentity.h"
#include "WzQuickBackend.h"
#include "WzQuitOnSignal.h"

#include <QApplication>
#include <QDebug>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QQmlApplicationEngine>
#include <QQmlContext>

int main(int argc, char *argv[])
{
    qInfo() << "currentSecsSinceEpoch:" << QDateTime::currentSecsSinceEpoch();
    registerAnalysisTypes();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    WzQuickBackend::choose();
    WzQuitOnSignal::install();
    app.setOrganizationName(WzIdentity::kOrganizationName);
    app.setOrganizationDomain(WzIdentity::kOrganizationDomain);
    app.setApplicationName(WzIdentity::kAnalysisAppName);
    app.setApplicationDisplayName(QString("%1 %2").arg(WzIdentity::kAnalysisAppName, WzIdentity::kAnalysisVersion));
    WzDatabaseService::configure(WzDatabaseService::Program::Analysis);

    // Bundled fonts are optional: the program runs on the system's fonts without them.
    const QString appDir = QCoreApplication::applicationDirPath();
    QFontDatabase::addApplicationFont(appDir + "/digital-dismay.regular.otf");
    WzAnalysisI18N::setFontId(QFontDatabase::addApplicationFont(appDir + "/SourceHanSansSC-Medium.otf"));
    qInfo() << "Current path: " << appDir;

    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir(dataDir).mkpath(".");
    QDir(dataDir).mkpath("palette");

    QQmlApplicationEngine engine;
    WzControlsSetup::install(engine, WzControlsSetup::Program::Analysis);
    auto *i18n = new WzAnalysisI18N(&engine);
    engine.rootContext()->setContextProperty("i18n", i18n);
    {
        WzDatabaseService options;
        i18n->switchLanguage(options.readStrOption("language", "zh"), false);
    }
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().isEmpty())
        return -1;
    return app.exec();
}
