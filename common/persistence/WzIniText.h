#pragma once
// Reading values of hand-editable INI files. Qt reads an unquoted value that contains commas
// ("5a,a5,00,...", "5,0,12") as a list of texts; these helpers give the text as it stands in the
// file, and read numbers and switches strictly so a mistyped value falls back to the default.
#include <QString>
#include <QVariant>

namespace WzIniText {
// The value as text; a list read from an unquoted comma-separated value is joined with ",".
QString text(const QVariant &value);
// The value as an int, or `fallback` when it is missing or not a whole number.
int toInt(const QVariant &value, int fallback);
// "true"/"1" and "false"/"0" (any case); anything else, or nothing, gives `fallback`.
bool toBool(const QVariant &value, bool fallback);
// As toBool; `*ok` tells whether the value was one of those words (or a bool).
bool toBool(const QVariant &value, bool fallback, bool *ok);
} // namespace WzIniText
