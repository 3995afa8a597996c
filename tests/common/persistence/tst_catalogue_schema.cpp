// The catalogue schema: a new file gets the current schema; a file of an older program version is
// upgraded in place, gaining only the columns it lacks and keeping its rows.
#include "PersistenceTestSupport.h"
#include "WzCatalogueSchema.h"
#include "WzDatabaseService.h"
#include "WzFileUrl.h"

namespace {
// Every images table starts with these columns in this order; both new files and upgraded ones are
// compared against this list followed by their own extra columns.
const QStringList kBaseColumns{"id", "image_file", "image_thumb_file", "image_white_file", "image_source",
                               "create_date", "update_date", "capture_date", "exposure_ms", "sample_name",
                               "gray_low", "gray_high", "gray_max", "gray_min", "group_id"};
// An older program's table: the base columns plus image_invert, opened_light and palette, with no
// options table and no user_version. The upgrade must keep these three where they stand.
const char *kOldImagesTable =
    "create table images(id integer primary key autoincrement, image_file text,image_thumb_file text,"
    "image_white_file text,image_source int,create_date datetime,update_date datetime,capture_date datetime,"
    "exposure_ms int,sample_name text,gray_low int,gray_high int,gray_max int,gray_min int,group_id int,"
    "image_invert int, opened_light text, palette text)";
} // namespace

