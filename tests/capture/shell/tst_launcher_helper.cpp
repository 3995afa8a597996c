// Launcher events: both options on one command line with other options around them, the
// missing option and the event that no launcher made.
#include "LauncherHelper.h"
#include "TestNamedEvent.h"

#include <QtTest>


class TestLauncherHelper : public QObject {
    Q_OBJECT
private slots:
    void optionValue_data();
    void optionValue();
    void setsBothEventsDespiteUnknownOptions();
    void missingOptionOnlyWarns();
    void missingEventWarnsWithFailureText();
};

void TestLauncherHelper::optionValue_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("started");
    QTest::addColumn<QString>("exiting");
    const QString prog = "/opt/nivo/NivoCapture";
    // The value may follow the option as its own argument or be joined to it with "=".
    QTest::newRow("both, separate values") << QStringList{prog, "--startedEvent", "S1", "--exitingEvent", "E1"} << "S1" << "E1";
    QTest::newRow("both, equals form") << QStringList{prog, "--startedEvent=S2", "--exitingEvent=E2"} << "S2" << "E2";
    // Unknown options, short options and a plain file name are skipped, and the two options can
    // appear in either order.
    QTest::newRow("unknown options around") << QStringList{prog, "--verbose", "--exitingEvent", "E3", "-x", "--other=1", "--startedEvent", "S3", "file.tif"}
                                         << "S3" << "E3";
    QTest::newRow("only started") << QStringList{prog, "--startedEvent", "S4"} << "S4" << "";
    QTest::newRow("none") << QStringList{prog} << "" << "";
    // An option given last with no value after it yields an empty string, and the other option is
    // still found.
    QTest::newRow("value missing at end") << QStringList{prog, "--exitingEvent", "E5", "--startedEvent"} << "" << "E5";
}

void TestLauncherHelper::optionValue()
{
    QFETCH(QStringList, args);
    QFETCH(QString, started);
    QFETCH(QString, exiting);
    QCOMPARE(LauncherHelper::optionValue(args, "startedEvent"), started);
    QCOMPARE(LauncherHelper::optionValue(args, "exitingEvent"), exiting);
}

using Event = TestNamedEvent;

void TestLauncherHelper::setsBothEventsDespiteUnknownOptions()
{
    Event started("started"), exiting("exiting");
    // Both named events must exist before the helper runs, or the counts checked below would mean
    // nothing.
    QVERIFY(started.sem != SEM_FAILED && exiting.sem != SEM_FAILED);
    LauncherHelper helper;
    helper.setArguments({"NivoCapture", "--unknown", "--startedEvent", started.name, "--exitingEvent=" + exiting.name, "--more"});

    // started() signals only the started event, so the exiting count stays at zero until exiting()
    // is called.
    helper.started();
    QCOMPARE(started.value(), 1);
    QCOMPARE(exiting.value(), 0);
    helper.exiting();
    QCOMPARE(exiting.value(), 1);
}

void TestLauncherHelper::missingOptionOnlyWarns()
{
    LauncherHelper helper;
    helper.setArguments({"NivoCapture", "--unknown"});
    // ignoreMessage must come before the call that warns, and the test fails if that exact warning
    // never appears.
    QTest::ignoreMessage(QtWarningMsg, "startedEventName == null");
    helper.started();
    QTest::ignoreMessage(QtWarningMsg, "exitingEventName == null");
    helper.exiting();
}

void TestLauncherHelper::missingEventWarnsWithFailureText()
{
    LauncherHelper helper;
    // The process id keeps the name unique, and no event is ever created under it, so opening it
    // must fail for both options.
    const QString name = QString("nivo-test-%1-none").arg(::getpid());
    helper.setArguments({"NivoCapture", "--startedEvent", name, "--exitingEvent", name});
    QTest::ignoreMessage(QtWarningMsg, "OpenEvent(started) failure");
    // Each failed open gives two warnings: the helper's own text and the errno text from sem_open.
    QTest::ignoreMessage(QtWarningMsg, "WARNING: sem_open failed with error 2 (No such file or directory)");
    helper.started();
    QTest::ignoreMessage(QtWarningMsg, "OpenEvent(exiting) failure");
    QTest::ignoreMessage(QtWarningMsg, "WARNING: sem_open failed with error 2 (No such file or directory)");
    helper.exiting();
}

// Creates a QCoreApplication and runs every private slot; the .moc include below is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestLauncherHelper)
#include "tst_launcher_helper.moc"
