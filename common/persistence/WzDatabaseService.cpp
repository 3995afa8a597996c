#include "WzDatabaseService.h"

#include "WzAdminSettings.h"
#include "WzCatalogueColumns.h"
#include "WzCatalogueSchema.h"
#include "WzFileUrl.h"
#include "WzIniText.h"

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

int g_liveCount = 0; // GUI thread only

bool isAnalysis() { return WzPersistenceProfile::current().program == WzPersistenceProfile::Program::Analysis; }

QString connectionName() { return QString::fromLatin1(QSqlDatabase::defaultConnection); }

// The shared connection when it is open; an invalid handle otherwise (callers then give defaults
// without running statements that could only fail).
QSqlDatabase openConnection()
{
    QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    return db.isOpen() ? db : QSqlDatabase();
}

// Column positions of one result, looked up once per query rather than once per row.
class RowReader {
public:
    explicit RowReader(const QSqlRecord &record)
        : m_count(WzCatalogueColumns::mapColumnCount(WzPersistenceProfile::current().program))
    {
        m_index.reserve(m_count);
        m_keys.reserve(m_count);
        for (int i = 0; i < m_count; ++i) {
            m_index.append(record.indexOf(QLatin1String(WzCatalogueColumns::kColumns[i].column)));
            m_keys.append(QString::fromLatin1(WzCatalogueColumns::kColumns[i].key));
        }
        m_fileIndex = m_index.value(0, -1);
    }

    QString imageFile(const QSqlQuery &query) const
    {
        return m_fileIndex < 0 ? QString() : query.value(m_fileIndex).toString();
    }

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
    QVector<QString> m_keys; // shared by every row's map
};

} // namespace

bool WzDatabaseService::configure(Program program)
{
    if (g_liveCount > 0) {
        qWarning() << "WzDatabaseService::configure refused: instances are alive";
        return false;
    }
    WzPersistenceProfile::select(program);
    return true;
}

WzDatabaseService::WzDatabaseService(QObject *parent)
    : QObject(parent)
{
    if (isAnalysis())
        qDebug() << "WzDatabaseService created";
    // An earlier failed open is tried again by each new instance (the folder may be back).
    if (g_liveCount == 0 || !isOpen())
        openDatabase();
    ++g_liveCount;
    migrateIniLanguage();
}

WzDatabaseService::~WzDatabaseService()
{
    if (isAnalysis())
        qDebug() << "~WzDatabaseService";
    if (--g_liveCount == 0)
        closeDatabase();
}

int WzDatabaseService::liveCount() { return g_liveCount; }

bool WzDatabaseService::isOpen()
{
    return QSqlDatabase::contains(connectionName()) && QSqlDatabase::database(connectionName(), false).isOpen();
}

void WzDatabaseService::openDatabase()
{
    const WzPersistenceProfile &profile = WzPersistenceProfile::current();
    if (isAnalysis())
        qDebug() << "WzDatabaseService::initTables";
    QSqlDatabase db = QSqlDatabase::contains(connectionName())
        ? QSqlDatabase::database(connectionName(), false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    if (db.isOpen())
        return;

    const QString folder = profile.appDataFolder();
    const QString path = profile.databasePath();
    qInfo().noquote() << "Database File:" << path;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        // An empty name would give SQLite's temporary database: a catalogue that silently vanishes.
        qWarning().noquote() << QStringLiteral("数据库打开失败, ")
                + QStringLiteral("the data folder \"%1\" cannot be created").arg(folder);
        return;
    }
    db.setDatabaseName(path);
    if (!db.open()) {
        qWarning().noquote() << QStringLiteral("数据库打开失败, ") + db.lastError().text();
        return;
    }
    QString error;
    if (!WzCatalogueSchema::upgrade(db, profile.program, &error)) {
        qWarning().noquote() << QStringLiteral("数据库打开失败, ") + error;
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
        qWarning() << "Language setting kept in" << iniPath << ": the catalogue could not store it";
        return;
    }
    ini.remove(key);
    ini.sync();
    if (ini.status() != QSettings::NoError)
        qWarning() << "Cannot remove the old language setting from" << iniPath;
}

// ---------------------------------------------------------------------------------------------
// Catalogue

