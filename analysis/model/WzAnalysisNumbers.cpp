/*
 * Formats numbers with std::to_chars, which ignores the locale, into a 400-byte buffer copied out
 * as Latin-1. A value that is not finite, or a failed conversion, gives an empty string.
 */
#include "WzAnalysisNumbers.h"

#include <charconv>
#include <cmath>

namespace WzAnalysisNumbers {

namespace {

QString format(double value, std::chars_format style, int precision)
{
    if (!std::isfinite(value))
        return QString();
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, style, precision);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(text, int(result.ptr - text));
}

} // namespace

QString fixed3(double value) { return format(value, std::chars_format::fixed, 3); }

QString general6(double value) { return format(value, std::chars_format::general, 6); }

} // namespace WzAnalysisNumbers
