/*
 * Splits a fault list on commas, then splits each item at its first '=' into a trimmed,
 * lower-cased name and a trimmed value.
 */
#include "SimFaults.h"

std::vector<std::pair<QString, QString>> SimFaults::parse(const QString &text)
{
    std::vector<std::pair<QString, QString>> out;
    for (const QString &item : text.split(',', Qt::SkipEmptyParts)) {
        // For example, " Reply-Delay = 1500" gives ("reply-delay", "1500"), "a=b=c" keeps "b=c" as
        // the value, and "=5" has an empty name and is dropped.
        const int eq = item.indexOf('=');
        const QString name = (eq < 0 ? item : item.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : item.mid(eq + 1).trimmed();
        if (!name.isEmpty())
            out.emplace_back(name, value);
    }
    return out;
}
