/*
 * Checks and creates image folders for the window and options page. Both checks refuse empty,
 * whitespace-only and relative paths before touching the file system. Only prepare() creates
 * anything, and it then runs the same test as isUsable().
 */
#include "WzFolderCheck.h"

#include "WzFileUrl.h"
#include "WzLogCaptureShell.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

WzFolderCheck::WzFolderCheck(QObject *parent) : QObject(parent) {}

bool WzFolderCheck::isUsable(const QString &path)
{
    // trimmed() makes a path of only spaces count as empty.
    if (path.trimmed().isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isDir() && info.isWritable();
}

bool WzFolderCheck::prepare(const QString &path)
{
    if (path.trimmed().isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    // mkpath() also creates any missing parent folders. An existing path is left alone, even a
    // file, and the final check then refuses it.
    if (!QFileInfo::exists(path) && !QDir().mkpath(path)) {
        qCWarning(wzLogCaptureShell) << "Image folder cannot be created:" << path;
        return false;
    }
    // The test is repeated after creating, because a folder that exists may still be read-only.
    return isUsable(path);
}

QString WzFolderCheck::fileUrl(const QString &path) { return WzFileUrl::fromLocalPath(path); }
