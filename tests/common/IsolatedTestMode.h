#pragma once
// Qt's test mode keeps a test out of the user's folders, but puts every test's data under the same
// ~/.qttest; tests that ctest runs side by side then share one catalogue and lock each other out.
// A temporary home of the process's own keeps them apart.
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

inline void enterIsolatedTestMode()
{
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
}
