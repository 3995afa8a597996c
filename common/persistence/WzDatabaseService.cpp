/*
 * Implements WzDatabaseService on a single SQLite default connection that every instance shares.
 * An instance opens it when it is the first one or when the connection is not open, and the last
 * instance to be destroyed closes it; g_liveCount counts the instances. Opening checks the file,
 * sets a damaged one aside to start empty, and then runs the schema upgrade. Catalogue methods
 * keep one images row per local file path, and option methods keep named values in the options
 * table. Every statement's outcome goes through track() or trackClosed(), which keep lastError.
 * The advanced capture settings calls pass the profile's path to WzAdminSettings.
 */
#include "WzDatabaseService.h"

#include "WzAdminSettings.h"
#include "WzCatalogueColumns.h"
#include "WzCatalogueSchema.h"
#include "WzFileUrl.h"
#include "WzIniText.h"
#include "WzLogPersistence.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVector>

namespace {

// Raised by each constructor and lowered by each destructor. configure() refuses while it is above
// zero, and reaching zero closes the connection.
int g_liveCount = 0; // GUI thread only
// Set only when a damaged catalogue was set aside and replaced; nothing here clears it.
QString g_openWarning; // GUI thread only; kept for the rest of the process

// SQLite result codes that QSqlError::nativeErrorCode() reports.
const QString kBusyCode = QStringLiteral("5");
// 6 is SQLite's SQLITE_LOCKED; together with the busy code it gives the "in use by another
// program" message.
const QString kLockedCode = QStringLiteral("6");
// 11 is SQLITE_CORRUPT, the only failure that damageOf treats as damage.
const QString kCorruptCode = QStringLiteral("11");

// Runs a prepared statement. A failed prepare (for example while another program holds a lock)
// keeps its error on the query: exec() would clear it and fail without a reason.
bool execPrepared(QSqlQuery &query, bool prepared) { return prepared && query.exec(); }

// Problems found by SQLite's quick check; empty when the file is sound or could not be checked
// (busy, not a database: the open goes on and reports those as before).
QString damageOf(QSqlDatabase &db)
{
    // A sound file returns the single row "ok"; otherwise each row describes one problem.
    QSqlQuery check(db);
    check.setForwardOnly(true);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")))
        return check.lastError().nativeErrorCode() == kCorruptCode ? check.lastError().text().simplified() : QString();
    QStringList problems;
    while (check.next()) {
        const QString line = check.value(0).toString();
        if (line != QLatin1String("ok"))
            problems.append(line.simplified());
    }
    // An error while stepping through the rows still counts as damage when it carries the corrupt
    // code.
    if (check.lastError().isValid() && check.lastError().nativeErrorCode() == kCorruptCode)
        problems.append(check.lastError().text().simplified());
    return problems.join(QStringLiteral("; "));
}

// Renames the catalogue (and its journal files) to a free "<name>.damaged-<time>" name.
QString setAside(const QString &path)
{
    // A second set-aside within the same second gets the suffix "-2", then "-3", until the name is
    // free.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = path + QLatin1String(WzDatabaseService::kDamagedSuffix) + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QLatin1String(WzDatabaseService::kDamagedSuffix) + stamp + QStringLiteral("-%1").arg(n);
    // An empty result tells openDatabase that the file could not be moved, so it must not start a
    // new catalogue at that path.
    if (!QFile::rename(path, target))
        return QString();
    // The journal files move with the file, so the empty catalogue opened next at the old path
    // does not start beside them. A failed move is only logged.
    for (const char *journal : {"-wal", "-shm", "-journal"}) {
        const QString side = path + QLatin1String(journal);
        if (QFileInfo::exists(side) && !QFile::rename(side, target + QLatin1String(journal)))
            qCWarning(wzLogPersistence).noquote() << "Cannot keep" << side << "beside the damaged catalogue";
    }
    return target;
}

bool isAnalysis() { return WzPersistenceProfile::current().program == WzPersistenceProfile::Program::Analysis; }

// The default connection name, so every instance reaches the same connection.
QString connectionName() { return QString::fromLatin1(QSqlDatabase::defaultConnection); }

// The shared connection when it is open; an invalid handle otherwise (callers then give defaults
// without running statements that could only fail).
QSqlDatabase openConnection()
{
    // The false argument looks the connection up without opening it.
    QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    return db.isOpen() ? db : QSqlDatabase();
}

// Column positions of one result, looked up once per query rather than once per row.
class RowReader {
public:
    // Each wanted column is looked up by name in the result; a column the table lacks gets index
    // -1.
    explicit RowReader(const QSqlRecord &record)
        : m_count(WzCatalogueColumns::mapColumnCount(WzPersistenceProfile::current().program))
    {
        m_index.reserve(m_count);
        m_keys.reserve(m_count);
        for (int i = 0; i < m_count; ++i) {
            m_index.append(record.indexOf(QLatin1String(WzCatalogueColumns::kColumns[i].column)));
            m_keys.append(QString::fromLatin1(WzCatalogueColumns::kColumns[i].key));
        }
        // Index 0 is imageFile, and value() gives -1 when there are no entries.
        m_fileIndex = m_index.value(0, -1);
    }

