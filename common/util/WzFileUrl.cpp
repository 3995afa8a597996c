/*
 * Converts between local paths and file URL texts with QUrl, mapping empty or non-file input to an
 * empty string.
 */
#include "WzFileUrl.h"

namespace WzFileUrl {

QString fromLocalPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    return QUrl::fromLocalFile(path).toString();
}

QString toLocalPath(const QString &urlText)
{
    const QUrl url(urlText);
    if (!url.isLocalFile())
        return QString();
    return url.toLocalFile();
}

QString toLocalPathOrSelf(const QString &text)
{
    // The prefix test ignores case, so "FILE:" also counts.
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return toLocalPath(text);
    return text;
}

} // namespace WzFileUrl
