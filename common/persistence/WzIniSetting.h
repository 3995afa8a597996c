#pragma once
// The program's ini switches ("nivo_capture.ini" in the data folder): debug log file, controller
// frame overrides, UI labels. A QML type; start-up and the instrument object also make
// short-lived instances. Every call opens the file afresh (no cache, nothing to flush), so a
// hand edit is seen at the next read. The file holds no defaults: each reader gives its own.
#include <QObject>
#include <QString>

class WzIniSetting : public QObject {
    Q_OBJECT
public:
    explicit WzIniSetting(QObject *parent = nullptr);

    // Fixed at construction, from the identity constants: right even before the application
    // object has its organisation and application names.
    QString iniPath() const { return m_iniPath; }

    // Value of "secName/keyName", or the default when the key is missing. A value that cannot be
    // read as the asked type (a mistyped number or switch) also gives the default.
    Q_INVOKABLE QString readStr(const QString &secName, const QString &keyName,
                                const QString &defaultValue = QString());
    Q_INVOKABLE int readInt(const QString &secName, const QString &keyName, int defaultValue = 0);
    Q_INVOKABLE bool readBool(const QString &secName, const QString &keyName, bool defaultValue = false);
    // False, with a warning, when the file cannot be written.
    Q_INVOKABLE bool saveBool(const QString &secName, const QString &keyName, bool value);

private:
    QString m_iniPath;
};
