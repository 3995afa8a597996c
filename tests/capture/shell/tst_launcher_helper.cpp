// Launcher events: both options on one command line with other options around them, the
// missing option and the event that no launcher made.
#include "LauncherHelper.h"

#include <QtTest>

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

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
    QTest::newRow("both, separate values") << QStringList{prog, "--startedEvent", "S1", "--exitingEvent", "E1"} << "S1" << "E1";
    QTest::newRow("both, equals form") << QStringList{prog, "--startedEvent=S2", "--exitingEvent=E2"} << "S2" << "E2";
    QTest::newRow("unknown options around") << QStringList{prog, "--verbose", "--exitingEvent", "E3", "-x", "--other=1", "--startedEvent", "S3", "file.tif"}
                                         << "S3" << "E3";
    QTest::newRow("only started") << QStringList{prog, "--startedEvent", "S4"} << "S4" << "";
    QTest::newRow("none") << QStringList{prog} << "" << "";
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

namespace {
struct Event {
    QByteArray name;
    sem_t *sem;
    explicit Event(const char *tag)
        : name(QString("/nivo-test-%1-%2").arg(::getpid()).arg(tag).toLocal8Bit()),
          sem(sem_open(name.constData(), O_CREAT | O_EXCL, 0600, 0))
    {
    }
    ~Event()
    {
        if (sem != SEM_FAILED)
            sem_close(sem);
        sem_unlink(name.constData());
    }
    int value() const
    {
        int v = -1;
        sem_getvalue(sem, &v);
        return v;
    }
};
} // namespace

void TestLauncherHelper::setsBothEventsDespiteUnknownOptions()
{
    Event started("started"), exiting("exiting");
    QVERIFY(started.sem != SEM_FAILED && exiting.sem != SEM_FAILED);
    LauncherHelper helper;
    helper.setArguments({"NivoCapture", "--unknown", "--startedEvent", started.name, "--exitingEvent=" + exiting.name, "--more"});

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
    QTest::ignoreMessage(QtWarningMsg, "startedEventName == null");
    helper.started();
    QTest::ignoreMessage(QtWarningMsg, "exitingEventName == null");
    helper.exiting();
}

void TestLauncherHelper::missingEventWarnsWithFailureText()
{
    LauncherHelper helper;
    const QString name = QString("nivo-test-%1-none").arg(::getpid());
    helper.setArguments({"NivoCapture", "--startedEvent", name, "--exitingEvent", name});
    QTest::ignoreMessage(QtWarningMsg, "OpenEvent(started) failure");
    QTest::ignoreMessage(QtWarningMsg, "WARNING: sem_open failed with error 2 (No such file or directory)");
    helper.started();
    QTest::ignoreMessage(QtWarningMsg, "OpenEvent(exiting) failure");
    QTest::ignoreMessage(QtWarningMsg, "WARNING: sem_open failed with error 2 (No such file or directory)");
    helper.exiting();
}

QTEST_GUILESS_MAIN(TestLauncherHelper)
#include "tst_launcher_helper.moc"
