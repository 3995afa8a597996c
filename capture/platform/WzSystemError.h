#pragma once
// Texts for failed system calls, in the one form the program logs them.
#include <QString>

namespace WzSystemError {
// The system's message for an error number, cut at the first control character, with trailing
// blanks and dots removed ("No such file or directory").
QString text(int errorNumber);
// "WARNING: <step> failed with error <n> (<text>)".
QString failure(const QString &step, int errorNumber);
} // namespace WzSystemError
