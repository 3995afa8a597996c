#include "WzStartup.h"

#include "WzDatabaseService.h"
#include "WzI18N.h"
#include "WzIniSetting.h"
#include "WzLogCaptureShell.h"
#include "WzLogger.h"
#include "WzPersistenceProfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QStandardPaths>

namespace WzStartup {

bool applyLogSwitch(WzLogger &logger)
{
    WzIniSetting ini;
    const bool on = ini.readBool(QStringLiteral("Normal"), QStringLiteral("LogFile"), false);
    if (on)
        logger.startDbgView();
    return on;
}

void prepareDataFolders()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    dir.mkpath(QStringLiteral("."));
    dir.mkpath(QStringLiteral("palette"));
}

void loadFonts(const QString &programDir)
{
    QFontDatabase::addApplicationFont(programDir + QStringLiteral("/digital-dismay.regular.otf"));
    WzI18N::setFontId(QFontDatabase::addApplicationFont(programDir + QStringLiteral("/SourceHanSansSC-Medium.otf")));
}

QString applySavedLanguage()
{
    QString language;
    {
        WzDatabaseService options;
        language = options.readStrOption(QString::fromLatin1(WzPersistenceProfile::capture().languageOptionName),
                                         QStringLiteral("zh"));
        WzI18N switcher;
        switcher.switchLanguage(language, false);
    }
    qCInfo(wzLogCaptureShell).noquote() << "Language:" << language;
    return language;
}

QUrl rootUrl(bool appInstanceAlready)
{
    return QUrl(appInstanceAlready ? QStringLiteral("qrc:/CanNotUse.qml") : QStringLiteral("qrc:/main.qml"));
}

void loadRootPage(QQmlApplicationEngine &engine, const QUrl &url)
{
    qCInfo(wzLogCaptureShell).noquote() << "Root page:" << url.toString();
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, QCoreApplication::instance(),
        [url](QObject *object, const QUrl &createdUrl) {
            if (!object && createdUrl == url)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
    engine.load(url);
}

} // namespace WzStartup
