// NivoCapture start-up.
#include "WzCaptureRegistration.h"
#include "WzIdentity.h"
#include "WzQuickBackend.h"
#include "WzQuitOnSignal.h"

#include <QApplication>
#include <QDebug>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    registerCaptureTypes();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    WzQuickBackend::choose();
    WzQuitOnSignal::install();
    app.setOrganizationName(WzIdentity::kOrganizationName);
    app.setOrganizationDomain(WzIdentity::kOrganizationDomain);
    app.setApplicationName(WzIdentity::kCaptureAppName);
    app.setApplicationDisplayName(QString("%1 %2").arg(WzIdentity::kCaptureAppName, WzIdentity::kCaptureVersion));

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().isEmpty())
        return -1;
    return app.exec();
}