class TestCatalogueSchema : public QObject {
    Q_OBJECT

private:
    // A fresh temporary data home for each test function; init makes it and cleanup drops it, so
    // no file survives from one test into the next.
    std::unique_ptr<TempDataHome> m_home;

private slots:
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        QVERIFY(m_home->isValid());
    }
    void cleanup()
    {
        // Every WzDatabaseService must already be destroyed. The configuration is then put back to
        // Capture, so a test that switched to Analysis does not change where the next test's files
        // go.
        QCOMPARE(WzDatabaseService::liveCount(), 0);
        WzDatabaseService::configure(WzDatabaseService::Program::Capture);
        // The home is dropped last, after the configuration no longer points into it.
        m_home.reset();
    }

    void newFileGetsTheCurrentSchema_data()
    {
        QTest::addColumn<bool>("analysis");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("added");
        // The capture program adds eleven columns to the base ones, listed in name order as the
        // comparison expects.
        QTest::newRow("capture") << false << "Nivo Capture/nivo_capture.db"
                                 << QStringList{"binning", "camera_temperature", "capture_note", "color_channel", "gray_high_marker",
                                                "gray_low_marker", "image_invert", "is_deleted", "machine_sn",
                                                "opened_light", "palette"};
        // The analysis program adds only five columns. It has no capture_note, color_channel,
        // markers, is_deleted or palette column.
        QTest::newRow("analysis") << true << "Nivo Analysis/nivo_analysis.db"
                                  << QStringList{"binning", "camera_temperature", "image_invert", "machine_sn",
                                                 "opened_light"};
    }
    void newFileGetsTheCurrentSchema()
    {
        QFETCH(bool, analysis);
        QFETCH(QString, path);
        QFETCH(QStringList, added);
        // Configure must come before any service is built, because the program chosen decides the
        // file's folder and name; Capture is already set by cleanup.
        if (analysis)
            QVERIFY(WzDatabaseService::configure(WzDatabaseService::Program::Analysis));
        { WzDatabaseService db; }
        SqlProbe probe(m_home->path() + "/Nivo Imaging/" + path);
        // The list comparison depends on order: a right set of columns in a different order fails.
        QCOMPARE(probe.columns("images"), kBaseColumns + added);
        const QStringList optionColumns{"id", "option_name", "option_int", "option_datetime", "option_text",
                                        "option_real"};
        QCOMPARE(probe.columns("options"), optionColumns);
        // The schema version is kept in SQLite's user_version, so a new file must carry the
        // current number.
        QCOMPARE(probe.scalar("PRAGMA user_version").toInt(), WzCatalogueSchema::currentVersion());
        // The count checks that the index on image_file exists and appears exactly once.
        QCOMPARE(probe.scalar("select count(*) from sqlite_master where type = 'index' and name = 'images_image_file'")
                     .toInt(),
                 1);
    }

    void oldFileIsUpgradedInPlace()
    {
        const QString dbPath = m_home->captureFolder() + "/nivo_capture.db";
        // The path has a space in its name, and it is saved both as a plain path and in file-URL
        // form.
        const QString path = m_home->path() + "/a b.tif";
        // This file exists only under its file URL, with no plain-path row.
        const QString urlOnly = m_home->path() + "/c.tif";
        {
            // An older program's catalogue: some later columns present, no options table, no version,
            // one row saved under a file URL and one URL whose path also has its own row.
            SqlProbe probe(dbPath);
            QVERIFY(probe.isOpen());
            QVERIFY(probe.exec(kOldImagesTable));
            QVERIFY(probe.exec("insert into images (image_file, sample_name, exposure_ms, palette) values (?,?,?,?)",
                               {path, "first", 100, "Fire"}));
            // A second row for the same file as the first, saved under its URL. After the upgrade
            // both rows must still be there.
            QVERIFY(probe.exec("insert into images (image_file, sample_name) values (?,?)",
                               {WzFileUrl::fromLocalPath(path), "duplicate"}));
            QVERIFY(probe.exec("insert into images (image_file, sample_name) values (?,?)",
                               {WzFileUrl::fromLocalPath(urlOnly), "from url"}));
        }
        {
            WzDatabaseService db;
            // A lookup by plain path gives the plain-path row with palette "Fire", not its URL
            // duplicate.
            QCOMPARE(db.getImageByFileName(path).value("palette").toString(), QStringLiteral("Fire"));
            // A path saved only as a URL is still found by its plain path. The record field is
            // named sampleName, while the column is sample_name.
            QCOMPARE(db.getImageByFileName(urlOnly).value("sampleName").toString(), QStringLiteral("from url"));
            // Succeeds only if the upgrade created the options table that the old file lacked.
            QVERIFY(db.saveIntOption("kept", 1));
        }
        SqlProbe probe(dbPath);
        // The missing columns are appended in name order after the ones the file had.
        const QStringList expected = kBaseColumns
            + QStringList{"image_invert", "opened_light", "palette", "binning", "camera_temperature", "capture_note", "color_channel",
                          "gray_high_marker", "gray_low_marker", "is_deleted", "machine_sn"};
        // The three later columns the old file already had keep their places. The eight it lacked
        // follow them, in name order.
        QCOMPARE(probe.columns("images"), expected);
        // All three rows remain, the duplicate included, so the upgrade deletes nothing.
        QCOMPARE(probe.scalar("select count(*) from images").toInt(), 3);
        QCOMPARE(probe.scalar("select exposure_ms from images where sample_name = 'first'").toInt(), 100);
        // The duplicate keeps its URL text; the upgrade does not rewrite stored file names.
        QCOMPARE(probe.scalar("select image_file from images where sample_name = 'duplicate'").toString(),
                 WzFileUrl::fromLocalPath(path));
        QCOMPARE(probe.scalar("PRAGMA user_version").toInt(), WzCatalogueSchema::currentVersion());
        // An option saved after the upgrade is really written to the upgraded file.
        QCOMPARE(probe.scalar("select option_int from options where option_name = 'kept'").toInt(), 1);
    }

    // A file written by a later program version is used as it is.
    void newerFileIsLeftAlone()
    {
        const QString dbPath = m_home->captureFolder() + "/nivo_capture.db";
        {
            WzDatabaseService db;
            QVERIFY(db.saveStrOption("a", "b"));
        }
        {
            SqlProbe probe(dbPath);
            // The file is marked five versions ahead of what this program knows.
            QVERIFY(probe.exec(QStringLiteral("PRAGMA user_version = %1").arg(WzCatalogueSchema::currentVersion() + 5)));
        }
        // Opening the newer file is expected to log this info message.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("is newer than this program's"));
        {
            WzDatabaseService db;
            // The newer file is still read; the option saved before it was marked is returned.
            QCOMPARE(db.readStrOption("a", ""), QStringLiteral("b"));
        }
        SqlProbe probe(dbPath);
        // The version number is left as it was and not lowered to the program's own.
        QCOMPARE(probe.scalar("PRAGMA user_version").toInt(), WzCatalogueSchema::currentVersion() + 5);
    }
};

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestCatalogueSchema)
#include "tst_catalogue_schema.moc"
