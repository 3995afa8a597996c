// NivoAnalysis start-up.
#include "WzAnalysisI18N.h"
#include "WzAnalysisRegistration.h"
#include "WzIdentity.h"
#include "WzQuickBackend.h"
#include "WzQuitOnSignal.h"

#include <QApplication>
#include <QDebug>
#include <QDateTime>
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

    QQmlApplicationEngine engine;
    auto *i18n = new WzAnalysisI18N(&engine);
    engine.rootContext()->setContextProperty("i18n", i18n);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().isEmpty())
        return -1;
    return app.exec();
}
