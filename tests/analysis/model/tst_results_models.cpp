// The results table models: shape, roles and cell texts, checked with the model tester.
#include "WzChemiAnalysisResultsModel.h"
#include "WzGelAnalysisResultsModel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

// Builds a band map with the keys the quantifier's results carry, the amount held as quint64 so
// the full unsigned range fits.
QVariantMap band(quint64 amount, const QString &percent, const QString &content)
{
    return {{"grayAmount", QVariant::fromValue(amount)}, {"grayPercentStr", percent}, {"contentStr", content}};
}

// Columns are reached as roles, UserRole + column, on column 0 of the row; each cell is a map of
// one band's values.
QVariantMap cellAt(const QAbstractItemModel &model, int row, int column)
{
    return model.data(model.index(row, 0), Qt::UserRole + column).toMap();
}

} // namespace

class TestResultsModels : public QObject {
    Q_OBJECT
private slots:
    // Restores the C locale so the locale set by one data row does not carry into the next test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void gelModelHasOneColumnPerLane();
    void gelCellsUseTheLocaleForDisplay_data();
    void gelCellsUseTheLocaleForDisplay();
    void chemiModelReadsIntegerColumns();
};

void TestResultsModels::gelModelHasOneColumnPerLane()
{
    WzGelAnalysisResultsModel model;
    // The tester checks the model's consistency after each change and reports failures through
    // QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy grays(&model, &WzGelAnalysisResultsModel::graysChanged);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);

    // Three lanes with 2, 0 and 3 bands: the rows are the longest lane, 3, and the columns the
    // lanes, 3.
    const QVariantList lanes = {QVariantList{band(10, "0.500", ""), band(10, "0.500", "")},
                                QVariantList{},
                                QVariantList{band(1, "0.200", ""), band(2, "0.300", ""), band(2, "0.500", "")}};
    model.setGrays(lanes);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(grays.count(), 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 3);
    // Role names are fixed at 100, column0 to column99, whatever the number of lanes.
    QCOMPARE(model.roleNames().size(), 100);
    QCOMPARE(model.roleNames().value(Qt::UserRole + 99), QByteArray("column99"));
    QCOMPARE(cellAt(model, 2, 2).value("grayPercentStr").toString(), QStringLiteral("0.500"));
    // Beyond a lane's bands, beyond the lanes, and for other roles there is nothing.
    QVERIFY(!model.data(model.index(2, 0), Qt::UserRole + 0).isValid());
    QVERIFY(!model.data(model.index(0, 0), Qt::UserRole + 1).isValid());
    QVERIFY(!model.data(model.index(0, 0), Qt::UserRole + 3).isValid());
    QVERIFY(!model.data(model.index(0, 0), Qt::DisplayRole).isValid());

    QSignalSpy options(&model, &WzGelAnalysisResultsModel::optionsChanged);
    const QVariantMap shown{{"showGrayPercent", true}};
    model.setOptions(shown);
    // Setting the same options again still emits optionsChanged.
    model.setOptions(shown);
    QCOMPARE(options.count(), 2);
    QCOMPARE(model.options(), shown);
    model.setGrays({});
    QCOMPARE(model.rowCount(), 0);
}

void TestResultsModels::gelCellsUseTheLocaleForDisplay_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("weight");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "1,234,567" << "1,234.57";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "1.234.567" << "1.234,57";
}

void TestResultsModels::gelCellsUseTheLocaleForDisplay()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, amount);
    QFETCH(QString, weight);
    QLocale::setDefault(locale);
    // English groups thousands with commas and shows the weight with two decimals; German swaps
    // the two separators.
    QVariantMap weighed = band(1234567, "0.250", "5.000");
    weighed.insert("molecularQuantity", 1234.5678);
    // 2^64 − 1, the largest amount a quint64 holds.
    QVariantMap noWeight = band(18446744073709551615ull, "", "");
    noWeight.insert("molecularQuantity", 0.0);
    WzGelAnalysisResultsModel model;
    model.setGrays(QVariantList{QVariant(QVariantList{weighed, noWeight})});
    const QVariantMap first = cellAt(model, 0, 0);
    QCOMPARE(first.value("grayAmount").toString(), amount);
    QCOMPARE(first.value("molecularQuantity").toString(), weight);
    // Percentage and content texts pass through unchanged, unlike amount and weight.
    QCOMPARE(first.value("grayPercentStr").toString(), QStringLiteral("0.250"));
    QCOMPARE(first.value("contentStr").toString(), QStringLiteral("5.000"));
    // The full unsigned 64-bit range, and no weight shown for a band without one.
    const QVariantMap second = cellAt(model, 1, 0);
    QCOMPARE(second.value("grayAmount").toString(), locale.toString(18446744073709551615ull));
    // A weight of 0 leaves the key out of the cell.
    QVERIFY(!second.contains("molecularQuantity"));
}

void TestResultsModels::chemiModelReadsIntegerColumns()
{
    WzChemiAnalysisResultsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Two columns of 3 and 2 values: 3 rows, 2 columns, one role per column.
    model.setGrays({QVariantList{1, 2, 3}, QVariantList{"40", 50.7}});
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.roleNames().size(), 2);
    QCOMPARE(model.roleNames().value(Qt::UserRole + 1), QByteArray("column1"));
    // The role, not the index's column, picks the column: UserRole is column 0, whose row 2 holds
    // 3.
    QCOMPARE(model.data(model.index(2, 1), Qt::UserRole).toInt(), 3);
    // The text "40" converts to 40 and 50.7 rounds to 51.
    QCOMPARE(model.data(model.index(0, 0), Qt::UserRole + 1), QVariant(40));
    QCOMPARE(model.data(model.index(1, 0), Qt::UserRole + 1), QVariant(51));
    QVERIFY(!model.data(model.index(2, 0), Qt::UserRole + 1).isValid());
    QVERIFY(!model.data(model.index(0, 0), Qt::UserRole + 2).isValid());
    // Clearing resets the model again, leaving no columns.
    model.setGrays({});
    QCOMPARE(model.columnCount(), 0);
    QCOMPARE(reset.count(), 2);
}

QTEST_GUILESS_MAIN(TestResultsModels)
#include "tst_results_models.moc"
