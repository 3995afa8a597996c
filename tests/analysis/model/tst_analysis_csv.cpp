// The results as CSV: exact text, independence of the locale, safe cells, and honest writes.
#include "ImageBuffer.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisCsv.h"
#include "WzAnalysisQuantifier.h"
#include "WzBand.h"
#include "WzFileUrl.h"
#include "WzLane.h"

#include <QTemporaryDir>
#include <QtTest>

#include <clocale>

namespace {

// Lanes of bands whose amounts are given: each band sums exactly one pixel.
struct Gel {
    // Declared before list, so it is built first and destroyed last; the list is given its
    // address.
    ImageBuffer image;
    WzAnalysisAreaList list;

    // Each lane is 10 columns wide at a pitch of 20 columns. Band b is a 2 × 2 rectangle at row
    // 10·b whose top-left pixel carries the amount. That pixel is written before calcAnalysisData,
    // and calcGrayPercent runs once all bands of the lane exist.
    explicit Gel(const QList<QList<int>> &amounts)
    {
        image.allocate(20 * uint32_t(amounts.size()), 100, 16);
        list.setImageBuffer(&image);
        WzAnalysisArea *area = list.addArea(QRect(0, 0, int(image.width), 100));
        for (int l = 0; l < amounts.size(); ++l) {
            WzLane *lane = area->addLane(QRect(20 * l, 0, 10, 100));
            for (int b = 0; b < amounts.at(l).size(); ++b) {
                image.lines(uint32_t(10 * b))[20 * l] = uint16_t(amounts.at(l).at(b));
                lane->addBand(QRect(20 * l, 10 * b, 2, 2))->calcAnalysisData();
            }
            lane->calcGrayPercent();
        }
    }
    WzBand *band(int lane, int index) const { return list.firstArea()->lanes().at(lane)->bands().at(index); }
};

} // namespace

class TestAnalysisCsv : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void grayAndPercentColumns();
    void grayOnly();
    void allColumnsWhateverTheLocale();
    void cellsAreNeverFormulas_data();
    void cellsAreNeverFormulas();
    void writesTheWholeFileOrReportsFailure();
};

// Runs after each test and resets both Qt's default locale and the C library's locale, which
// allColumnsWhateverTheLocale changes.
void TestAnalysisCsv::cleanup()
{
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
}

void TestAnalysisCsv::grayAndPercentColumns()
{
    // Percent is each band's share of its lane: 100/400 = 0.250 and 200/400 = 0.500, and lane 2's
    // single band is 1.000. A shorter lane leaves empty cells in later rows, and every line ends
    // with a comma.
    Gel gel({{100, 200, 100}, {7}});
    WzAnalysisQuantifier q;
    q.showGrayPercent = true;
    QCOMPARE(q.csvText(&gel.list), QStringLiteral("Lane 1,,Lane 2,,\n"
                                                  "Gray,Percent,Gray,Percent,\n"
                                                  "100,0.250,7,1.000,\n"
                                                  "200,0.500,,,\n"
                                                  "100,0.250,,,\n"));
}

void TestAnalysisCsv::grayOnly()
{
    Gel gel({{12345}, {7890}});
    WzAnalysisQuantifier q;
    QCOMPARE(q.csvText(&gel.list), QStringLiteral("Lane 1,Lane 2,\n12345,7890,\n"));
    WzAnalysisAreaList empty;
    // A list without an area gives empty text, not even a header.
    QCOMPARE(q.csvText(&empty), QString());
}