    QString imageFile(const QSqlQuery &query) const
    {
        return m_fileIndex < 0 ? QString() : query.value(m_fileIndex).toString();
    }

    // Integer columns become toInt() values, so NULL or an absent column gives 0. Other absent
    // columns give an invalid QVariant.
    QVariantMap toMap(const QSqlQuery &query) const
    {
        QVariantMap map;
        for (int i = 0; i < m_count; ++i) {
            const auto &column = WzCatalogueColumns::kColumns[i];
            const QVariant value = m_index[i] < 0 ? QVariant() : query.value(m_index[i]);
            map.insert(m_keys[i], column.integer ? QVariant(value.toInt()) : value);
        }
        return map;
    }

private:
    int m_count;
    int m_fileIndex = -1;
    QVector<int> m_index;
    // Built once per query, so the maps of all rows use the same key strings.
    QVector<QString> m_keys; // shared by every row's map
};

} // namespace

// The open connection belongs to the profile it was opened with, so switching programs is allowed
// only while no instance exists.
bool WzDatabaseService::configure(Program program)
{
    if (g_liveCount > 0) {
        qCWarning(wzLogPersistence) << "WzDatabaseService::configure refused: instances are alive";
        return false;
    }
    WzPersistenceProfile::select(program);
    return true;
}

WzDatabaseService::WzDatabaseService(QObject *parent)
    : QObject(parent)
{
    if (isAnalysis())
        qCDebug(wzLogPersistence) << "WzDatabaseService created";
    // An earlier failed open is tried again by each new instance (the folder may be back).
    if (g_liveCount == 0 || !isOpen())
        openDatabase();
    // The count rises before migrateIniLanguage runs; that call needs the connection opened above.
    ++g_liveCount;
    migrateIniLanguage();
}

WzDatabaseService::~WzDatabaseService()
{
    if (isAnalysis())
        qCDebug(wzLogPersistence) << "~WzDatabaseService";
    // The last instance closes and removes the connection, and the next new instance opens it
    // again.
    if (--g_liveCount == 0)
        closeDatabase();
}

int WzDatabaseService::liveCount() { return g_liveCount; }

QString WzDatabaseService::openWarning() { return g_openWarning; }

// Busy and locked codes give the "in use" message, and other failures give the driver's text. A
// success clears the text. The signal fires only on a change, so the same failure repeated emits
// once.
bool WzDatabaseService::track(bool ok, const QSqlError &error)
{
    QString text;
    if (!ok) {
        const QString code = error.nativeErrorCode();
        text = code == kBusyCode || code == kLockedCode ? tr("图像目录正被其他程序使用，请稍后再试。")
                                                        : tr("图像目录读写失败：%1").arg(error.text());
        qCWarning(wzLogPersistence).noquote() << "Catalogue statement failed:" << error.text();
    }
    if (text != m_lastError) {
        m_lastError = text;
        emit lastErrorChanged();
    }
    return ok;
}

