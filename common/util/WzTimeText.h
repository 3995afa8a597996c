#pragma once
// Duration texts for labels and image file names.
#include <QString>

namespace WzTimeText {
enum class Form { Clock, Text, FileName };
struct Units {
    QString min, sec, ms;
};
// Formats a duration of ms milliseconds (negative counts as 0).
// Clock: "MM:SS" or "MM:SS.mmm" with total minutes (hours fold into minutes).
// Text/FileName: the non-zero parts with their units, minutes counted in total as well, so a
// duration over one hour never reads as a short one.
// Without milliseconds a remainder of 500 ms or more rounds up to the next second (a smaller
// remainder stays in the Text/FileName forms, as the file names always had it).
QString format(qint64 ms, bool showMs, Form form, const Units &units);
} // namespace WzTimeText
