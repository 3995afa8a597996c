/*
 * Builds capture file names from a cleaned sample name, the capture time and the exposure. It
 * finds a free path by adding a counter before the suffix, asking the caller's taken function
 * about each candidate.
 */
#include "WzCaptureFileName.h"

#include "WzTimeText.h"

#include <QFileInfo>

namespace WzCaptureFileName {

QString cleanSampleName(const QString &sampleName)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString name;
    name.reserve(sampleName.size());
    for (const QChar c : sampleName) {
        if (c.category() == QChar::Other_Control || forbidden.contains(c))
            name += QLatin1Char('_');
        else
            name += c;
    }
    // Replacing comes before trimming and truncating, and the trailing chop runs last, so a cut
    // that ends in a blank is cleaned too: "  a:b. " becomes "a_b".
    name = name.trimmed();
    if (name.size() > kMaxSampleChars)
        name.truncate(kMaxSampleChars);
    // A name ending in dots or blanks is altered or refused by some file systems.
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.chop(1);
    return name;
}

QString exposureText(int exposureMs)
{
    return WzTimeText::format(exposureMs, true, WzTimeText::Form::FileName,
                              {QStringLiteral("min"), QStringLiteral("sec"), QStringLiteral("ms")});
}

QString fileName(const QString &sampleName, const QDateTime &dateTime, int exposureMs, int frameNumber)
{
    QString name;
    const QString sample = cleanSampleName(sampleName);
    if (!sample.isEmpty())
        name += sample + QLatin1Char('_');
    name += dateTime.toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"));
    // A negative exposure is written too; only 0 is left out. Frame numbers of 0 or less are
    // omitted.
    if (exposureMs != 0)
        name += QLatin1Char('_') + exposureText(exposureMs);
    if (frameNumber > 0)
        name += QLatin1Char('_') + QString::number(frameNumber);
    return name + QStringLiteral(".tif");
}

QString uniquePath(const QString &path, const std::function<bool(const QString &)> &taken)
{
    if (!taken(path))
        return path;
    const QFileInfo info(path);
    // completeBaseName keeps inner dots, so "x.v1.tif" tries "x.v1-2.tif". Candidates run from 2
    // to 9999.
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2; n < 10000; ++n) {
        const QString candidate = stem + QLatin1Char('-') + QString::number(n) + suffix;
        if (!taken(candidate))
            return candidate;
    }
    return QString();
}

} // namespace WzCaptureFileName
