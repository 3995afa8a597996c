#pragma once
// The program's catalogue of images and its option table (SQLite through QtSql), plus the
// advanced capture settings file. A QML type; back-end code also makes short-lived instances.
//
// Connection: all instances share Qt's default database connection. The first live instance opens
// it (creating the data folder and bringing the schema up to date), the last one to go closes and
// removes it. Instances are created, used and destroyed on the GUI thread only; the connection
// belongs to that thread and no locking is done.
//
// When the catalogue cannot be opened every instance still works: reads give their defaults or
// empty results and saves report false, after one clear warning per failed open.
//
// A catalogue file with damaged pages (found by a quick check when the connection opens) is
// renamed aside, never deleted, and a new catalogue is started; openWarning() tells the user.
// A statement that fails, or waits longer than kBusyTimeoutMs for another program's lock, sets
// lastError (empty after the next statement that works): a failed listing is not an empty one.
#include "WzPersistenceProfile.h"

#include <QObject>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class WzDatabaseService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString openWarning READ openWarning CONSTANT)
public:
    using Program = WzPersistenceProfile::Program;

    // Chooses the program's files and behaviour (catalogue, ini file of WzIniSetting, settings
    // folder); call at start-up before the first instance of either class. Capture is the default.
    // Refused (false, with a warning) while an instance is alive.
    static bool configure(Program program);

    explicit WzDatabaseService(QObject *parent = nullptr);
    ~WzDatabaseService() override;

    static int liveCount();
    static bool isOpen();

    // Longest wait for a lock held by another program (the connection lives on the GUI thread).
    static constexpr int kBusyTimeoutMs = 250;

    // The user-visible text of the last failed statement of this instance; empty when it worked.
    QString lastError() const { return m_lastError; }
    // Set for the rest of the process when a damaged catalogue was set aside; empty otherwise.
    static QString openWarning();
    // The name suffix of a damaged catalogue kept aside ("nivo_capture.db.damaged-<time>").
    static constexpr const char *kDamagedSuffix = ".damaged-";

    // Catalogue. File names may be local paths or file URLs.
    Q_INVOKABLE bool saveImage(const QVariantMap &info);
    Q_INVOKABLE QVariantList getImages(uint start = 0, uint count = 100);
    Q_INVOKABLE QVariantMap getImageByFileName(const QString &fileName);
    Q_INVOKABLE bool deleteImageByFileName(const QString &fileName);
    // How many rows, deleted ones included, name the file as their image, thumbnail or marker;
    // -1 when the catalogue cannot say (a caller must then keep the file).
    Q_INVOKABLE int countFileReferences(const QString &fileName);

    // Options: one row per name, whose integer and text values are kept side by side.
    Q_INVOKABLE bool readBoolOption(const QString &optionName, bool defaultValue);
    Q_INVOKABLE bool saveBoolOption(const QString &optionName, bool value);
    Q_INVOKABLE int readIntOption(const QString &optionName, int defaultValue);
    Q_INVOKABLE bool saveIntOption(const QString &optionName, int value);
    Q_INVOKABLE QString readStrOption(const QString &optionName, const QString &defaultValue);
    Q_INVOKABLE bool saveStrOption(const QString &optionName, const QString &value);
    Q_INVOKABLE bool existsStrOption(const QString &optionName);

    // Advanced capture settings ("AdvSet.ini" in the data folder; no database involved).
    Q_INVOKABLE QVariantMap readAdminSetting();
    Q_INVOKABLE bool saveAdminSetting(const QVariantMap &params);
    Q_INVOKABLE QVariantMap readAdminSettingFromDisk();
    Q_INVOKABLE bool saveAdminSettingToDisk(const QVariantMap &params);
    Q_INVOKABLE bool saveValueToDisk(const QString &keyName, const QVariant &value);
    Q_INVOKABLE QVariant readValueFromDisk(const QString &keyName, const QVariant &defaultValue = QVariant());

signals:
    void lastErrorChanged();

private:
    static void openDatabase();
    // Records the outcome of one statement; returns `ok`.
    bool track(bool ok, const QSqlError &error);
    bool trackClosed();
    static void closeDatabase();
    void migrateIniLanguage();
    bool upsertOption(const QString &optionName, const char *column, const QVariant &value);
    QVariant readOption(const QString &optionName, const char *column, bool *found);

    QString m_lastError;
};
