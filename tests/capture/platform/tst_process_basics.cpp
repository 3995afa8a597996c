// System error texts in the logged form.
#include "WzSystemError.h"

#include <QtTest>

#include <cerrno>

class TestProcessBasics : public QObject {
    Q_OBJECT
private slots:
    void errorTexts_data();
    void errorTexts();
};

void TestProcessBasics::errorTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("no such file") << ENOENT << "No such file or directory";
    QTest::newRow("access") << EACCES << "Permission denied";
    // A number with no system text of its own still gets a text, and that text carries the number.
    QTest::newRow("unknown number") << 100000 << "Unknown error 100000";
}

void TestProcessBasics::errorTexts()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(WzSystemError::text(error), text);
    // failure() builds one warning line from the call name, the error number and the same text
    // that text() returns for that number.
    QCOMPARE(WzSystemError::failure("sem_open", error),
             QString("WARNING: sem_open failed with error %1 (%2)").arg(error).arg(text));
}

QTEST_GUILESS_MAIN(TestProcessBasics)
#include "tst_process_basics.moc"
