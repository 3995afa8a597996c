#pragma once
// The analysis results as CSV: one block of columns per lane, one line per band row.
//
//   Lane 1,,Lane 2,,          one title per lane, followed by k commas (k columns per lane)
//   Gray,Percent,Gray,Percent, column names, only when k > 1
//   123,0.250,456,1.000,      one value and one comma per column; a lane without band r
//                             gives k bare commas
// Numbers never depend on the user's locale. Texts that are not plain numbers are quoted so that a
// spreadsheet reads them as text and never as a formula.
#include <QList>
#include <QString>

class WzLane;

namespace WzAnalysisCsv {

struct Columns {
    bool enhancedIntegral = false;  // "Integral": the enhanced method's integral (empty without one)
    bool molecularQuantity = false; // "Molecule"
    bool grayPercent = false;       // "Percent"
    bool content = false;           // "Content"
};

QString csvText(const QList<WzLane *> &lanes, const Columns &columns);
// A cell for a text value: the text itself when it is empty or a plain number, else quoted.
QString textCell(const QString &text);
// Writes the whole text or nothing (the old file stays as it was); false when it could not.
bool writeFile(const QString &fileName, const QString &text);

} // namespace WzAnalysisCsv
