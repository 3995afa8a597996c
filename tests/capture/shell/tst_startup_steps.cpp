// Start-up steps on their own: the saved language, the data folders and a root page that cannot
// be created.
#include "WzCaptureRegistration.h"
#include "WzDatabaseService.h"
#include "WzI18N.h"
#include "WzIdentity.h"
#include "WzStartup.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestStartupSteps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void languageDefaultsToChinese();
    void savedEnglishIsApplied();
    void dataFoldersAreMade();
    void rootPageChoice();
    void brokenRootPageEndsWithMinusOne();

private:
    QTemporaryDir m_home;
};

void TestStartupSteps::initTestCase()
{
    // Private folders for the option store and the data folder.
    qputenv("HOME", m_home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (m_home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toLocal8Bit());
    // With these names and XDG_DATA_HOME, the data folder checked later is
    // <home>/data/<organization>/<application>.
    QCoreApplication::setOrganizationName(WzIdentity::kOrganizationName);
    QCoreApplication::setApplicationName(WzIdentity::kCaptureAppName);
    registerCaptureTypes();
}

void TestStartupSteps::languageDefaultsToChinese()
{
    // With no languageName saved, "zh" is chosen and the Chinese source text is returned
    // untranslated. Slots run in declaration order, so this runs before savedEnglishIsApplied
    // saves "en".
    QCOMPARE(WzStartup::applySavedLanguage(), QString("zh"));
    QCOMPARE(WzI18N().language(), QString("zh"));
    QCOMPARE(QCoreApplication::translate("main", "采集程序"), QString::fromUtf8("采集程序"));
    // The temporary option store is gone again.
    QCOMPARE(WzDatabaseService::liveCount(), 0);
}

void TestStartupSteps::savedEnglishIsApplied()
{
    {
        // Scoped so the store is closed before applySavedLanguage opens its own.
        WzDatabaseService options;
        QVERIFY(options.saveStrOption("languageName", "en"));
    }
    QCOMPARE(WzStartup::applySavedLanguage(), QString("en"));
    QCOMPARE(WzI18N().language(), QString("en"));
    QVERIFY(QCoreApplication::translate("main", "采集程序") != QString::fromUtf8("采集程序"));
    const QString family = QGuiApplication::font().family();
    // Either family is accepted.
    QVERIFY2(family == "Arial" || family == "Liberation Sans", qPrintable(family));
    QCOMPARE(WzDatabaseService::liveCount(), 0);
}

void TestStartupSteps::dataFoldersAreMade()
{
    WzStartup::prepareDataFolders();
    const QString folder = m_home.path() + "/data/" + WzIdentity::kOrganizationName + "/" + WzIdentity::kCaptureAppName;
    QVERIFY(QFileInfo(folder + "/palette").isDir());
    // A second call on existing folders must leave them in place.
    WzStartup::prepareDataFolders(); // existing folders are fine
    QVERIFY(QFileInfo(folder + "/palette").isDir());
}

void TestStartupSteps::rootPageChoice()
{
    QCOMPARE(WzStartup::rootUrl(false), QUrl("qrc:/main.qml"));
    QCOMPARE(WzStartup::rootUrl(true), QUrl("qrc:/CanNotUse.qml"));
}

void TestStartupSteps::brokenRootPageEndsWithMinusOne()
{
    QQmlApplicationEngine engine;
    // The page cannot be found, so exec() must end with -1.
    WzStartup::loadRootPage(engine, QUrl("qrc:/NoSuchPage.qml"));
    QTimer guard;
    // After 20 s the guard exits with 99, so a hang fails the compare instead of blocking the run.
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    QCOMPARE(QCoreApplication::exec(), -1);
}

QTEST_MAIN(TestStartupSteps)
#include "tst_startup_steps.moc"
