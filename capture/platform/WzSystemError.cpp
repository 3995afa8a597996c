/*
 * Turns an errno value into the trimmed system message and into the program's warning line.
 */
#include "WzSystemError.h"

#include <cstring>

namespace WzSystemError {

QString text(int errorNumber)
{
    char buffer[256] = {};
    // The GNU strerror_r may return a static string instead of filling the buffer.
    const char *message = strerror_r(errorNumber, buffer, sizeof buffer);
    QString result = QString::fromLocal8Bit(message ? message : "");
    // Everything from the first control character on is dropped, then trailing spaces and dots.
    // For example, "Bad file descriptor." becomes "Bad file descriptor".
    for (int i = 0; i < result.size(); ++i) {
        if (result.at(i).category() == QChar::Other_Control) {
            result.truncate(i);
            break;
        }
    }
    while (!result.isEmpty() && (result.endsWith(QLatin1Char(' ')) || result.endsWith(QLatin1Char('.'))))
        result.chop(1);
    return result;
}

QString failure(const QString &step, int errorNumber)
{
    return QStringLiteral("WARNING: %1 failed with error %2 (%3)").arg(step).arg(errorNumber).arg(text(errorNumber));
}

} // namespace WzSystemError
