// Starts each program offscreen as a user would, checks that it keeps running, then closes it
// the way the desktop session does (SIGTERM) and expects a clean exit with code 0.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestProgramsStart : public QObject {
    Q_OBJECT
private slots:
    void startsRunsAndQuits_data();
    void startsRunsAndQuits();
};

void TestProgramsStart::startsRunsAndQuits_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("capture") << "NivoCapture" << QStringList();
    QTest::newRow("analysis") << "NivoAnalysis" << QStringList{"/nonexistent/gel.tif"};
}

void TestProgramsStart::startsRunsAndQuits()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    const QString bin = qEnvironmentVariable("NIVO_BIN_DIR") + "/" + program;
    QVERIFY2(QFileInfo(bin).isExecutable(), qPrintable(bin));

    // A private home: the programs create their data, settings and log folders there.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_RUNTIME_DIR", home.path() + "/run");
    QDir(home.path()).mkpath("run");
    QFile::setPermissions(home.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(bin, args);
    QVERIFY(p.waitForStarted(10000));
    // Still running after a few seconds: it loaded its window and did not crash.
    QVERIFY2(!p.waitForFinished(3000), qPrintable(QString::fromLocal8Bit(p.readAll())));
    QCOMPARE(p.state(), QProcess::Running);

    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(20000));
    const QString output = QString::fromLocal8Bit(p.readAll());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, qPrintable(output));
}

QTEST_GUILESS_MAIN(TestProgramsStart)
#include "tst_programs_start.moc"
