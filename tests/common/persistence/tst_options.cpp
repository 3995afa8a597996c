// The option table and the one-time move of the ini language into it, for both programs.
#include "PersistenceTestSupport.h"
#include "WzDatabaseService.h"

#include <QSettings>

class TestOptions : public QObject {
    Q_OBJECT

private:
    // A fresh temporary home for each test, made in init and dropped in cleanup.
    std::unique_ptr<TempDataHome> m_home;

    // Counts the option rows of a name by opening the capture catalogue directly. It is meant only
    // for tests that keep the Capture configuration.
    int optionRows(const QString &name)
    {
        SqlProbe probe(m_home->captureFolder() + QStringLiteral("/nivo_capture.db"));
        return probe.scalar("select count(*) from options where option_name = ?", {name}).toInt();
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        QVERIFY(m_home->isValid());
    }
    void cleanup()
    {
        // All services must be gone before the configuration is reset to Capture for the next
        // test.
        QCOMPARE(WzDatabaseService::liveCount(), 0);
        WzDatabaseService::configure(WzDatabaseService::Program::Capture);
        m_home.reset();
    }

    void integerAndTextShareOneRow()
    {
        WzDatabaseService db;
        // The integer and the text live in separate columns of one row. After saving 5,
        // "/data/images" and then 6, the reads give 6 and "/data/images", and only one row exists.
        QVERIFY(db.saveIntOption("imageDir", 5));
        QVERIFY(db.saveStrOption("imageDir", "/data/images"));
        QVERIFY(db.saveIntOption("imageDir", 6));
        QCOMPARE(db.readIntOption("imageDir", -1), 6);
        QCOMPARE(db.readStrOption("imageDir", "none"), QStringLiteral("/data/images"));
        QCOMPARE(optionRows("imageDir"), 1);

        // Names and texts with quotes are plain data.
        QVERIFY(db.saveStrOption("it's", "a'b\"c"));
        QCOMPARE(db.readStrOption("it's", ""), QStringLiteral("a'b\"c"));
        // An empty saved text is a real value: the read returns it, not "default".
        QVERIFY(db.saveStrOption("empty", ""));
        QCOMPARE(db.readStrOption("empty", "default"), QString(""));
    }

    void readsOfMissingValuesGiveTheDefault()
    {
        WzDatabaseService db;
        QCOMPARE(db.readBoolOption("autoSave", true), true);
        QCOMPARE(db.readBoolOption("autoSave", false), false);
        QCOMPARE(db.readIntOption("count", 42), 42);
        QCOMPARE(db.readStrOption("name", "dflt"), QStringLiteral("dflt"));
        // A name that was never saved does not exist.
        QVERIFY(!db.existsStrOption("name"));

        // A name saved only as text has no integer value, and the reverse.
        QVERIFY(db.saveStrOption("textOnly", "x"));
        // Text "x" gives no integer, so the integer read returns 7 and the boolean read returns
        // true, both defaults.
        QCOMPARE(db.readIntOption("textOnly", 7), 7);
        QCOMPARE(db.readBoolOption("textOnly", true), true);
        QVERIFY(db.saveIntOption("intOnly", 3));
        QCOMPARE(db.readStrOption("intOnly", "dflt"), QStringLiteral("dflt"));
        // existsStrOption is true even though the text read gave the default, so it reports that
        // the row exists, not that it has text.
        QVERIFY(db.existsStrOption("intOnly"));
    }

    void boolOptionIsTrueOnlyForOne()
    {
        WzDatabaseService db;
        QVERIFY(db.saveBoolOption("flag", true));
        // true is stored as the integer 1.
        QCOMPARE(db.readIntOption("flag", -1), 1);
        QVERIFY(db.readBoolOption("flag", false));
        QVERIFY(db.saveIntOption("flag", 2));
        // The integer 2 reads as false, not as the default true: only 1 counts as true.
        QVERIFY(!db.readBoolOption("flag", true));
        QVERIFY(db.saveBoolOption("flag", false));
        // false is stored as the integer 0.
        QCOMPARE(db.readIntOption("flag", -1), 0);
    }

    void optionsSurviveReopening()
    {
        {
            WzDatabaseService db;
            QVERIFY(db.saveStrOption("vid_pid", "59a1:17d4"));
        }
        // The connection is closed once the last service is destroyed; the value then comes back
        // from the file.
        QVERIFY(!WzDatabaseService::isOpen());
        WzDatabaseService db;
        QCOMPARE(db.readStrOption("vid_pid", ""), QStringLiteral("59a1:17d4"));
    }

    void iniLanguageMovesIntoTheOption_data()
    {
        QTest::addColumn<bool>("analysis");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("iniName");
        QTest::addColumn<QString>("option");
        // The option name differs by program: languageName for capture and language for analysis.
        QTest::newRow("capture") << false << "Nivo Capture" << "nivo_capture.ini" << "languageName";
        QTest::newRow("analysis") << true << "Nivo Analysis" << "nivo_analysis.ini" << "language";
    }
    void iniLanguageMovesIntoTheOption()
    {
        QFETCH(bool, analysis);
        QFETCH(QString, folder);
        QFETCH(QString, iniName);
        QFETCH(QString, option);
        if (analysis) {
            QVERIFY(WzDatabaseService::configure(WzDatabaseService::Program::Analysis));
            // In the analysis row, creating the service is expected to log this debug message.
            QTest::ignoreMessage(QtDebugMsg, "WzDatabaseService created");
        }
        const QString iniPath = m_home->path() + "/Nivo Imaging/" + folder + "/" + iniName;
        {
            // The folder is made first; the QSettings object writes the file when it is destroyed
            // at the closing brace.
            QDir().mkpath(QFileInfo(iniPath).absolutePath());
            QSettings ini(iniPath, QSettings::IniFormat);
            ini.setValue("Normal/language", "en");
            ini.setValue("Normal/LogFile", true);
        }
        {
            WzDatabaseService db;
            // The first service moves the ini's language into the option.
            QCOMPARE(db.readStrOption(option, ""), QStringLiteral("en"));
        }
        QSettings ini(iniPath, QSettings::IniFormat);
        // Only the language key is removed; LogFile in the same section stays.
        QVERIFY(!ini.contains("Normal/language"));
        QCOMPARE(ini.value("Normal/LogFile").toBool(), true);
    }

    // When the catalogue cannot take the language, the ini keeps it for the next start.
    void iniLanguageStaysWhenTheCatalogueIsUnavailable()
    {
        const QString folder = m_home->captureFolder();
        QDir().mkpath(folder);
        const QString iniPath = folder + "/nivo_capture.ini";
        QSettings(iniPath, QSettings::IniFormat).setValue("Normal/language", "zh");
        // A folder at the database file's path makes the catalogue impossible to open.
        QDir().mkpath(folder + "/nivo_capture.db"); // a folder where the database file belongs
        // Two warnings are expected: the failed open, and the notice that the language stays in
        // the ini.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^数据库打开失败, "));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Language setting kept in"));
        {
            WzDatabaseService db;
            // The service exists but no database is open.
            QVERIFY(!WzDatabaseService::isOpen());
        }
        // The ini still holds "zh", so the move can be tried again at the next start.
        QCOMPARE(QSettings(iniPath, QSettings::IniFormat).value("Normal/language").toString(), QStringLiteral("zh"));
    }
};

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
