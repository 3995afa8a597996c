/*
 * Reads the program path from the /proc/self/exe link and derives its folder from it.
 */
#include "WzProcessPath.h"

#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace WzProcessPath {

QString executablePath()
{
    char buffer[PATH_MAX + 1];
    // readlink writes no terminator, so its returned length bounds the conversion.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return QString();
    return QString::fromLocal8Bit(buffer, int(n));
}

QString executableDir()
{
    const QString path = executablePath();
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

} // namespace WzProcessPath
