// The shared connection: opened by the first instance, closed by the last, reopened later; an
// unusable data folder or database file gives defaults and a clear warning.
#include "PersistenceTestSupport.h"
#include "WzDatabaseService.h"
#include "WzIniSetting.h"

class TestCatalogueConnection : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDataHome> m_home;

    // Every read gives its default and every save reports false.
    void verifyDefaultsOnly(WzDatabaseService &db)
    {
        QVERIFY(!db.saveImage({{"imageFile", "/data/x.tif"}, {"exposureMs", 5}}));
        QVERIFY(db.getImages().isEmpty());
        QVERIFY(db.getImageByFileName("/data/x.tif").isEmpty());
        QVERIFY(!db.deleteImageByFileName("/data/x.tif"));
        QVERIFY(!db.saveIntOption("n", 3));
        QCOMPARE(db.readIntOption("n", 9), 9);
        QCOMPARE(db.readStrOption("s", "d"), QStringLiteral("d"));
        QVERIFY(db.readBoolOption("b", true));
        QVERIFY(!db.existsStrOption("n"));
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        QVERIFY(m_home->isValid());
    }
    void cleanup()
    {
        QCOMPARE(WzDatabaseService::liveCount(), 0);
        m_home.reset();
    }

    void connectionFollowsTheLiveInstances()
    {
        QVERIFY(!QSqlDatabase::contains(QSqlDatabase::defaultConnection));
        auto first = std::make_unique<WzDatabaseService>();
        QVERIFY(WzDatabaseService::isOpen());
        QVERIFY(QFileInfo::exists(m_home->captureFolder() + "/nivo_capture.db"));
        auto second = std::make_unique<WzDatabaseService>();
        QCOMPARE(WzDatabaseService::liveCount(), 2);
        QVERIFY(second->saveIntOption("shared", 1));
        first.reset();
        QVERIFY(WzDatabaseService::isOpen());
        QCOMPARE(second->readIntOption("shared", 0), 1);
        QTest::ignoreMessage(QtWarningMsg, "WzDatabaseService::configure refused: instances are alive");
        QVERIFY(!WzDatabaseService::configure(WzDatabaseService::Program::Analysis));
        second.reset();
        QVERIFY(!WzDatabaseService::isOpen());
        QVERIFY(!QSqlDatabase::contains(QSqlDatabase::defaultConnection));

        // Reopening finds the same data; opening again changes nothing in the schema.
        WzDatabaseService third;
        QVERIFY(WzDatabaseService::isOpen());
        QCOMPARE(third.readIntOption("shared", 0), 1);
    }

    // The organisation's folder is taken by a file: nothing can be created below it.
    void blockedDataFolderGivesDefaultsAndWarnings()
    {
        QFile blocker(m_home->path() + "/Nivo Imaging");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^数据库打开失败, .*cannot be created"));
        auto db = std::make_unique<WzDatabaseService>();
        QVERIFY(!WzDatabaseService::isOpen());
        verifyDefaultsOnly(*db);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Advanced capture settings not saved"));
        const QVariantMap params = db->readAdminSetting();
        QCOMPARE(params.value("chemi").toMap().value("exposureMs").toInt(), 5000);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Advanced capture settings not saved"));
        QVERIFY(!db->saveValueToDisk("chemi/exposureMs", 10));

        WzIniSetting ini;
        QCOMPARE(ini.readInt("Normal", "missing", 7), 7);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Normal/LogFile not saved"));
        QVERIFY(!ini.saveBool("Normal", "LogFile", true));

        // Once the folder can be made, the next instance opens the catalogue.
        QVERIFY(blocker.remove());
        WzDatabaseService next;
        QVERIFY(WzDatabaseService::isOpen());
        QVERIFY(next.saveIntOption("n", 3));
        QCOMPARE(db->readIntOption("n", 0), 3);
    }

    // A file that is not a database is reported and left as it is.
    void foreignFileIsReportedAndKept()
    {
        QDir().mkpath(m_home->captureFolder());
        const QString path = m_home->captureFolder() + "/nivo_capture.db";
        const QByteArray garbage(4096, 'x');
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^数据库打开失败, .*not a database"));
        {
            WzDatabaseService db;
            QVERIFY(!WzDatabaseService::isOpen());
            verifyDefaultsOnly(db);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueConnection)
#include "tst_catalogue_connection.moc"
