/*
 * Splits a duration into total minutes, seconds and milliseconds, then writes it as a zero-padded
 * clock or as unit-suffixed parts.
 */
#include "WzTimeText.h"

namespace WzTimeText {

QString format(qint64 ms, bool showMs, Form form, const Units &units)
{
    if (ms < 0)
        ms = 0;
    qint64 totalSec = ms / 1000;
    qint64 millis = ms % 1000;
    // Rounding carries into seconds: 61500 ms without milliseconds becomes 62 s, "01:02", while
    // 61400 ms keeps 61 s and 400 ms.
    if (!showMs && millis >= 500) {
        ++totalSec;
        millis = 0;
    }
    const qint64 minutes = totalSec / 60;
    const qint64 seconds = totalSec % 60;

    if (form == Form::Clock) {
        if (showMs)
            return QString::asprintf("%.2lld:%.2lld.%.3lld", minutes, seconds, millis);
        return QString::asprintf("%.2lld:%.2lld", minutes, seconds);
    }
    // Zero parts are left out: 60000 ms gives just "1" plus the minute unit, and 0 ms gives an
    // empty text.
    QString text;
    if (minutes != 0)
        text += QString::number(minutes) + units.min;
    if (seconds != 0)
        text += QString::number(seconds) + units.sec;
    if (millis != 0)
        text += QString::number(millis) + units.ms;
    return text;
}

} // namespace WzTimeText