bool WzDatabaseService::saveImage(const QVariantMap &info)
{
    if (isAnalysis())
        qDebug() << "WzDatabaseService::saveImage";
    const auto fileIt = info.constFind(QStringLiteral("imageFile"));
    if (fileIt == info.constEnd())
        return false;
    const QString imageFile = WzFileUrl::toLocalPathOrSelf(fileIt->toString());
    if (imageFile.isEmpty())
        return false;
    QSqlDatabase db = openConnection();
    if (!db.isValid())
        return false;

    // Column names come from our table only; the caller's keys merely select entries of it.
    QStringList assignments;
    QVariantList values;
    const int columns = WzCatalogueColumns::mapColumnCount(WzPersistenceProfile::current().program);
    for (int i = 1; i < columns; ++i) {
        const auto &column = WzCatalogueColumns::kColumns[i];
        const auto it = info.constFind(QLatin1String(column.key));
        if (it == info.constEnd())
            continue;
        assignments.append(QLatin1String(column.column) + QLatin1String(" = ?"));
        values.append(*it);
    }

    // Insert and update together: a failed update leaves no bare row behind.
    const bool inTransaction = db.transaction();
    auto fail = [&]() {
        if (inTransaction)
            db.rollback();
        return false;
    };

    QSqlQuery select(db);
    select.setForwardOnly(true);
    select.prepare(QStringLiteral("select id from images where image_file = ?"));
    select.addBindValue(imageFile);
    if (!select.exec())
        return fail();
    const bool exists = select.next();
    select.finish();
    if (!exists) {
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into images (image_file, create_date)values(?,?)"));
        insert.addBindValue(imageFile);
        insert.addBindValue(QDateTime::currentDateTime());
        if (!insert.exec()) {
            qWarning().noquote() << "saveImage, insert into error" << insert.lastError().text();
            return fail();
        }
    }
    if (assignments.isEmpty()) {
        // Only a file name: the new row stays, but nothing was updated.
        if (inTransaction)
            db.commit();
        return false;
    }

    QSqlQuery update(db);
    update.prepare(QStringLiteral("update images set ") + assignments.join(QStringLiteral(", "))
                   + QStringLiteral(" where image_file = ?"));
    for (const QVariant &value : qAsConst(values))
        update.addBindValue(value);
    update.addBindValue(imageFile);
    if (!update.exec()) {
        qWarning().noquote() << "saveImage, update error" << update.lastError().text();
        return fail();
    }
    if (inTransaction && !db.commit()) {
        qWarning().noquote() << "saveImage, commit error" << db.lastError().text();
        return fail();
    }
    return true;
}

QVariantList WzDatabaseService::getImages(uint start, uint count)
{
    const bool analysis = isAnalysis();
    if (analysis)
        qDebug() << "WzDatabaseService::getImages";
    QVariantList images;
    QSqlDatabase db = openConnection();
    if (!db.isValid())
        return images;

    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (analysis) {
        // Real paging; deleted rows are gone from this catalogue.
        query.prepare(QStringLiteral("select * from images order by update_date, id limit ? offset ?"));
        query.addBindValue(qint64(count));
        query.addBindValue(qint64(start));
    } else if (start == 0) {
        query.prepare(QStringLiteral(
            "select * from images where is_deleted is null or is_deleted <> 1 order by update_date, id"));
    } else {
        // A non-zero start means the last 100 rows of the listing; `count` is not used here.
        query.prepare(QStringLiteral(
            "select * from (select * from images where is_deleted is null or is_deleted <> 1 "
            "order by update_date desc, id desc limit 100) order by update_date, id"));
    }
    if (!query.exec())
        return images;
    if (analysis)
        qDebug() << "WzDatabaseService::getImages columns:" << query.record().count();

    const RowReader reader(query.record());
    while (query.next()) {
        const QString file = reader.imageFile(query);
        if (file.isEmpty() || !QFileInfo::exists(file))
            continue;
        images.append(reader.toMap(query));
    }
    return images;
}

