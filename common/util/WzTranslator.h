#pragma once
// The one process-wide translator of a program: loads ":/translations/i18n_<language>.qm".
#include <QFont>
#include <QString>

namespace WzTranslator {
// Replaces the installed translator by the one for language. Returns whether a file was loaded
// ("zh" has none: its texts are the source texts).
bool install(const QString &language);
// The application font for a language: "zh" prefers the family of the bundled font fontId, then
// "思源黑体 Medium", then any installed CJK sans family; "en" takes "Arial" (or its metric twin).
QFont fontFor(const QString &language, int fontId);
} // namespace WzTranslator
