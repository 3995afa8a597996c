// Listing a catalogue of 10 000 images whose files exist, beside the same query through the
// SQLite C API alone plus one stat per row.
#include "BenchRatio.h"
#include "WzDatabaseService.h"
#include "WzPersistenceProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
constexpr int kRows = 10000;
// Undeleted rows ordered by update_date then id, which the floor runs through the C API, reading
// every column.
const char *kListing = "select * from images where is_deleted is null or is_deleted <> 1 order by update_date, id";

struct Catalogue {
    QTemporaryDir dir;
    QString dbPath;
    std::unique_ptr<WzDatabaseService> service;

    Catalogue()
    {
        // Set before the service is built, so data paths derived from the environment point into
        // the temporary directory.
        qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
        service = std::make_unique<WzDatabaseService>(); // creates the file with the current schema
        dbPath = WzPersistenceProfile::current().databasePath();
        const QString images = dir.path() + QStringLiteral("/images/2024-06-01");
        QDir().mkpath(images);
        {
            // A connection under its own name, so it does not replace the service's; the block
            // ends its handles before removeDatabase below, which Qt expects.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
            db.setDatabaseName(dbPath);
            if (!db.open())
                std::abort();
            // All 10 000 inserts go in one transaction rather than one each.
            db.transaction();
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral(
                "insert into images (image_file, image_thumb_file, image_white_file, image_source, create_date, "
                "update_date, capture_date, exposure_ms, sample_name, gray_low, gray_high, gray_max, gray_min, "
                "group_id, image_invert, opened_light, gray_low_marker, gray_high_marker, color_channel, palette, "
                "is_deleted) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            for (int i = 0; i < kRows; ++i) {
                const QString file = images + QStringLiteral("/blot_%1_5000ms.tif").arg(i, 5, 10, QLatin1Char('0'));
                // An empty file for each row, so the floor's stat succeeds on every image_file.
                QFile(file).open(QIODevice::WriteOnly);
                // Ten rows share each second: i = 1234 gives 10:02:03.
                const QString date = QStringLiteral("2024-06-01T10:%1:%2").arg(i / 600 % 60, 2, 10, QLatin1Char('0'))
                                         .arg(i / 10 % 60, 2, 10, QLatin1Char('0'));
                // 21 values for the 21 placeholders, in column order; is_deleted is 0, so every
                // row passes the listing's filter.
                const QVariantList values{file, images + QStringLiteral("/.nivo_thumb/%1.jpg").arg(i), QString(), 0,
                                          date, date, date, 5000, QStringLiteral("sample %1").arg(i), 100, 60000,
                                          65535, 30, i / 4, 1, QStringLiteral("white_down"), 200, 3000, 0,
                                          QStringLiteral("Gray"), 0};
                for (const QVariant &v : values)
                    insert.addBindValue(v);
                if (!insert.exec())
                    std::abort();
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    }
};

Catalogue &catalogue()
{
    static Catalogue c;
    return c;
}

void BM_CatalogueListing(benchmark::State &state)
{
    Catalogue &c = catalogue();
    for (auto _ : state) {
        // Anything but all 10 000 rows marks the run as failed.
        const QVariantList list = c.service->getImages();
        if (list.size() != kRows)
            state.SkipWithError("listing incomplete");
        benchmark::DoNotOptimize(list.constFirst());
    }
}

void BM_SqliteListingFloor(benchmark::State &state)
{
    Catalogue &c = catalogue();
    sqlite3 *db = nullptr;
    // Opened read-only once, outside the timed loop.
    if (sqlite3_open_v2(c.dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        std::abort();
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        // Prepared inside the loop, so statement preparation is timed too.
        sqlite3_prepare_v2(db, kListing, -1, &stmt, nullptr);
        const int columns = sqlite3_column_count(stmt);
        int fileColumn = 0;
        // select * fixes no column order in the query text, so the path column is found by name.
        for (int i = 0; i < columns; ++i)
            if (std::string(sqlite3_column_name(stmt, i)) == "image_file")
                fileColumn = i;
        long rows = 0, sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                // Integer columns are read as ints and the rest by byte length, so every value of
                // every row is fetched.
                if (sqlite3_column_type(stmt, i) == SQLITE_INTEGER)
                    sum += sqlite3_column_int(stmt, i);
                else
                    sum += sqlite3_column_bytes(stmt, i);
            }
            struct stat st;
            // One stat per row on its image file; only files that exist count toward rows.
            if (stat(reinterpret_cast<const char *>(sqlite3_column_text(stmt, fileColumn)), &st) == 0)
                ++rows;
        }
        sqlite3_finalize(stmt);
        if (rows != kRows)
            state.SkipWithError("floor incomplete");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
}
} // namespace

BENCHMARK(BM_SqliteListingFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueListing)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the SQL driver is a plugin
    // The listing may take up to 3 times the C API floor.
    return runWithRatios(argc, argv, {{"BM_CatalogueListing", "BM_SqliteListingFloor", 3.0}});
}
