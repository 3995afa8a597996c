/*
 * Reads and writes single keys of the program's ini file through QSettings, building a new
 * QSettings object on each call so nothing is cached between calls. Reads hand the raw value to
 * WzIniText to turn it into the asked type, and return the caller's default when the path is
 * empty, the key is missing or the value cannot be read. The path is taken once, at construction,
 * from the current persistence profile, so the program must be chosen before the first instance is
 * made.
 */
#include "WzIniSetting.h"

#include "WzIniText.h"
#include "WzLogPersistence.h"
#include "WzPersistenceProfile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
// QSettings reads a slash as group and key; for example ("Log", "debug") gives "Log/debug".
QString iniKey(const QString &secName, const QString &keyName) { return secName + QLatin1Char('/') + keyName; }
} // namespace

// The path is empty when the platform gives no writable data location; every method then falls
// back instead of touching a file.
WzIniSetting::WzIniSetting(QObject *parent)
    : QObject(parent)
    , m_iniPath(WzPersistenceProfile::current().iniPath())
{
}

QString WzIniSetting::readStr(const QString &secName, const QString &keyName, const QString &defaultValue)
{
    if (m_iniPath.isEmpty())
        return defaultValue;
    // A missing key gives an invalid QVariant, which is how the default is chosen here.
    const QVariant value = QSettings(m_iniPath, QSettings::IniFormat).value(iniKey(secName, keyName));
    return value.isValid() ? WzIniText::text(value) : defaultValue;
}

int WzIniSetting::readInt(const QString &secName, const QString &keyName, int defaultValue)
{
    if (m_iniPath.isEmpty())
        return defaultValue;
    return WzIniText::toInt(QSettings(m_iniPath, QSettings::IniFormat).value(iniKey(secName, keyName)), defaultValue);
}

bool WzIniSetting::readBool(const QString &secName, const QString &keyName, bool defaultValue)
{
    if (m_iniPath.isEmpty())
        return defaultValue;
    return WzIniText::toBool(QSettings(m_iniPath, QSettings::IniFormat).value(iniKey(secName, keyName)), defaultValue);
}

bool WzIniSetting::saveBool(const QString &secName, const QString &keyName, bool value)
{
    // An empty path and a folder that cannot be made both refuse the save.
    if (m_iniPath.isEmpty() || !QDir().mkpath(QFileInfo(m_iniPath).absolutePath())) {
        qCWarning(wzLogPersistence).noquote() << "Setting" << iniKey(secName, keyName) << "not saved: cannot create the folder of"
                             << m_iniPath;
        return false;
    }
    QSettings settings(m_iniPath, QSettings::IniFormat);
    settings.setValue(iniKey(secName, keyName), value);
    // Writing now makes status() report this write's result; otherwise it would happen when the
    // object is destroyed, and a failure would go unseen.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qCWarning(wzLogPersistence).noquote() << "Setting" << iniKey(secName, keyName) << "not saved: cannot write" << m_iniPath;
        return false;
    }
    return true;
}
