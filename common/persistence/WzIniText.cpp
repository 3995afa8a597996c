/*
 * Turns raw QSettings values into text, int and bool, treating text that cannot be read as absent
 * so callers get their fallback.
 */
#include "WzIniText.h"

#include <QStringList>

namespace WzIniText {

QString text(const QVariant &value)
{
    // For example, an unquoted "5,0,12" read as three texts comes back as "5,0,12", with no spaces
    // added.
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

int toInt(const QVariant &value, int fallback)
{
    if (!value.isValid())
        return fallback;
    // Values that are already numbers are converted directly, without parsing text.
    if (value.type() == QVariant::Int || value.type() == QVariant::LongLong || value.type() == QVariant::Double)
        return value.toInt();
    bool ok = false;
    // For example, " 12 " gives 12, while "12a" fails and gives the fallback.
    const int result = text(value).trimmed().toInt(&ok);
    return ok ? result : fallback;
}

bool toBool(const QVariant &value, bool fallback, bool *ok)
{
    *ok = true;
    if (value.type() == QVariant::Bool)
        return value.toBool();
    if (value.isValid()) {
        // After lowering, "TRUE" matches; "yes" or "on" do not.
        const QString word = text(value).trimmed().toLower();
        if (word == QLatin1String("true") || word == QLatin1String("1"))
            return true;
        if (word == QLatin1String("false") || word == QLatin1String("0"))
            return false;
    }
    *ok = false;
    return fallback;
}

bool toBool(const QVariant &value, bool fallback)
{
    bool ok = false;
    return toBool(value, fallback, &ok);
}

} // namespace WzIniText
