#pragma once
// Which program the persistence classes serve. Both programs compile the same sources; each picks
// its profile once at start-up (WzDatabaseService::configure) before the first instance exists.
// The profile names the per-user folder, the catalogue file, the ini file and the option that
// receives the legacy language setting.
#include <QString>

class WzPersistenceProfile {
public:
    enum class Program { Capture, Analysis };

    Program program;
    const char *appName;            // folder name under the organisation's folder
    const char *databaseFileName;
    const char *iniFileName;
    const char *languageOptionName; // where the legacy ini language moves to

    static const WzPersistenceProfile &capture();
    static const WzPersistenceProfile &analysis();
    static const WzPersistenceProfile &of(Program program);

    // The profile in force (capture unless a program chose otherwise).
    static const WzPersistenceProfile &current();
    static void select(Program program);

    // The per-user data folder: generic data location + "/" + organisation + "/" + application.
    // Built from the identity constants, so it is the same before and after the application object
    // gets its names. Empty when the platform has no writable data location.
    QString appDataFolder() const;
    QString databasePath() const;
    QString iniPath() const;
    QString advancedSettingsPath() const;
};
