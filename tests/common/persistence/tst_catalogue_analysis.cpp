// The analysis program's catalogue: its own file, true paging, real deletion, the shorter map.
#include "PersistenceTestSupport.h"
#include "WzDatabaseService.h"
#include "WzFileUrl.h"

// initTestCase runs once before the first init, so the service is set to the analysis program
// before any instance exists.
class TestCatalogueAnalysis : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDataHome> m_home;
    std::unique_ptr<WzDatabaseService> m_db;

    // The analysis program keeps its catalogue in its own folder and file.
    QString dbPath() const { return m_home->analysisFolder() + QStringLiteral("/nivo_analysis.db"); }
    // Paths lie directly in the home folder; each exists only once a test creates it with
    // touchFile.
    QString imagePath(int i) const { return m_home->path() + QStringLiteral("/img%1.tif").arg(i); }

private slots:
    void initTestCase()
    {
        QVERIFY(WzDatabaseService::configure(WzDatabaseService::Program::Analysis));
        // The analysis program traces its catalogue calls at debug level; keep the output short.
        QLoggingCategory::setFilterRules(QStringLiteral("nivo.persistence.debug=false"));
    }
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        QVERIFY(m_home->isValid());
        m_db = std::make_unique<WzDatabaseService>();
        QVERIFY(WzDatabaseService::isOpen());
    }
    void cleanup()
    {
        m_db.reset();
        m_home.reset();
    }

    void usesItsOwnFile()
    {
        QVERIFY(QFileInfo::exists(dbPath()));
        // Opening the analysis catalogue never creates the capture folder.
        QVERIFY(!QFileInfo::exists(m_home->captureFolder()));
    }

    void pagingSkipsMissingFiles()
    {
        for (int i = 0; i < 6; ++i) {
            // File 3 is saved but never created, so the listing must leave it out.
            if (i != 3)
                QVERIFY(touchFile(imagePath(i)));
            // Two update dates; within one date the rows keep their insertion order.
            const QString date = i < 3 ? QStringLiteral("2024-02-02 00:00:00") : QStringLiteral("2024-01-01 00:00:00");
            QVERIFY(m_db->saveImage({{"imageFile", imagePath(i)}, {"updateDate", date}}));
        }
        // The analysis listing honours both start and count for every start, 0 included.
        auto files = [this](uint start, uint count) {
            QStringList out;
            for (const QVariant &item : m_db->getImages(start, count))
                out.append(item.toMap().value("imageFile").toString());
            return out;
        };
        // Ordered: 3 4 5 0 1 2; file 3 is missing.
        QCOMPARE(files(0, 100), QStringList({imagePath(4), imagePath(5), imagePath(0), imagePath(1), imagePath(2)}));
        // The first two ordered rows are 3 and 4; 3 is missing, so only 4 is returned.
        QCOMPARE(files(0, 2), QStringList({imagePath(4)}));
        // Positions 2 and 3 hold files 5 and 0.
        QCOMPARE(files(2, 2), QStringList({imagePath(5), imagePath(0)}));
        // Only position 5 remains, and start 6 lies past the six rows.
        QCOMPARE(files(5, 10), QStringList({imagePath(2)}));
        QVERIFY(files(6, 10).isEmpty());
    }

    void deletionRemovesTheRow()
    {
        QVERIFY(touchFile(imagePath(1)));
        QVERIFY(m_db->saveImage({{"imageFile", imagePath(1)}, {"sampleName", "gel"}}));
        // A URL reaches the row of the local path, and deletion removes the row instead of marking
        // it.
        QVERIFY(m_db->deleteImageByFileName(WzFileUrl::fromLocalPath(imagePath(1))));
        QVERIFY(m_db->getImageByFileName(imagePath(1)).isEmpty());
        SqlProbe probe(dbPath());
        QCOMPARE(probe.scalar("select count(*) from images").toInt(), 0);
    }

    void mapStopsAtOpenedLight()
    {
        // Keys of the capture program's longer map have no column here and are ignored.
        QVERIFY(!m_db->saveImage({{"imageFile", imagePath(2)}, {"palette", "Fire"}, {"isDeleted", 1}}));
        QVERIFY(m_db->saveImage({{"imageFile", imagePath(2)}, {"openedLight", "uv_penetrate"}, {"palette", "Fire"}}));
        const QVariantMap row = m_db->getImageByFileName(imagePath(2));
        // The row comes back as 16 keys, ending at openedLight.
        QCOMPARE(row.size(), 16);
        QCOMPARE(row.value("openedLight").toString(), QStringLiteral("uv_penetrate"));
        QVERIFY(!row.contains("palette"));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueAnalysis)
#include "tst_catalogue_analysis.moc"