// Returns false so callers can return its result directly.
bool WzDatabaseService::trackClosed()
{
    const QString text = tr("图像目录不可用。");
    if (text != m_lastError) {
        m_lastError = text;
        emit lastErrorChanged();
    }
    return false;
}

bool WzDatabaseService::isOpen()
{
    // contains() is checked first, so the lookup runs only for a registered connection.
    return QSqlDatabase::contains(connectionName()) && QSqlDatabase::database(connectionName(), false).isOpen();
}

void WzDatabaseService::openDatabase()
{
    const WzPersistenceProfile &profile = WzPersistenceProfile::current();
    if (isAnalysis())
        qCDebug(wzLogPersistence) << "WzDatabaseService::initTables";
    // addDatabase without a name registers the default connection.
    QSqlDatabase db = QSqlDatabase::contains(connectionName())
        ? QSqlDatabase::database(connectionName(), false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    // An open connection was set up by an earlier instance and is reused as it is.
    if (db.isOpen())
        return;

    const QString folder = profile.appDataFolder();
    const QString path = profile.databasePath();
    qCInfo(wzLogPersistence).noquote() << "Database File:" << path;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        // An empty name would give SQLite's temporary database: a catalogue that silently vanishes.
        qCWarning(wzLogPersistence).noquote() << QStringLiteral("数据库打开失败, ")
                + QStringLiteral("the data folder \"%1\" cannot be created").arg(folder);
        return;
    }
    db.setDatabaseName(path);
    // The connection lives on the GUI thread: never wait seconds for another program's lock.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open()) {
        qCWarning(wzLogPersistence).noquote() << QStringLiteral("数据库打开失败, ") + db.lastError().text();
        return;
    }
    // A damaged file is closed and renamed, and the same path is opened again. That opens a new
    // empty catalogue, which the upgrade below fills with tables.
    const QString damage = damageOf(db);
    if (!damage.isEmpty()) {
        db.close();
        const QString aside = setAside(path);
        if (aside.isEmpty()) {
            qCWarning(wzLogPersistence).noquote() << QStringLiteral("数据库文件已损坏, ") + damage
                    + QStringLiteral("; it cannot be set aside, the program goes on without a catalogue");
            return;
        }
        qCWarning(wzLogPersistence).noquote() << QStringLiteral("数据库文件已损坏, ") + damage + QStringLiteral("; kept as ") + aside;
        g_openWarning = tr("图像目录文件已损坏，已保留为 %1，并新建了一个空的图像目录。")
                            .arg(QDir::toNativeSeparators(aside));
        // If this open fails, the warning stays set even though no catalogue is open.
        if (!db.open()) {
            qCWarning(wzLogPersistence).noquote() << QStringLiteral("数据库打开失败, ") + db.lastError().text();
            return;
        }
    }
    QString error;
    // upgrade fails only when the version cannot be read. The connection is then closed, so later
    // calls see an invalid handle and report through trackClosed.
    if (!WzCatalogueSchema::upgrade(db, profile.program, &error)) {
        qCWarning(wzLogPersistence).noquote() << QStringLiteral("数据库打开失败, ") + error;
        db.close();
    }
}

void WzDatabaseService::closeDatabase()
{
    if (!QSqlDatabase::contains(connectionName()))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName());
}

void WzDatabaseService::migrateIniLanguage()
{
    // Moves the "Normal/language" value from the old INI file into the catalogue's language
    // option.
    const WzPersistenceProfile &profile = WzPersistenceProfile::current();
    const QString iniPath = profile.iniPath();
    if (iniPath.isEmpty() || !QFile::exists(iniPath))
        return;
    QSettings ini(iniPath, QSettings::IniFormat);
    const QString key = QStringLiteral("Normal/language");
    const QString language = WzIniText::text(ini.value(key));
    if (language.isEmpty())
        return;
    // The ini key goes only once the option holds it, so the choice is never lost.
    if (!saveStrOption(QString::fromLatin1(profile.languageOptionName), language)) {
        qCWarning(wzLogPersistence) << "Language setting kept in" << iniPath << ": the catalogue could not store it";
        return;
    }
    // Runs only after the option was stored, so a failed save keeps the INI value for the next
    // start.
    ini.remove(key);
    ini.sync();
    if (ini.status() != QSettings::NoError)
        qCWarning(wzLogPersistence) << "Cannot remove the old language setting from" << iniPath;
}

