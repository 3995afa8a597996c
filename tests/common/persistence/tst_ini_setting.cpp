// The ini switches: where the file lives (before and after the application gets its identity),
// reads with defaults, hand-edited values.
#include "PersistenceTestSupport.h"
#include "WzDatabaseService.h"
#include "WzIniSetting.h"

#include <QCoreApplication>
#include <QSettings>

class TestIniSetting : public QObject {
    Q_OBJECT

private:
    // A fresh temporary home for each test, made in init and dropped in cleanup.
    std::unique_ptr<TempDataHome> m_home;

    // Where the capture program's ini is expected; tests that do not switch program use this path.
    QString capturePath() const { return m_home->captureFolder() + QStringLiteral("/nivo_capture.ini"); }
    // Writes the raw bytes as given, so a test can use text a person might type. The folder is
    // made first, and any earlier content is replaced.
    void writeFile(const QByteArray &content)
    {
        QDir().mkpath(m_home->captureFolder());
        QFile file(capturePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        QVERIFY(m_home->isValid());
    }
    void cleanup()
    {
        // Puts back the Capture configuration, because one test switches to Analysis and that also
        // moves the ini.
        WzDatabaseService::configure(WzDatabaseService::Program::Capture);
        m_home.reset();
    }

    void pathIsRightBeforeAndAfterTheIdentity()
    {
        // With no organization name and an unrelated application name, the ini path must still
        // come out at the capture location.
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(QStringLiteral("tst_ini_setting"));
        const QString before = WzIniSetting().iniPath();
        QCoreApplication::setOrganizationName(QStringLiteral("Nivo Imaging"));
        QCoreApplication::setApplicationName(QStringLiteral("Nivo Capture"));
        QCOMPARE(before, capturePath());
        QCOMPARE(WzIniSetting().iniPath(), capturePath());
        // The path must also equal Qt's application data folder plus the file name, once the
        // identity is set.
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/nivo_capture.ini", capturePath());

        // Configuring the database for Analysis also moves the ini, to the analysis folder with
        // its own file name.
        QVERIFY(WzDatabaseService::configure(WzDatabaseService::Program::Analysis));
        QCOMPARE(WzIniSetting().iniPath(), m_home->analysisFolder() + "/nivo_analysis.ini");
    }

    void readsGiveTheCallersDefault()
    {
        WzIniSetting ini;
        QCOMPARE(ini.readInt("Normal", "missing", 7), 7);
        // Without a default argument, a missing integer reads as 0 and a missing string, two lines
        // down, as an empty string.
        QCOMPARE(ini.readInt("Normal", "missing"), 0);
        QCOMPARE(ini.readBool("Cmd", "CachedIniCmd", true), true);
        QCOMPARE(ini.readStr("UI", "UvReflex1", "UV 365"), QStringLiteral("UV 365"));
        QCOMPARE(ini.readStr("UI", "UvReflex1"), QString());
        // Reading alone must not create the file.
        QVERIFY(!QFileInfo::exists(capturePath()));
    }

    void savedSwitchReadsBack()
    {
        WzIniSetting ini;
        QVERIFY(ini.saveBool("Normal", "LogFile", true));
        QVERIFY(ini.readBool("Normal", "LogFile", false));
        QVERIFY(ini.saveBool("Normal", "LogFile", false));
        // A new instance reads false, so the saved value went to the file, not only to the first
        // instance.
        QVERIFY(!WzIniSetting().readBool("Normal", "LogFile", true));
    }

    // Values typed by hand: unquoted frames with commas, numbers and switches with typos.
    void handEditedValues()
    {
        // UvReflex1 has commas without quotes and UvReflex2 has them with quotes; both must read
        // back as the same single text.
        writeFile("[Cmd]\nUvReflex1=5a,a5,00,04,03,76,07,08,aa,bb\nUvReflex2=\"5a,a5,00,04,03,74,07,08,aa,bb\"\n"
                  "CachedIniCmd=false\n[Normal]\nLogFile=yes please\nLevel=12\nWidth=wide\n");
        WzIniSetting ini;
        QCOMPARE(ini.readStr("Cmd", "UvReflex1"), QStringLiteral("5a,a5,00,04,03,76,07,08,aa,bb"));
        QCOMPARE(ini.readStr("Cmd", "UvReflex2"), QStringLiteral("5a,a5,00,04,03,74,07,08,aa,bb"));
        // The literal false wins over a default of true.
        QCOMPARE(ini.readBool("Cmd", "CachedIniCmd", true), false);
        // "yes please" is not a switch value, so each read gives the caller's default: true here
        // and false on the next line.
        QCOMPARE(ini.readBool("Normal", "LogFile", true), true);
        QCOMPARE(ini.readBool("Normal", "LogFile", false), false);
        QCOMPARE(ini.readInt("Normal", "Level", 0), 12);
        // "wide" is not a number, so the default of 5 is returned; Level reads as 12 because it is
        // a plain number.
        QCOMPARE(ini.readInt("Normal", "Width", 5), 5);
    }
};

QTEST_GUILESS_MAIN(TestIniSetting)
#include "tst_ini_setting.moc"
