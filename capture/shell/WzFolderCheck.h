#pragma once
// QML singleton "WzFolderCheck" (module "WzFolderCheck" 1.0): the image folder rules of the window
// and the options page. Checking never creates anything; only prepare() makes a folder.
#include <QObject>
#include <QString>

class WzFolderCheck : public QObject {
    Q_OBJECT
public:
    explicit WzFolderCheck(QObject *parent = nullptr);

    // True when `path` is absolute and names an existing, writable directory.
    Q_INVOKABLE static bool isUsable(const QString &path);
    // For a folder the user confirmed: true when `path` is absolute and, after creating it when it
    // is missing, a writable directory. A relative path is refused without creating anything.
    Q_INVOKABLE static bool prepare(const QString &path);
    // The file URL of a local path ("" for ""), for dialogs that start at a folder.
    Q_INVOKABLE static QString fileUrl(const QString &path);
};