// ---------------------------------------------------------------------------------------------
// Catalogue

bool WzDatabaseService::saveImage(const QVariantMap &info)
{
    if (isAnalysis())
        qCDebug(wzLogPersistence) << "WzDatabaseService::saveImage";
    // A call without imageFile, or with an empty name, changes nothing and leaves lastError
    // untouched.
    const auto fileIt = info.constFind(QStringLiteral("imageFile"));
    if (fileIt == info.constEnd())
        return false;
    // A file URL becomes its local path, the key used by every lookup and delete.
    const QString imageFile = WzFileUrl::toLocalPathOrSelf(fileIt->toString());
    if (imageFile.isEmpty())
        return false;
    QSqlDatabase db = openConnection();
    if (!db.isValid())
        return trackClosed();

    // Column names come from our table only; the caller's keys merely select entries of it.
    QStringList assignments;
    QVariantList values;
    const int columns = WzCatalogueColumns::mapColumnCount(WzPersistenceProfile::current().program);
    // Starts at 1 because imageFile is the WHERE key. For example, {imageFile, exposureMs: 100,
    // sampleName: "a"} gives "exposure_ms = ?, sample_name = ?".
    for (int i = 1; i < columns; ++i) {
        const auto &column = WzCatalogueColumns::kColumns[i];
        const auto it = info.constFind(QLatin1String(column.key));
        if (it == info.constEnd())
            continue;
        assignments.append(QLatin1String(column.column) + QLatin1String(" = ?"));
        values.append(*it);
    }
    // A new record of a path the user had deleted (a file saved there again) lists again.
    if (!isAnalysis() && !assignments.isEmpty() && info.contains(QStringLiteral("imageSource"))
        && !info.contains(QStringLiteral("isDeleted"))) {
        // Added only in the capture program, only when the caller supplied imageSource, and only
        // when it did not set isDeleted itself.
        assignments.append(QStringLiteral("is_deleted = ?"));
        values.append(0);
    }

    // Insert and update together: a failed update leaves no bare row behind.
    const bool inTransaction = db.transaction();
    // Rolls back the pending insert before recording the error, so the caller sees false and the
    // driver's reason.
    auto fail = [&](const QSqlError &error) {
        if (inTransaction)
            db.rollback();
        return track(false, error);
    };

    QSqlQuery select(db);

    bool selectPrepared = false;
    select.setForwardOnly(true);
    // Only whether a row exists matters here; finish() releases the select before the insert or
    // update.
    selectPrepared = select.prepare(QStringLiteral("select id from images where image_file = ?"));
    select.addBindValue(imageFile);
    if (!execPrepared(select, selectPrepared))
        return fail(select.lastError());
    const bool exists = select.next();
    select.finish();
    if (!exists) {
        QSqlQuery insert(db);
        bool insertPrepared = false;
        // A new row gets only its file name and the current time as create_date; the update below
        // fills the rest.
        insertPrepared = insert.prepare(QStringLiteral("insert into images (image_file, create_date)values(?,?)"));
        insert.addBindValue(imageFile);
        insert.addBindValue(QDateTime::currentDateTime());
        if (!execPrepared(insert, insertPrepared)) {
            qCWarning(wzLogPersistence).noquote() << "saveImage, insert into error" << insert.lastError().text();
            return fail(insert.lastError());
        }
    }
    if (assignments.isEmpty()) {
        // Only a file name: the new row stays, but nothing was updated.
        if (inTransaction && !db.commit())
            return fail(db.lastError());
        // Clears lastError yet returns false, so callers can tell that no column was stored.
        track(true, QSqlError());
        return false;
    }

    QSqlQuery update(db);

    bool updatePrepared = false;
    // The WHERE placeholder comes last, so imageFile is bound after every assignment value.
    updatePrepared = update.prepare(QStringLiteral("update images set ") + assignments.join(QStringLiteral(", "))
                   + QStringLiteral(" where image_file = ?"));
    for (const QVariant &value : qAsConst(values))
        update.addBindValue(value);
    update.addBindValue(imageFile);
    if (!execPrepared(update, updatePrepared)) {
        qCWarning(wzLogPersistence).noquote() << "saveImage, update error" << update.lastError().text();
        return fail(update.lastError());
    }
    if (inTransaction && !db.commit()) {
        qCWarning(wzLogPersistence).noquote() << "saveImage, commit error" << db.lastError().text();
        return fail(db.lastError());
    }
    return track(true, QSqlError());
}

