/*
 * Upgrades a catalogue through a numbered list of step functions. The stored SQLite user_version
 * is the index of the next step in kSteps. upgrade() reads that version, runs each pending step in
 * its own transaction, and raises the version after every step that succeeds. Steps check before
 * they change anything: tables and the index use "if not exists", columns are added only when
 * missing, and a URL row is kept when its path already has a row.
 */
#include "WzCatalogueSchema.h"

#include "WzCatalogueColumns.h"
#include "WzFileUrl.h"
#include "WzLogPersistence.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVector>

namespace WzCatalogueSchema {
namespace {

using Program = WzPersistenceProfile::Program;

// Creates the first version's tables. Later columns come from addColumns, and the program does not
// change this step.
bool createTables(QSqlDatabase &db, Program)
{
    QSqlQuery images(db);
    if (!images.exec(QStringLiteral(
            "create table if not exists images(id integer primary key autoincrement, image_file text,"
            "image_thumb_file text,image_white_file text,image_source int,create_date datetime,"
            "update_date datetime,capture_date datetime,exposure_ms int,sample_name text,gray_low int,"
            "gray_high int,gray_max int,gray_min int,group_id int)"))) {
        qCWarning(wzLogPersistence).noquote() << "Catalogue: cannot create table images:" << images.lastError().text();
        return false;
    }
    QSqlQuery options(db);
    if (!options.exec(QStringLiteral(
            "create table if not exists options(id integer primary key autoincrement, option_name "
            "varchar(512), option_int int, option_datetime datetime, option_text text, option_real real)"))) {
        qCWarning(wzLogPersistence).noquote() << "Catalogue: cannot create table options:" << options.lastError().text();
        return false;
    }
    return true;
}

// Adds the columns of `columns` that `table` lacks, in the map's (name) order. Table and column
// names come from our own constants only.
bool addFields(QSqlDatabase &db, const QString &table, const QMap<QString, QString> &columns)
{
    // "limit 0" returns no rows but still yields the table's column record, which is checked
    // against the wanted names.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("select * from ") + table + QStringLiteral(" limit 0"))) {
        qCWarning(wzLogPersistence).noquote() << "addFields error:" << probe.lastError().text();
        return false;
    }
    const QSqlRecord record = probe.record();
    bool allAdded = true;
    // For example, a table that already has image_invert but lacks binning gets only binning
    // added. A failed ALTER is logged and the loop goes on, so the others are still tried, but the
    // result is false.
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        if (record.contains(it.key()))
            continue;
        QSqlQuery alter(db);
        if (!alter.exec(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + it.key()
                        + QLatin1Char(' ') + it.value())) {
            qCWarning(wzLogPersistence).noquote() << "addFields error:" << alter.lastError().text();
            allAdded = false;
        }
    }
    return allAdded;
}

// Used as step 2 and again as step 5; the second run adds only what is still missing, such as
// capture_note.
bool addColumns(QSqlDatabase &db, Program program)
{
    return addFields(db, QStringLiteral("images"), WzCatalogueColumns::addedColumns(program));
}

bool indexImageFile(QSqlDatabase &db, Program)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("create index if not exists images_image_file on images(image_file)"))) {
        qCWarning(wzLogPersistence).noquote() << "Catalogue: cannot index image_file:" << query.lastError().text();
        return false;
    }
    return true;
}

// Older versions stored the file name of a save as given, sometimes a file URL, while lookups and
// deletions used the local path: such rows could not be found or listed. A URL whose path already
// has its own row is left alone rather than duplicated.
bool localiseFileUrls(QSqlDatabase &db, Program)
{
    // All matching rows are gathered and the cursor is finished before any update, so no select is
    // still open while rows change.
    QSqlQuery select(db);
    select.setForwardOnly(true);
    if (!select.exec(QStringLiteral("select id, image_file from images where image_file like 'file:%'"))) {
        qCWarning(wzLogPersistence).noquote() << "Catalogue: cannot read file names:" << select.lastError().text();
        return false;
    }
    QVector<QPair<qlonglong, QString>> rows;
    while (select.next())
        rows.append({select.value(0).toLongLong(), select.value(1).toString()});
    select.finish();

    for (const auto &row : rows) {
        // Rows whose text converts to an empty path or stays unchanged are left as they are.
        const QString path = WzFileUrl::toLocalPathOrSelf(row.second);
        if (path.isEmpty() || path == row.second)
            continue;
        QSqlQuery exists(db);
        exists.prepare(QStringLiteral("select 1 from images where image_file = ? limit 1"));
        exists.addBindValue(path);
        // A failed lookup ends the step with false and no warning of its own.
        if (!exists.exec())
            return false;
        if (exists.next())
            continue;
        QSqlQuery update(db);
        update.prepare(QStringLiteral("update images set image_file = ? where id = ?"));
        update.addBindValue(path);
        update.addBindValue(row.first);
        if (!update.exec()) {
            qCWarning(wzLogPersistence).noquote() << "Catalogue: cannot convert a file URL:" << update.lastError().text();
            return false;
        }
    }
    return true;
}

using Step = bool (*)(QSqlDatabase &, Program);
// Step 5 adds the columns that came after step 2 (capture_note) to catalogues already past it.
const Step kSteps[] = {createTables, addColumns, indexImageFile, localiseFileUrls, addColumns};
// The step count is the current version, so appending a step to kSteps raises it by one.
const int kStepCount = int(sizeof(kSteps) / sizeof(kSteps[0]));

} // namespace

int currentVersion() { return kStepCount; }

// A fresh SQLite file reports user_version 0. The error text is written only when a pointer is
// given.
int storedVersion(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        if (error)
            *error = query.lastError().text();
        return -1;
    }
    return query.value(0).toInt();
}

bool upgrade(QSqlDatabase &db, Program program, QString *error)
{
    int version = storedVersion(db, error);
    if (version < 0)
        return false;
    // A newer schema is left untouched and counts as success, so the connection stays open.
    if (version > currentVersion()) {
        qCInfo(wzLogPersistence).noquote() << "Catalogue schema" << version << "is newer than this program's" << currentVersion();
        return true;
    }
    // The stored version is the index of the first step to run: version 0 runs all five steps, and
    // version 3 runs localiseFileUrls and the second addColumns.
    for (; version < currentVersion(); ++version) {
        const int next = version + 1;
        // If no transaction could be started, the step runs without one, and the commit and
        // rollback below are skipped.
        const bool inTransaction = db.transaction();
        const bool ok = kSteps[version](db, program);
        if (ok) {
            // The version is our own constant, never outside input.
            QSqlQuery setVersion(db);
            if (!setVersion.exec(QStringLiteral("PRAGMA user_version = %1").arg(next))) {
                qCWarning(wzLogPersistence).noquote() << "Catalogue: cannot store schema version:" << setVersion.lastError().text();
                if (inTransaction)
                    db.rollback();
                break;
            }
        }
        // A failed step keeps what it did (every step is safe to repeat) but not the new version.
        if (inTransaction && !db.commit()) {
            qCWarning(wzLogPersistence).noquote() << "Catalogue: cannot commit schema step" << next << ":" << db.lastError().text();
            db.rollback();
            break;
        }
        // Stopping at the first failed step means a later step never runs on a schema that lacks
        // an earlier one.
        if (!ok) {
            qCWarning(wzLogPersistence).noquote() << "Catalogue: schema step" << next << "failed; it is tried again at the next start";
            break;
        }
    }
    // Reached after a complete upgrade as well as after a stopped one; the caller keeps the
    // connection open in both cases.
    return true;
}

} // namespace WzCatalogueSchema
