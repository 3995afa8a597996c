/*
 * Holds the two fixed program profiles and a pointer to the chosen one, which current() returns.
 * select() only moves the pointer. Paths are built on each call from the platform's generic data
 * folder, the organisation name and the profile's application name, and come back empty when the
 * platform has no writable location.
 */
#include "WzPersistenceProfile.h"

#include "WzIdentity.h"

#include <QStandardPaths>

namespace {
// The two profiles differ in application name, both file names and the last text value.
const WzPersistenceProfile kCapture{WzPersistenceProfile::Program::Capture, WzIdentity::kCaptureAppName,
                                    "nivo_capture.db", "nivo_capture.ini", "languageName"};
const WzPersistenceProfile kAnalysis{WzPersistenceProfile::Program::Analysis, WzIdentity::kAnalysisAppName,
                                     "nivo_analysis.db", "nivo_analysis.ini", "language"};
// Capture is used until select() is called; the pointer always refers to one of the two constants,
// so it is never null.
const WzPersistenceProfile *g_current = &kCapture;
} // namespace

const WzPersistenceProfile &WzPersistenceProfile::capture() { return kCapture; }
const WzPersistenceProfile &WzPersistenceProfile::analysis() { return kAnalysis; }

const WzPersistenceProfile &WzPersistenceProfile::of(Program program)
{
    // Any value other than Analysis gives the Capture profile.
    return program == Program::Analysis ? kAnalysis : kCapture;
}

const WzPersistenceProfile &WzPersistenceProfile::current() { return *g_current; }

void WzPersistenceProfile::select(Program program) { g_current = &of(program); }

QString WzPersistenceProfile::appDataFolder() const
{
    // Not AppDataLocation: before the application identity is set that names a folder after the
    // executable, and a file found there would be lost once the identity is set.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return QString();
    // For example, a base of "/data" gives "/data/<organisation>/<application name>".
    return base + QLatin1Char('/') + QLatin1String(WzIdentity::kOrganizationName) + QLatin1Char('/')
        + QLatin1String(appName);
}

static QString inFolder(const QString &folder, const char *fileName)
{
    // An empty folder gives an empty path, so callers can tell there is no location.
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + QLatin1String(fileName);
}

QString WzPersistenceProfile::databasePath() const { return inFolder(appDataFolder(), databaseFileName); }
QString WzPersistenceProfile::iniPath() const { return inFolder(appDataFolder(), iniFileName); }
QString WzPersistenceProfile::advancedSettingsPath() const { return inFolder(appDataFolder(), "AdvSet.ini"); }