QVariantList WzDatabaseService::getImages(uint start, uint count)
{
    // In the analysis program, start and count are real paging. In the capture program, start only
    // chooses between the whole listing and its last 100 rows.
    const bool analysis = isAnalysis();
    if (analysis)
        qCDebug(wzLogPersistence) << "WzDatabaseService::getImages";
    QVariantList images;
    QSqlDatabase db = openConnection();
    if (!db.isValid()) {
        trackClosed();
        return images;
    }

    QSqlQuery query(db);

    bool queryPrepared = false;
    query.setForwardOnly(true);
    if (analysis) {
        // Real paging; deleted rows are gone from this catalogue.
        queryPrepared = query.prepare(QStringLiteral("select * from images order by update_date, id limit ? offset ?"));
        // Bound in placeholder order: the limit first, then the offset.
        query.addBindValue(qint64(count));
        query.addBindValue(qint64(start));
    } else if (start == 0) {
        queryPrepared = query.prepare(QStringLiteral(
            "select * from images where is_deleted is null or is_deleted <> 1 order by update_date, id"));
    } else {
        // A non-zero start means the last 100 rows of the listing; `count` is not used here.
        queryPrepared = query.prepare(QStringLiteral(
            "select * from (select * from images where is_deleted is null or is_deleted <> 1 "
            "order by update_date desc, id desc limit 100) order by update_date, id"));
    }
    const bool ran = execPrepared(query, queryPrepared);
    if (!track(ran, query.lastError()))
        return images;
    if (analysis)
        qCDebug(wzLogPersistence) << "WzDatabaseService::getImages columns:" << query.record().count();

    // Built once per query; the column positions come from the first result record.
    const RowReader reader(query.record());
    while (query.next()) {
        const QString file = reader.imageFile(query);
        // Rows whose file no longer exists on disk are skipped but stay in the table, so a page
        // can hold fewer than count rows.
        if (file.isEmpty() || !QFileInfo::exists(file))
            continue;
        images.append(reader.toMap(query));
    }
    // A listing cut short by an error is not a complete one.
    if (!track(!query.lastError().isValid(), query.lastError()))
        images.clear();
    // Empty both when the catalogue is closed and when the query failed; lastError tells the two
    // apart.
    return images;
}

QVariantMap WzDatabaseService::getImageByFileName(const QString &fileName)
{
    if (isAnalysis())
        qCDebug(wzLogPersistence) << "WzDatabaseService::getImageByFileName";
    QSqlDatabase db = openConnection();
    if (!db.isValid()) {
        trackClosed();
        return QVariantMap();
    }
    QSqlQuery query(db);
    bool queryPrepared = false;
    query.setForwardOnly(true);
    queryPrepared = query.prepare(QStringLiteral("select * from images where image_file = ?"));
    query.addBindValue(WzFileUrl::toLocalPathOrSelf(fileName));
    const bool ran = execPrepared(query, queryPrepared);
    // Only the first matching row is read.
    const bool hasRow = ran && query.next();
    // A missing row is not an error, so a lookup that finds nothing clears lastError.
    track(ran && !query.lastError().isValid(), query.lastError());
    if (!hasRow)
        return QVariantMap();
    return RowReader(query.record()).toMap(query);
}

