#pragma once
// The environment for starting one of our programs as a user would, with a home of its own: it
// never touches the developer's settings, catalogue, logs, lock or local socket.
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace PrivateEnvironment {

inline QProcessEnvironment forHome(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    QDir(home).mkpath("run");
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LANG", "C.UTF-8");
    env.insert("LC_ALL", "C.UTF-8");
    return env;
}

} // namespace PrivateEnvironment
