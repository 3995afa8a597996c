#pragma once
// Test support shared by the test folders: a fresh temporary data folder (never the user's).
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// Points XDG_DATA_HOME at a new temporary folder for its lifetime.
class TempDataHome {
public:
    TempDataHome()
        : m_old(qgetenv("XDG_DATA_HOME"))
        , m_hadOld(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
    }
    ~TempDataHome()
    {
        if (m_hadOld)
            qputenv("XDG_DATA_HOME", m_old);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString captureFolder() const { return m_dir.path() + QStringLiteral("/Nivo Imaging/Nivo Capture"); }
    QString analysisFolder() const { return m_dir.path() + QStringLiteral("/Nivo Imaging/Nivo Analysis"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
};
