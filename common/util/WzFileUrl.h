#pragma once
// Conversions between local paths and file URLs. Every path conversion of both programs goes
// through these (never "file:///" + path), so names with spaces, '#' or Chinese characters survive.
#include <QString>
#include <QUrl>

namespace WzFileUrl {
// "file:///home/u/a b.tif" for "/home/u/a b.tif"; "" for "".
QString fromLocalPath(const QString &path);
// The local path of a file URL; "" for a text that is not a file URL.
QString toLocalPath(const QString &urlText);
// The local path of a file URL, or the text itself when it is a plain path (not a URL).
// For callers that accept either form, such as catalogue keys.
QString toLocalPathOrSelf(const QString &text);
} // namespace WzFileUrl
