/*
 * Builds the CSV text of the analysis results and writes it to disk. csvText lays the lanes side
 * by side, k columns each, with one line per band index up to the longest lane. Numbers go through
 * QString::number or WzAnalysisNumbers. Text values pass through textCell, which quotes anything
 * that is not a plain number and puts an apostrophe before a leading formula character. writeFile
 * replaces the target only when the whole text was written.
 */
#include "WzAnalysisCsv.h"

#include "WzAnalysisNumbers.h"
#include "WzBand.h"
#include "WzFileUrl.h"
#include "WzLane.h"
#include "WzLogAnalysisModel.h"

#include <QLocale>
#include <QSaveFile>

namespace WzAnalysisCsv {

QString textCell(const QString &text)
{
    // An empty value stays an empty cell.
    if (text.isEmpty())
        return text;
    // A text the C locale reads as a number, such as 12.5 or -3, is written bare; one containing a
    // comma is quoted anyway because the comma would split the cell.
    bool isNumber = false;
    QLocale::c().toDouble(text, &isNumber);
    if (isNumber && !text.contains(QLatin1Char(',')))
        return text;
    QString cell = text;
    // Inner quotes are doubled as CSV requires: a"b becomes "a""b".
    cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // A leading formula character would make a spreadsheet evaluate the cell.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // The text is not empty here, so cell.at(0) exists. Example: =A1 becomes "'=A1" and -x becomes
    // "'-x", while -3 was already returned bare as a number.
    if (formulaStarts.contains(cell.at(0)))
        cell.prepend(QLatin1Char('\''));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

QString csvText(const QList<WzLane *> &lanes, const Columns &columns)
{
    // One gray column always, plus one per enabled option. Example: with percent and content on, k
    // is 3 and the title line reads Lane 1,,,Lane 2,,,
    const int k = 1 + int(columns.enhancedIntegral) + int(columns.molecularQuantity) + int(columns.grayPercent) + int(columns.content);
    const QString blockOfCommas(k, QLatin1Char(','));
    QString text;

    for (int i = 0; i < lanes.size(); ++i)
        text += QStringLiteral("Lane %1").arg(i + 1) + blockOfCommas;
    text += QLatin1Char('\n');

    // The name line appears only when a lane has more than the gray column; its names follow the
    // order of the values below.
    if (k > 1) {
        for (int i = 0; i < lanes.size(); ++i) {
            text += QLatin1String("Gray,");
            if (columns.enhancedIntegral)
                text += QLatin1String("Integral,");
            if (columns.molecularQuantity)
                text += QLatin1String("Molecule,");
            if (columns.grayPercent)
                text += QLatin1String("Percent,");
            if (columns.content)
                text += QLatin1String("Content,");
        }
        text += QLatin1Char('\n');
    }

    // The row count is the largest band count; shorter lanes are padded with k bare commas so the
    // lanes after them keep their columns.
    int rows = 0;
    for (const WzLane *lane : lanes)
        rows = qMax(rows, lane->bands().size());
    for (int r = 0; r < rows; ++r) {
        for (const WzLane *lane : lanes) {
            if (r >= lane->bands().size()) {
                text += blockOfCommas;
                continue;
            }
            const WzBand *band = lane->bands().at(r);
            text += QString::number(band->grayAmount()) + QLatin1Char(',');
            if (columns.enhancedIntegral) {
                const QVariant integral = band->property("enhancedIntegral");
                // A band without the property still gets its comma, leaving the cell empty.
                if (integral.isValid())
                    text += WzAnalysisNumbers::general6(integral.toDouble());
                text += QLatin1Char(',');
            }
            if (columns.molecularQuantity)
                text += WzAnalysisNumbers::general6(band->molecularQuantity()) + QLatin1Char(',');
            if (columns.grayPercent)
                text += textCell(band->grayPercentStr()) + QLatin1Char(',');
            if (columns.content)
                text += textCell(band->contentStr()) + QLatin1Char(',');
        }
        text += QLatin1Char('\n');
    }
    return text;
}

bool writeFile(const QString &fileName, const QString &text)
{
    // The name is passed through WzFileUrl::toLocalPathOrSelf; an empty result is refused before
    // any file is touched.
    const QString path = WzFileUrl::toLocalPathOrSelf(fileName);
    if (path.isEmpty()) {
        qCWarning(wzLogAnalysisModel, "analysisResultsToCsv, no file name");
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qCWarning(wzLogAnalysisModel, "analysisResultsToCsv, cannot open %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    // A short write and a failed commit both count as failure; cancelWriting discards the
    // temporary file.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(wzLogAnalysisModel, "analysisResultsToCsv, cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace WzAnalysisCsv