void TestAnalysisCsv::allColumnsWhateverTheLocale()
{
    // A German locale writes the decimal comma, yet the expected text keeps decimal points.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Also the C library's numeric locale, where the system has a German one.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // Building the gel already warns once, for lane 2, whose only band holds 0.
    QTest::ignoreMessage(QtWarningMsg, "Lane.calcGrayPercent, the bands of the lane hold no gray");
    Gel gel({{61234, 1}, {0}});
    // The expected text shows molecule amounts with six significant digits, so 1234567 appears as
    // 1.23457e+06.
    gel.band(0, 0)->setMolecularQuantity(1234567.0);
    gel.band(0, 1)->setMolecularQuantity(75.5);
    gel.band(1, 0)->setMolecularQuantity(0.0);
    gel.band(0, 0)->setContent(12.5, QStringLiteral("12.500"));
    WzAnalysisQuantifier q;
    q.molecularQuantityEnabled = true;
    q.showGrayPercent = true;
    q.showContent = true;
    // The empty lane's share is an empty cell (no gray to share), never "nan".
    QTest::ignoreMessage(QtWarningMsg, "Lane.calcGrayPercent, the bands of the lane hold no gray");
    gel.list.firstArea()->lanes().at(1)->calcGrayPercent();
    // Lane 1's shares are 61234/61235, which rounds to 1.000, and 1/61235, which rounds to 0.000.
    // Lane 2 shows gray 0 and molecule 0, but its percent and content cells are empty.
    QCOMPARE(q.csvText(&gel.list), QStringLiteral("Lane 1,,,,Lane 2,,,,\n"
                                                  "Gray,Molecule,Percent,Content,Gray,Molecule,Percent,Content,\n"
                                                  "61234,1.23457e+06,1.000,12.500,0,0,,,\n"
                                                  "1,75.5,0.000,,,,,,\n"));
}

void TestAnalysisCsv::cellsAreNeverFormulas_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    QTest::newRow("number") << "0.250" << "0.250";
    QTest::newRow("negative number") << "-1.500" << "-1.500";
    QTest::newRow("empty") << "" << "";
    // Text starting with =, + or @, or with - when it is not a number, gets an apostrophe and
    // quotes. Numbers, negative ones included, stay bare.
    QTest::newRow("formula") << "=1+2" << "\"'=1+2\"";
    QTest::newRow("plus") << "+A1" << "\"'+A1\"";
    QTest::newRow("minus text") << "-cmd" << "\"'-cmd\"";
    QTest::newRow("at") << "@SUM(A1)" << "\"'@SUM(A1)\"";
    // Commas and quotes force quoting with inner quotes doubled, so 1,000 stays one quoted cell.
    QTest::newRow("comma and quote") << "a,\"b\"" << "\"a,\"\"b\"\"\"";
    QTest::newRow("grouped digits") << "1,000" << "\"1,000\"";
}

void TestAnalysisCsv::cellsAreNeverFormulas()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(WzAnalysisCsv::textCell(text), cell);
}

void TestAnalysisCsv::writesTheWholeFileOrReportsFailure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Gel gel({{5, 15}});
    WzAnalysisQuantifier q;
    q.showGrayPercent = true;
    const QString path = dir.filePath("results.csv");
    // The written file must equal csvText byte for byte once read back as UTF-8.
    QVERIFY(q.analysisResultsToCsv(&gel.list, path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), q.csvText(&gel.list));
    file.close();

    // A file URL names the same file; an old file is replaced whole.
    Gel other({{9}});
    QVERIFY(q.analysisResultsToCsv(&other.list, WzFileUrl::fromLocalPath(path)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The shorter expected content shows the old, longer file was truncated, not overwritten in
    // place.
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("Lane 1,,\nGray,Percent,\n9,1.000,\n"));
    file.close();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("analysisResultsToCsv, cannot open"));
    // A path inside a directory that does not exist fails with a warning instead of creating the
    // directory.
    QVERIFY(!q.analysisResultsToCsv(&gel.list, dir.filePath("missing/results.csv")));
    QTest::ignoreMessage(QtWarningMsg, "analysisResultsToCsv, no file name");
    QVERIFY(!q.analysisResultsToCsv(&gel.list, QString()));
    WzAnalysisAreaList empty;
    QTest::ignoreMessage(QtWarningMsg, "analysisResultsToCsv, there are no results to write");
    QVERIFY(!q.analysisResultsToCsv(&empty, dir.filePath("empty.csv")));
    // With no results, no file is created at all.
    QVERIFY(!QFile::exists(dir.filePath("empty.csv")));
}

QTEST_GUILESS_MAIN(TestAnalysisCsv)
#include "tst_analysis_csv.moc"
