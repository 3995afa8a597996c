#pragma once
// Starting the analysis program with an image of the image page. The argument list is built from
// the image map and passed as a list (never through a shell).
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace WzAnalysisLauncher {

// The image path (a "file:" URL becomes its local path), "--imageInvert" unless the map's
// "imageInvert" is 2 or 4, "--grayLow=N", "--grayHigh=N" (rounded) and "--serverPort=<serverName>".
QStringList arguments(const QJsonObject &imageInfo, const QString &serverName);

// The analysis program beside this program's executable, unless a test named another one.
QString programPath();
// Test seam: the program to start instead (an empty path restores the default).
void setProgramPathForTesting(const QString &path);

enum class StartResult { Started, NotFound, StartFailed };

// Starts the program detached (it outlives this program; its output is not read).
StartResult start(const QString &program, const QStringList &arguments);

} // namespace WzAnalysisLauncher
