// Duration texts, light-type names, file URLs and the language switch.
#include "WzAnalysisUtils.h"
#include "WzFileUrl.h"
#include "WzI18N.h"
#include "WzUtils.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

class TestUtils : public QObject {
    Q_OBJECT
private slots:
    void timeText_data();
    void timeText();
    void analysisTimeText();
    void lightTypeNames();
    void fileUrls();
    void validateAndDelete();
    void sleepKeepsEventsFlowing();
    void languageSwitchEmitsOnlyOnChange();
};

void TestUtils::timeText_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<bool>("showMs");
    QTest::addColumn<bool>("isText");
    QTest::addColumn<bool>("isFileName");
    QTest::addColumn<QString>("expected");
    // 61500 ms is 61.5 s. Without milliseconds it rounds up to 62 s, shown as 01:02; with
    // milliseconds the next row shows 01:01.500.
    QTest::newRow("clock rounds up") << 61500 << false << false << false << "01:02";
    QTest::newRow("clock with ms") << 61500 << true << false << false << "01:01.500";
    QTest::newRow("clock below half") << 61499 << false << false << false << "01:01";
    // 59500 ms rounds to 60 s, which carries into a whole minute: 01:00.
    QTest::newRow("clock rounds into next minute") << 59500 << false << false << false << "01:00";
    // Minutes do not wrap into hours: 3600000 ms is 60:00.
    QTest::newRow("clock one hour") << 3600000 << false << false << false << "60:00";
    // 3723004 ms is 62 min, 3 s and 4 ms.
    QTest::newRow("clock over an hour") << 3723004 << true << false << false << "62:03.004";
    // A zero length gives an empty file-name part.
    QTest::newRow("file zero") << 0 << false << false << true << "";
    QTest::newRow("file sec and ms") << 1500 << true << false << true << "1sec500ms";
    QTest::newRow("file rounds") << 1500 << false << false << true << "2sec";
    QTest::newRow("file min sec") << 90000 << false << false << true << "1min30sec";
    // 3900000 ms is 65 min with 0 s. Zero seconds are left out and the hours stay in the minutes.
    QTest::newRow("file over an hour keeps hours") << 3900000 << false << false << true << "65min";
    // The text form uses the untranslated unit words with minutes, seconds and milliseconds: 1
    // min, 1 s, 500 ms.
    QTest::newRow("text untranslated") << 61500 << true << true << false << QString::fromUtf8("1分1秒500毫秒");
}

void TestUtils::timeText()
{
    QFETCH(int, ms);
    QFETCH(bool, showMs);
    QFETCH(bool, isText);
    QFETCH(bool, isFileName);
    QFETCH(QString, expected);
    WzUtils u;
    QCOMPARE(u.getTimeStr(ms, showMs, isText, isFileName), expected);
}

void TestUtils::analysisTimeText()
{
    WzAnalysisUtils u;
    QCOMPARE(u.getTimeStr(61500, true), QString("01:01.500"));
    QCOMPARE(u.getTimeStr(3600000, false), QString("60:00"));
    // In text form without milliseconds, 2500 ms rounds to 3 s.
    QCOMPARE(u.getTimeStr(2500, false, true), QString::fromUtf8("3秒"));
    QCOMPARE(u.appVersion(), QString("2.0.0.26"));
}

void TestUtils::lightTypeNames()
{
    WzUtils u;
    QCOMPARE(u.lightTypeStr(WzEnum::Light_BluePenetrate), QString("blue_penetrate"));
    // None, 11 and -1 all give an empty name.
    QCOMPARE(u.lightTypeStr(WzEnum::Light_None), QString());
    QCOMPARE(u.lightTypeStr(WzEnum::LightType(11)), QString());
    QCOMPARE(u.lightTypeStr(WzEnum::LightType(-1)), QString());
    // Each light type from 1 to 10 must survive name and back.
    for (int lt = 1; lt <= 10; ++lt)
        QCOMPARE(int(u.lightTypeFromStr(u.lightTypeStr(WzEnum::LightType(lt)))), lt);
    QCOMPARE(int(u.lightTypeFromStr("")), 0);
    // The match is case-sensitive: "RED" gives 0, as do an unknown name and an empty one.
    QCOMPARE(int(u.lightTypeFromStr("RED")), 0);
    QCOMPARE(int(u.lightTypeFromStr("violet")), 0);
}

void TestUtils::fileUrls()
{
    // The path holds non-ASCII letters, a '#' and a space, which a URL cannot carry as they are.
    const QString path = QString::fromUtf8("/tmp/凝胶 #1/a b.tif");
    const QString url = WzFileUrl::fromLocalPath(path);
    QVERIFY(url.startsWith("file:///"));
    QCOMPARE(WzFileUrl::toLocalPath(url), path);
    // toLocalPath gives empty for a plain path and for a non-file URL, while toLocalPathOrSelf
    // returns a plain path unchanged.
    QCOMPARE(WzFileUrl::toLocalPath(path), QString()); // not a URL
    QCOMPARE(WzFileUrl::toLocalPath("http://example.org/a.tif"), QString());
    QCOMPARE(WzFileUrl::toLocalPathOrSelf(path), path);
    QCOMPARE(WzFileUrl::toLocalPathOrSelf(url), path);
    // An empty path gives an empty URL.
    QCOMPARE(WzFileUrl::fromLocalPath(""), QString());
    WzUtils u;
    QCOMPARE(u.toLocalFile(url), path);
}

void TestUtils::validateAndDelete()
{
    QTemporaryDir dir;
    WzUtils u;
    const QString deep = dir.path() + "/a/b/c";
    // All the missing levels a/b/c are created; an empty path fails.
    QVERIFY(u.validatePath(deep));
    QVERIFY(QFileInfo(deep).isDir());
    QVERIFY(!u.validatePath(""));
    QFile f(deep + "/x.txt");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(u.deleteFile(f.fileName()));
    // The second delete fails because the file is already gone.
    QVERIFY(!u.deleteFile(f.fileName()));
}

void TestUtils::sleepKeepsEventsFlowing()
{
    bool fired = false;
    // The 10 ms timer must fire during the 60 ms sleep, so the sleep keeps processing events.
    QTimer::singleShot(10, [&] { fired = true; });
    QElapsedTimer t;
    t.start();
    WzUtils().sleep(60);
    QVERIFY(fired);
    QVERIFY(t.elapsed() >= 60);
}

void TestUtils::languageSwitchEmitsOnlyOnChange()
{
    WzI18N i18n;
    QSignalSpy lang(&i18n, &WzI18N::languageChanged);
    QSignalSpy font(&i18n, &WzI18N::fontChanged);
    // The first switch emits the language signal and the font signal once each.
    i18n.switchLanguage("en", false);
    QCOMPARE(lang.count(), 1);
    QCOMPARE(font.count(), 1);
    QCOMPARE(i18n.language(), QString("en"));
    // Switching to the current language emits nothing.
    i18n.switchLanguage("en", false);
    QCOMPARE(lang.count(), 1);
    QCOMPARE(font.count(), 1);
    // Another instance shares the process-wide state.
    WzI18N other;
    QCOMPARE(other.language(), QString("en"));
}

// Unlike the persistence tests, these run under a full GUI application.
QTEST_MAIN(TestUtils)
#include "tst_utils.moc"