bool WzDatabaseService::deleteImageByFileName(const QString &fileName)
{
    const bool analysis = isAnalysis();
    if (analysis)
        qCDebug(wzLogPersistence) << "WzDatabaseService::deleteImageByFileName";
    QSqlDatabase db = openConnection();
    if (!db.isValid())
        return trackClosed();
    QSqlQuery query(db);
    bool queryPrepared = false;
    // The capture catalogue only marks the row, so a later save can bring it back.
    queryPrepared = query.prepare(analysis ? QStringLiteral("delete from images where image_file = ?")
                           : QStringLiteral("update images set is_deleted = 1 where image_file = ?"));
    query.addBindValue(WzFileUrl::toLocalPathOrSelf(fileName));
    const bool ok = execPrepared(query, queryPrepared);
    // Returns true even when no row had that path.
    return track(ok, query.lastError());
}

int WzDatabaseService::countFileReferences(const QString &fileName)
{
    QSqlDatabase db = openConnection();
    if (!db.isValid()) {
        trackClosed();
        return -1;
    }
    const QString file = WzFileUrl::toLocalPathOrSelf(fileName);
    if (file.isEmpty())
        return -1;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Counts rows that name the path as image, thumbnail or white copy. -1 means the catalogue is
    // closed, the name is empty or the query failed.
    const bool prepared = query.prepare(QStringLiteral(
        "select count(*) from images where image_file = ? or image_thumb_file = ? or image_white_file = ?"));
    query.addBindValue(file);
    query.addBindValue(file);
    query.addBindValue(file);
    const bool ran = execPrepared(query, prepared) && query.next();
    if (!track(ran, query.lastError()))
        return -1;
    return query.value(0).toInt();
}

// ---------------------------------------------------------------------------------------------
// Options

QVariant WzDatabaseService::readOption(const QString &optionName, const char *column, bool *found)
{
    *found = false;
    // found stays false on every early return, so callers fall back to their default.
    QSqlDatabase db = openConnection();
    if (!db.isValid()) {
        trackClosed();
        return QVariant();
    }
    QSqlQuery query(db);
    bool queryPrepared = false;
    query.setForwardOnly(true);
    // `column` is one of our two constants.
    queryPrepared = query.prepare(QStringLiteral("select ") + QLatin1String(column)
                  + QStringLiteral(" from options where option_name = ?"));
    // When several rows share the name, only the first is read.
    query.addBindValue(optionName);
    const bool ran = execPrepared(query, queryPrepared);
    const bool hasRow = ran && query.next();
    track(ran && !query.lastError().isValid(), query.lastError());
    if (!hasRow)
        return QVariant();
    const QVariant value = query.value(0);
    // A row that holds only the other kind of value has nothing of this kind: the default applies.
    *found = !value.isNull();
    return value;
}

bool WzDatabaseService::upsertOption(const QString &optionName, const char *column, const QVariant &value)
{
    QSqlDatabase db = openConnection();
    if (!db.isValid())
        return trackClosed();
    // A select followed by an update or an insert, with no transaction around them.
    QSqlQuery select(db);
    bool selectPrepared = false;
    select.setForwardOnly(true);
    selectPrepared = select.prepare(QStringLiteral("select id from options where option_name = ?"));
    select.addBindValue(optionName);
    if (!execPrepared(select, selectPrepared))
        return track(false, select.lastError());
    const bool exists = select.next();
    select.finish();

    QSqlQuery write(db);

    bool writePrepared = false;
    // The update touches only the given column, so a row can hold both an integer and a text.
    if (exists) {
        writePrepared = write.prepare(QStringLiteral("update options set ") + QLatin1String(column)
                      + QStringLiteral(" = ? where option_name = ?"));
        write.addBindValue(value);
        write.addBindValue(optionName);
    } else {
        writePrepared = write.prepare(QStringLiteral("insert into options (option_name, ") + QLatin1String(column)
                      + QStringLiteral(")values(?,?)"));
        write.addBindValue(optionName);
        write.addBindValue(value);
    }
    const bool ok = execPrepared(write, writePrepared);
    return track(ok, write.lastError());
}