QVariantMap WzDatabaseService::getImageByFileName(const QString &fileName)
{
    if (isAnalysis())
        qDebug() << "WzDatabaseService::getImageByFileName";
    QSqlDatabase db = openConnection();
    if (!db.isValid())
        return QVariantMap();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select * from images where image_file = ?"));
    query.addBindValue(WzFileUrl::toLocalPathOrSelf(fileName));
    if (!query.exec() || !query.next())
        return QVariantMap();
    return RowReader(query.record()).toMap(query);
}

bool WzDatabaseService::deleteImageByFileName(const QString &fileName)
{
    const bool analysis = isAnalysis();
    if (analysis)
        qDebug() << "WzDatabaseService::deleteImageByFileName";
    QSqlDatabase db = openConnection();
    if (!db.isValid())
        return false;
    QSqlQuery query(db);
    // The capture catalogue only marks the row, so a later save can bring it back.
    query.prepare(analysis ? QStringLiteral("delete from images where image_file = ?")
                           : QStringLiteral("update images set is_deleted = 1 where image_file = ?"));
    query.addBindValue(WzFileUrl::toLocalPathOrSelf(fileName));
    return query.exec();
}

// ---------------------------------------------------------------------------------------------
// Options

QVariant WzDatabaseService::readOption(const QString &optionName, const char *column, bool *found)
{
    *found = false;
    QSqlDatabase db = openConnection();
    if (!db.isValid())
        return QVariant();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // `column` is one of our two constants.
    query.prepare(QStringLiteral("select ") + QLatin1String(column)
                  + QStringLiteral(" from options where option_name = ?"));
    query.addBindValue(optionName);
    if (!query.exec() || !query.next())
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
        return false;
    QSqlQuery select(db);
    select.setForwardOnly(true);
    select.prepare(QStringLiteral("select id from options where option_name = ?"));
    select.addBindValue(optionName);
    if (!select.exec())
        return false;
    const bool exists = select.next();
    select.finish();

    QSqlQuery write(db);
    if (exists) {
        write.prepare(QStringLiteral("update options set ") + QLatin1String(column)
                      + QStringLiteral(" = ? where option_name = ?"));
        write.addBindValue(value);
        write.addBindValue(optionName);
    } else {
        write.prepare(QStringLiteral("insert into options (option_name, ") + QLatin1String(column)
                      + QStringLiteral(")values(?,?)"));
        write.addBindValue(optionName);
        write.addBindValue(value);
    }
    return write.exec();
}

bool WzDatabaseService::readBoolOption(const QString &optionName, bool defaultValue)
{
    bool found = false;
    const QVariant value = readOption(optionName, "option_int", &found);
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

bool WzDatabaseService::existsStrOption(const QString &optionName)
{
    QSqlDatabase db = openConnection();
    if (!db.isValid())
        return false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select option_text from options where option_name = ?"));
    query.addBindValue(optionName);
    return query.exec() && query.next();
}

// ---------------------------------------------------------------------------------------------
// Advanced capture settings

QVariantMap WzDatabaseService::readAdminSetting()
{
    const QString path = WzPersistenceProfile::current().advancedSettingsPath();
    if (!path.isEmpty() && QFile::exists(path))
        return WzAdminSettings::read(path);
    const QVariantMap defaults = WzAdminSettings::defaults();
    WzAdminSettings::write(path, defaults);
    return defaults;
}

bool WzDatabaseService::saveAdminSetting(const QVariantMap &params)
{
    return saveAdminSettingToDisk(params);
}

QVariantMap WzDatabaseService::readAdminSettingFromDisk()
{
    return WzAdminSettings::read(WzPersistenceProfile::current().advancedSettingsPath());
}

bool WzDatabaseService::saveAdminSettingToDisk(const QVariantMap &params)
{
    return WzAdminSettings::write(WzPersistenceProfile::current().advancedSettingsPath(), params);
}

bool WzDatabaseService::saveValueToDisk(const QString &keyName, const QVariant &value)
{
    return WzAdminSettings::writeValue(WzPersistenceProfile::current().advancedSettingsPath(), keyName, value);
}

QVariant WzDatabaseService::readValueFromDisk(const QString &keyName, const QVariant &defaultValue)
{
    return WzAdminSettings::readValue(WzPersistenceProfile::current().advancedSettingsPath(), keyName,
                                      defaultValue);
}
