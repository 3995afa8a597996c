// Captured images that no catalogue row lists are found under the image folder and added back
// from their EXIF block and name; everything else in the folder is left alone.
#include "TempDataHome.h"
#include "WzDatabaseService.h"
#include "WzOrphanImages.h"
#include "WzTiffWriter.h"

#include "ImageBuffer.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestOrphanImages : public QObject {
    Q_OBJECT

    static bool writeCapture(const QString &path, uint32_t exposureMs, const QDateTime &date)
    {
        ImageBuffer image;
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !image.allocate(8, 6, 16))
            return false;
        image.exposureMs = exposureMs;
        image.captureDate = date;
        return WzTiffWriter::writeTiff(image, path);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void findsAndAddsImagesWithoutRows()
    {
        TempDataHome home;
        QTemporaryDir images;
        const QDir day(images.filePath("2026-03-04"));
        const QDateTime taken(QDate(2026, 3, 4), QTime(5, 6, 7));
        // The sample name "gel 1" comes before the date in the name, and its EXIF holds 1500 ms.
        const QString orphan = day.absoluteFilePath("gel 1_2026-03-04_05.06.07_1sec500ms.tif");
        const QString listed = day.absoluteFilePath("listed_2026-03-04_05.06.08.tif");
        // This file gets a row that is then deleted, yet findOrphans must not report it.
        const QString deleted = day.absoluteFilePath("deleted_2026-03-04_05.06.09.tif");
        QVERIFY(writeCapture(orphan, 1500, taken));
        QVERIFY(writeCapture(listed, 10, taken));
        QVERIFY(writeCapture(deleted, 10, taken));
        // Not captures of their own: the white copy, markers and thumbnails.
        QVERIFY(writeCapture(day.absoluteFilePath("gel 1_2026-03-04_05.06.07_1sec500ms_white.tif"), 1500, taken));
        QVERIFY(writeCapture(day.absoluteFilePath(".nivo_marker/marker_2026-03-04_05-06-07.tif"), 0, taken));
        {
            WzDatabaseService db;
            QVERIFY(db.saveImage({{"imageFile", listed}, {"imageSource", 0}}));
            QVERIFY(db.saveImage({{"imageFile", deleted}, {"imageSource", 0}}));
            QVERIFY(db.deleteImageByFileName(deleted));
        }

        WzOrphanImages orphans;
        // Only the file never catalogued is found; the white copy and the marker are skipped.
        QCOMPARE(orphans.findOrphans(images.path()), QStringList{orphan});
        // Returns the number of rows added: the listed file is skipped, and a second call adds
        // nothing.
        QCOMPARE(orphans.addToCatalogue({orphan, listed}), 1);
        QCOMPARE(orphans.findOrphans(images.path()), QStringList());
        QCOMPARE(orphans.addToCatalogue({orphan}), 0);

        WzDatabaseService db;
        const QVariantMap row = db.getImageByFileName(orphan);
        // The sample name comes from the file name; exposure and date come from EXIF; the marker
        // is the one stored under .nivo_marker with the same time.
        QCOMPARE(row.value("sampleName").toString(), QStringLiteral("gel 1"));
        QCOMPARE(row.value("exposureMs").toInt(), 1500);
        QCOMPARE(row.value("captureDate").toDateTime(), taken);
        QCOMPARE(row.value("imageSource").toInt(), 0);
        QCOMPARE(row.value("imageWhiteFile").toString(), day.absoluteFilePath(".nivo_marker/marker_2026-03-04_05-06-07.tif"));
        // Two rows remain, the listed file and the recovered orphan.
        QCOMPARE(db.getImages().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestOrphanImages)
#include "tst_orphan_images.moc"
