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

    // Valid header, garbage in a middle page: the file is kept aside untouched, a new catalogue
    // opens, and the warning stays for the window that opens after start-up.
    void damagedCatalogueIsKeptAsideAndReplaced()
    {
        const QString path = m_home->captureFolder() + "/nivo_capture.db";
        {
            SqlProbe probe(path);
            QVERIFY(probe.exec("create table filler(t text)"));
            for (int i = 0; i < 40; ++i)
                QVERIFY(probe.exec("insert into filler values(?)", {QString(1000, QChar('a' + i % 26))}));
        }
        QByteArray damaged;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.size() >= 8 * 4096);
            QVERIFY(file.seek(3 * 4096));
            QCOMPARE(file.write(QByteArray(4096, char(0x5a))), qint64(4096));
            QVERIFY(file.seek(0));
            damaged = file.readAll();
        }
        QVERIFY(WzDatabaseService::openWarning().isEmpty());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^数据库文件已损坏, .*; kept as .*nivo_capture\\.db\\.damaged-"));
        {
            WzDatabaseService db;
            QVERIFY(WzDatabaseService::isOpen());
            QVERIFY(db.saveIntOption("n", 3));
            QCOMPARE(db.readIntOption("n", 0), 3);
        }
        const QStringList aside = QDir(m_home->captureFolder()).entryList({"nivo_capture.db.damaged-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(m_home->captureFolder() + "/" + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        QVERIFY(WzDatabaseService::openWarning().contains(aside.first()));

        // The window's own instance later opens the new catalogue quietly; the warning is still there.
        WzDatabaseService window;
        QCOMPARE(window.readIntOption("n", 0), 3);
        QVERIFY(window.property("openWarning").toString().contains(aside.first()));
    }

    // Another program's lock and a broken table are errors, not defaults or an empty listing.
    void busyAndFailedStatementsAreErrors()
    {
        const QString image = m_home->path() + "/a.tif";
        QVERIFY(QFile(image).open(QIODevice::WriteOnly));
        WzDatabaseService db;
        QVERIFY(db.saveImage({{"imageFile", image}, {"exposureMs", 5}}));
        QCOMPARE(db.getImages().size(), 1);
        QVERIFY(db.lastError().isEmpty());
        const QString path = m_home->captureFolder() + "/nivo_capture.db";
        {
            SqlProbe other(path);
            QVERIFY(other.exec("begin exclusive"));
            QSignalSpy changed(&db, &WzDatabaseService::lastErrorChanged);
            QVERIFY(db.getImages().isEmpty());
            QCOMPARE(db.lastError(), WzDatabaseService::tr("图像目录正被其他程序使用，请稍后再试。"));
            QVERIFY(!db.saveIntOption("n", 1));
            QCOMPARE(changed.count(), 1);
            QVERIFY(other.exec("rollback"));
        }
        QCOMPARE(db.getImages().size(), 1);
        QVERIFY(db.lastError().isEmpty());
        {
            SqlProbe other(path);
            QVERIFY(other.exec("drop table images"));
        }
        QVERIFY(db.getImages().isEmpty());
        QVERIFY(db.lastError().contains("images"));
        QVERIFY(db.getImageByFileName(image).isEmpty());
        QVERIFY(!db.lastError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCatalogueConnection)
#include "tst_catalogue_connection.moc"
