// The capture program's image catalogue: saves, lookups, marking as deleted, the listing.
#include "PersistenceTestSupport.h"
#include "WzDatabaseService.h"
#include "WzFileUrl.h"

#include <QDateTime>

// Each test gets a fresh temporary home and a new service, and init checks that the shared
// connection opened. rowCount then sees only rows made by that test.
class TestCatalogue : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDataHome> m_home;
    std::unique_ptr<WzDatabaseService> m_db;

    // The capture program's SQLite file. SqlProbe opens it on a separate connection to inspect or
    // alter raw rows.
    QString dbPath() const { return m_home->captureFolder() + QStringLiteral("/nivo_capture.db"); }
    // Image files live under the home's images folder; tests create them with touchFile because
    // the listing leaves out files that do not exist.
    QString imagePath(const QString &name) const { return m_home->path() + QStringLiteral("/images/") + name; }
    // Counts every row in the table, including rows marked deleted, which getImages hides.
    int rowCount()
    {
        SqlProbe probe(dbPath());
        return probe.scalar(QStringLiteral("select count(*) from images")).toInt();
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        QVERIFY(m_home->isValid());
        m_db = std::make_unique<WzDatabaseService>();
        // isOpen is static: it reports the connection shared by all instances, not this instance.
        QVERIFY(WzDatabaseService::isOpen());
    }
    void cleanup()
    {
        m_db.reset();
        m_home.reset();
    }

    void saveImage_outcomes_data()
    {
        // When "before" is not empty it is saved first, so the tested save becomes a save of an
        // existing file name.
        QTest::addColumn<QVariantMap>("before");   // saved first, when not empty
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QVariantMap>("stored");   // fields of the row read back afterwards

        const QString file = QStringLiteral("/data/gel 1.tif");
        // Without a non-empty imageFile, the save returns false and writes nothing.
        QTest::newRow("empty map") << QVariantMap() << QVariantMap() << false << 0 << QVariantMap();
        QTest::newRow("no file name") << QVariantMap() << QVariantMap{{"sampleName", "A"}} << false << 0
                                      << QVariantMap();
        QTest::newRow("empty file name") << QVariantMap() << QVariantMap{{"imageFile", ""}, {"sampleName", "A"}}
                                         << false << 0 << QVariantMap();
        // A file name alone returns false but still leaves one row, whose exposureMs reads as 0.
        QTest::newRow("only a file name inserts a row")
            << QVariantMap() << QVariantMap{{"imageFile", file}} << false << 1
            << QVariantMap{{"imageFile", file}, {"exposureMs", 0}};
        // A key that looks like SQL is simply not a known key, so it writes nothing and sampleName
        // stays an empty string.
        QTest::newRow("unknown keys are ignored")
            << QVariantMap() << QVariantMap{{"imageFile", file}, {"image_file = 'x', sample_name", "y"}} << false
            << 1 << QVariantMap{{"imageFile", file}, {"sampleName", QString()}};
        // The second save names only exposureMs; sampleName "blot" from the first save must
        // survive.
        QTest::newRow("update keeps other fields")
            << QVariantMap{{"imageFile", file}, {"sampleName", "blot"}}
            << QVariantMap{{"imageFile", file}, {"exposureMs", 1500}} << true << 1
            << QVariantMap{{"sampleName", "blot"}, {"exposureMs", 1500}};
        // Quotes and a statement-like text are stored word for word, and the table still exists
        // afterwards.
        QTest::newRow("quotes in values are data")
            << QVariantMap() << QVariantMap{{"imageFile", "/data/it's.tif"}, {"sampleName", "O'Brien'); drop table images;--"}}
            << true << 1 << QVariantMap{{"imageFile", "/data/it's.tif"}, {"sampleName", "O'Brien'); drop table images;--"}};
        QTest::newRow("palette and isDeleted together")
            << QVariantMap() << QVariantMap{{"imageFile", file}, {"palette", "Fire"}, {"isDeleted", 1}} << true << 1
            << QVariantMap{{"palette", "Fire"}, {"isDeleted", 1}};
    }
    void saveImage_outcomes()
    {
        QFETCH(QVariantMap, before);
        QFETCH(QVariantMap, info);
        QFETCH(bool, result);
        QFETCH(int, rows);
        QFETCH(QVariantMap, stored);
        // The earlier save must succeed, or the later outcome would not be an update.
        if (!before.isEmpty())
            QVERIFY(m_db->saveImage(before));
        QCOMPARE(m_db->saveImage(info), result);
        QCOMPARE(rowCount(), rows);
        if (stored.isEmpty())
            return;
        // The row is looked up by the same file name the save used.
        const QVariantMap row = m_db->getImageByFileName(info.value("imageFile").toString());
        QVERIFY(!row.isEmpty());
        // createDate is filled even when info gave none, as in every row here.
        QVERIFY2(!row.value("createDate").toString().isEmpty(), "a new row gets its creation date");
        // Only the fields the row lists are compared; the other columns may hold anything.
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            QCOMPARE(row.value(it.key()), it.value());
    }

    void saveImage_everyKeyReadsBack()
    {
        // All 22 keys with values different from any defaults. An explicit createDate is kept as
        // given, and sampleName holds non-ASCII text.
        const QVariantMap info{
            {"imageFile", "/data/a.tif"}, {"imageThumbFile", "/data/.nivo_thumb/a.jpg"},
            {"imageWhiteFile", "/data/a_white.tif"}, {"imageSource", 1}, {"createDate", "2024-01-02 03:04:05"},
            {"updateDate", "2024-01-03 03:04:05"}, {"captureDate", "2024-01-02 03:00:00"}, {"exposureMs", 5000},
            {"sampleName", "样品 1"}, {"grayLow", 100}, {"grayHigh", 60000}, {"grayMax", 65535}, {"grayMin", 30},
            {"groupId", 7}, {"imageInvert", 1}, {"openedLight", "white_down"}, {"grayLowMarker", 200},
            {"grayHighMarker", 3000}, {"colorChannel", 2}, {"palette", "Gray"}, {"isDeleted", 0},
            {"captureNote", "doorOpened"},
        };
        // The whole map reads back equal, so every key maps to its own column both ways.
        QVERIFY(m_db->saveImage(info));
        QCOMPARE(m_db->getImageByFileName("/data/a.tif"), info);
    }

    void saveImage_failedExecutionReportsFalseAndLeavesNoRow()
    {
        {
            // The probe stays in its own scope so its connection closes before the service uses
            // the file.
            SqlProbe probe(dbPath());
            QVERIFY(probe.exec("create trigger refuse before update on images begin select raise(abort, 'refused'); end"));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveImage, update error.*refused"));
        // With updates refused, the save reports false, logs an update error carrying the
        // trigger's text, and the table stays empty.
        QVERIFY(!m_db->saveImage({{"imageFile", "/data/b.tif"}, {"exposureMs", 10}}));
        QCOMPARE(rowCount(), 0);
        {
            SqlProbe probe(dbPath());
            QVERIFY(probe.exec("drop trigger refuse"));
            // Inserts are now refused instead; the save again reports false, logs an insert error
            // and leaves no row.
            QVERIFY(probe.exec("create trigger refuse before insert on images begin select raise(abort, 'refused'); end"));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveImage, insert into error"));
        QVERIFY(!m_db->saveImage({{"imageFile", "/data/b.tif"}, {"exposureMs", 10}}));
        QCOMPARE(rowCount(), 0);
    }

    // Saves, lookups and deletions accept file URLs and all reach the row of the local path.
    void fileUrlsReachTheLocalPathRow()
    {
        // Spaces, '#' and non-ASCII characters all need escaping in a file URL, so the path and
        // the URL differ as texts.
        const QString path = imagePath(QStringLiteral("凝胶 #1 a b.tif"));
        QVERIFY(touchFile(path));
        const QString url = WzFileUrl::fromLocalPath(path);
        QVERIFY(url.startsWith("file:"));

        // A save by URL and a save by plain path land in one row, and the row stores the local
        // path.
        QVERIFY(m_db->saveImage({{"imageFile", url}, {"sampleName", "first"}}));
        QVERIFY(m_db->saveImage({{"imageFile", path}, {"exposureMs", 20}}));
        QCOMPARE(rowCount(), 1);
        {
            SqlProbe probe(dbPath());
            QCOMPARE(probe.scalar("select image_file from images").toString(), path);
        }
        QCOMPARE(m_db->getImageByFileName(url).value("sampleName").toString(), QStringLiteral("first"));
        QCOMPARE(m_db->getImages().size(), 1);

        // Deletion by URL only marks the row: isDeleted becomes 1, exposureMs stays 20, and
        // getImages hides it.
        QVERIFY(m_db->deleteImageByFileName(url));
        const QVariantMap deleted = m_db->getImageByFileName(path);
        QCOMPARE(deleted.value("isDeleted").toInt(), 1);
        QCOMPARE(deleted.value("exposureMs").toInt(), 20);
        QVERIFY(m_db->getImages().isEmpty());

        // Saving it again as not deleted brings it back.
        QVERIFY(m_db->saveImage({{"imageFile", path}, {"isDeleted", 0}}));
        QCOMPARE(m_db->getImages().size(), 1);
        // An unknown file name gives an empty map.
        QVERIFY(m_db->getImageByFileName(imagePath("none.tif")).isEmpty());
    }

    // A file saved again where a deleted one was is a new record and lists again with its new values;
    // a display-setting update of the deleted row keeps it hidden.
    void resavingADeletedPathListsItAgain()
    {
        const QString path = imagePath(QStringLiteral("again.tif"));
        QVERIFY(touchFile(path));
        QVERIFY(m_db->saveImage({{"imageFile", path}, {"imageSource", 0}, {"exposureMs", 10}}));
        QVERIFY(m_db->deleteImageByFileName(path));
        // An update naming only grayLow on the deleted row keeps it out of the listing.
        QVERIFY(m_db->saveImage({{"imageFile", path}, {"grayLow", 5}}));
        QVERIFY(m_db->getImages().isEmpty());

        // This save lists the file again with exposureMs 20, while grayLow 5 from the hidden
        // update is kept and the table still has one row.
        QVERIFY(m_db->saveImage({{"imageFile", path}, {"imageSource", 0}, {"exposureMs", 20}}));
        const QVariantList list = m_db->getImages();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().toMap().value("exposureMs").toInt(), 20);
        QCOMPARE(list.first().toMap().value("grayLow").toInt(), 5);
        QCOMPARE(rowCount(), 1);
    }

    void listing_skipsDeletedAndMissingFiles()
    {
        // "gone" is saved but never created on disk, and "removed" exists but is marked deleted,
        // so only "kept" may list.
        const QString kept = imagePath("kept.tif");
        const QString gone = imagePath("gone.tif");
        const QString removed = imagePath("removed.tif");
        QVERIFY(touchFile(kept));
        QVERIFY(touchFile(removed));
        for (const QString &file : {kept, gone, removed})
            QVERIFY(m_db->saveImage({{"imageFile", file}, {"updateDate", "2024-05-01 10:00:00"}}));
        QVERIFY(m_db->deleteImageByFileName(removed));
        // The result is the same with start 0 and with a non-zero start.
        for (uint start : {0u, 1u}) {
            const QVariantList list = m_db->getImages(start);
            QCOMPARE(list.size(), 1);
            QCOMPARE(list.first().toMap().value("imageFile").toString(), kept);
        }
    }

    // Rows with equal update dates (or none) keep their insertion order, and a non-zero start gives
    // exactly the last 100 of the ordered listing.
    void listing_orderAndLastHundred()
    {
        QStringList expected;
        {
            // The 150 rows are inserted through the probe in one transaction, bypassing the
            // service, so that some rows can have a null update date.
            SqlProbe probe(dbPath());
            QVERIFY(probe.db().transaction());
            for (int i = 0; i < 150; ++i) {
                const QString file = imagePath(QStringLiteral("img%1.tif").arg(i, 3, 10, QLatin1Char('0')));
                QVERIFY(touchFile(file));
                // Rows 0..39 have no update date; the rest share two dates, later rows first in time.
                QVariant date;
                // Rows 40 to 99 get the later date and rows 100 to 149 the earlier one, so date
                // order differs from insertion order.
                if (i >= 40)
                    date = i < 100 ? QStringLiteral("2024-06-02 08:00:00") : QStringLiteral("2024-06-01 08:00:00");
                QVERIFY(probe.exec("insert into images (image_file, update_date) values (?, ?)", {file, date}));
            }
            QVERIFY(probe.db().commit());
        }
        auto name = [this](int i) { return imagePath(QStringLiteral("img%1.tif").arg(i, 3, 10, QLatin1Char('0'))); };
        // Expected order: the 40 rows without a date first, then 100 to 149 with the earlier date,
        // then 40 to 99, each block in insertion order.
        for (int i = 0; i < 40; ++i)
            expected.append(name(i));
        for (int i = 100; i < 150; ++i)
            expected.append(name(i));
        for (int i = 40; i < 100; ++i)
            expected.append(name(i));

        auto files = [](const QVariantList &list) {
            QStringList out;
            for (const QVariant &item : list)
                out.append(item.toMap().value("imageFile").toString());
            return out;
        };
        QCOMPARE(files(m_db->getImages()), expected);
        // start 1 gives the last 100 of the 150, from position 50 on.
        QCOMPARE(files(m_db->getImages(1)), expected.mid(50));
        // The count 5 makes no difference once start is non-zero: still the last 100.
        QCOMPARE(files(m_db->getImages(1, 5)), expected.mid(50));
        // Every listed map has every key of the capture program's image info.
        QCOMPARE(m_db->getImages(1).first().toMap().size(), 22); // the image info keys and captureNote
    }
};

// The tests run with a non-GUI application object.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