bool WzDatabaseService::readBoolOption(const QString &optionName, bool defaultValue)
{
    bool found = false;
    const QVariant value = readOption(optionName, "option_int", &found);
    // Only a stored 1 reads as true; for example, 2 reads as false.
    return (found ? value.toInt() : (defaultValue ? 1 : 0)) == 1;
}

bool WzDatabaseService::saveBoolOption(const QString &optionName, bool value)
{
    return saveIntOption(optionName, value ? 1 : 0);
}

int WzDatabaseService::readIntOption(const QString &optionName, int defaultValue)
{
    bool found = false;
    const QVariant value = readOption(optionName, "option_int", &found);
    return found ? value.toInt() : defaultValue;
}

bool WzDatabaseService::saveIntOption(const QString &optionName, int value)
{
    // Booleans are stored here too, as 1 or 0.
    return upsertOption(optionName, "option_int", value);
}

QString WzDatabaseService::readStrOption(const QString &optionName, const QString &defaultValue)
{
    bool found = false;
    const QVariant value = readOption(optionName, "option_text", &found);
    return found ? value.toString() : defaultValue;
}

bool WzDatabaseService::saveStrOption(const QString &optionName, const QString &value)
{
    // A null text would be stored as NULL and read back as "missing".
    return upsertOption(optionName, "option_text", value.isNull() ? QString(QLatin1String("")) : value);
}

// True whenever a row with the name exists, even if its option_text is NULL because only an
// integer was saved.
bool WzDatabaseService::existsStrOption(const QString &optionName)
{
    QSqlDatabase db = openConnection();
    if (!db.isValid())
        return trackClosed();
    QSqlQuery query(db);
    bool queryPrepared = false;
    query.setForwardOnly(true);
    queryPrepared = query.prepare(QStringLiteral("select option_text from options where option_name = ?"));
    query.addBindValue(optionName);
    const bool ran = execPrepared(query, queryPrepared);
    const bool hasRow = ran && query.next();
    track(ran && !query.lastError().isValid(), query.lastError());
    // False also when the catalogue is closed or the query failed.
    return hasRow;
}

// ---------------------------------------------------------------------------------------------
// Advanced capture settings

QVariantMap WzDatabaseService::readAdminSetting()
{
    // A missing file is created with the built-in values, and those values are returned even if
    // the write fails. An empty path makes that write fail with a warning.
    const QString path = WzPersistenceProfile::current().advancedSettingsPath();
    if (!path.isEmpty() && QFile::exists(path))
        return WzAdminSettings::read(path);
    const QVariantMap defaults = WzAdminSettings::defaults();
    WzAdminSettings::write(path, defaults);
    return defaults;
}

bool WzDatabaseService::saveAdminSetting(const QVariantMap &params)
{
    // Same as saveAdminSettingToDisk.
    return saveAdminSettingToDisk(params);
}

QVariantMap WzDatabaseService::readAdminSettingFromDisk()
{
    // Unlike readAdminSetting, never creates the file; a missing file reads as all defaults.
    return WzAdminSettings::read(WzPersistenceProfile::current().advancedSettingsPath());
}

bool WzDatabaseService::saveAdminSettingToDisk(const QVariantMap &params)
{
    return WzAdminSettings::write(WzPersistenceProfile::current().advancedSettingsPath(), params);
}

bool WzDatabaseService::saveValueToDisk(const QString &keyName, const QVariant &value)
{
    // A NaN or infinite number is refused with a warning, and the file is left unchanged.
    return WzAdminSettings::writeValue(WzPersistenceProfile::current().advancedSettingsPath(), keyName, value);
}

QVariant WzDatabaseService::readValueFromDisk(const QString &keyName, const QVariant &defaultValue)
{
    // A comma-separated value comes back as one text.
    return WzAdminSettings::readValue(WzPersistenceProfile::current().advancedSettingsPath(), keyName,
                                      defaultValue);
}
