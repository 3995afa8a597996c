// The real NivoCapture started as a user or a launcher starts it, offscreen, each run with its
// own home folder: single instance, launcher events, the log file switch and the saved language.
#include "PrivateEnvironment.h"
#include "WzDatabaseService.h"
#include "WzIdentity.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {
// One run of a program whose merged output is collected as it comes.
class Run {
public:
    Run(const QString &program, const QStringList &args, const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, args);
    }
    ~Run()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool started() { return m_process.waitForStarted(10000); }
    qint64 pid() const { return m_process.processId(); }

    // Waits until the output holds text; false on timeout or when the program ended without it.
    bool waitFor(const QString &text, int ms = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!output().contains(text)) {
            if (clock.elapsed() > ms)
                return false;
            if (m_process.state() == QProcess::NotRunning)
                return output().contains(text);
            m_process.waitForReadyRead(100);
        }
        return true;
    }
    QString output()
    {
        m_output += QString::fromLocal8Bit(m_process.readAll());
        return m_output;
    }
    void signal(int sig) { ::kill(pid_t(m_process.processId()), sig); }
    // Exit code of a normal end; -1000 when the program crashed or did not end in time.
    int finish(int ms = 20000)
    {
        if (!m_process.waitForFinished(ms))
            return -1000;
        output();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1000;
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
    QString m_output;
};
} // namespace

class TestCaptureProcess : public QObject {
    Q_OBJECT
private slots:
    void init();
    void secondInstanceShowsAlreadyRunningPage();
    void launcherHearsStartedAndExiting_data();
    void launcherHearsStartedAndExiting();
    void logFileSwitch_data();
    void logFileSwitch();
    void savedLanguageStartsInEnglish();
    void startupTimesAreReportedOnlyWhenAsked();

private:
    QString capture() const { return qEnvironmentVariable("NIVO_BIN_DIR") + "/NivoCapture"; }
    QString dataFolder() const
    {
        return m_home->path() + "/data/" + WzIdentity::kOrganizationName + "/" + WzIdentity::kCaptureAppName;
    }
    QString logFile() const
    {
        return m_home->path() + "/Desktop/" + WzIdentity::kOrganizationName + "/" + WzIdentity::kCaptureAppName +
               "/Nivo Capture.log";
    }
    std::unique_ptr<QTemporaryDir> m_home;
    QProcessEnvironment m_env;
};

void TestCaptureProcess::init()
{
    QVERIFY2(QFileInfo(capture()).isExecutable(), qPrintable(capture()));
    m_home = std::make_unique<QTemporaryDir>();
    const QString home = m_home->path();
    m_env = PrivateEnvironment::forHome(home);
}

void TestCaptureProcess::secondInstanceShowsAlreadyRunningPage()
{
    Run first(capture(), {}, m_env);
    QVERIFY(first.started());
    QVERIFY2(first.waitFor("3.0.0.010"), qPrintable(first.output()));
    QVERIFY(first.output().contains("Root page: qrc:/main.qml"));

    Run second(capture(), {}, m_env);
    QVERIFY(second.started());
    QVERIFY2(second.waitFor("3.0.0.010"), qPrintable(second.output()));
    const QString out = second.output();
    // The second one listens under its own name before it decides on its page.
    const int listen = out.indexOf(QString("LocalServer, listen NivoCaptureLocalServer%1").arg(second.pid()));
    const int page = out.indexOf("Root page: qrc:/CanNotUse.qml");
    QVERIFY2(listen >= 0 && page > listen, qPrintable(out));

    second.signal(SIGTERM);
    QCOMPARE(second.finish(), 0);
    QVERIFY(first.running());

    // A first instance that dies without clean-up does not block the next start.
    first.signal(SIGKILL);
    QCOMPARE(first.finish(), -1000);
    Run third(capture(), {}, m_env);
    QVERIFY(third.started());
    QVERIFY2(third.waitFor("3.0.0.010"), qPrintable(third.output()));
    QVERIFY2(third.output().contains("Root page: qrc:/main.qml"), qPrintable(third.output()));
    third.signal(SIGTERM);
    QCOMPARE(third.finish(), 0);
}

void TestCaptureProcess::launcherHearsStartedAndExiting_data()
{
    QTest::addColumn<bool>("alreadyRunning");
    QTest::newRow("main window") << false;
    QTest::newRow("already-running page") << true;
}

void TestCaptureProcess::launcherHearsStartedAndExiting()
{
    QFETCH(bool, alreadyRunning);
    std::unique_ptr<Run> other;
    if (alreadyRunning) {
        other = std::make_unique<Run>(capture(), QStringList(), m_env);
        QVERIFY(other->started());
        QVERIFY2(other->waitFor("3.0.0.010"), qPrintable(other->output()));
    }
    const QString launcherPath = QCoreApplication::applicationDirPath() + "/nivo_test_launcher";
    // An option the program does not know travels with the launcher's two.
    Run launcher(launcherPath, {capture(), "--someLaterOption", "x"}, m_env);
    QVERIFY(launcher.started());
    QVERIFY2(launcher.waitFor("\nstarted"), qPrintable(launcher.output()));
    const QRegularExpressionMatch pid = QRegularExpression("pid (\\d+)").match(launcher.output());
    QVERIFY(pid.hasMatch());
    const QString page = alreadyRunning ? "Root page: qrc:/CanNotUse.qml" : "Root page: qrc:/main.qml";
    QVERIFY2(launcher.output().contains(page), qPrintable(launcher.output()));

    ::kill(pid_t(pid.captured(1).toLongLong()), SIGTERM);
    QCOMPARE(launcher.finish(), 0);
    const QString out = launcher.output();
    QVERIFY2(out.contains("\nexiting\n") && out.contains("\nexit 0"), qPrintable(out));
    QVERIFY2(!out.contains("failure") && !out.contains("== null"), qPrintable(out));

    if (other) {
        QVERIFY(other->running());
        other->signal(SIGTERM);
        QCOMPARE(other->finish(), 0);
    }
}

void TestCaptureProcess::logFileSwitch_data()
{
    QTest::addColumn<QString>("value"); // "" leaves the key out
    QTest::addColumn<bool>("written");
    QTest::newRow("on") << "true" << true;
    QTest::newRow("off") << "false" << false;
    QTest::newRow("absent") << "" << false;
}

void TestCaptureProcess::logFileSwitch()
{
    QFETCH(QString, value);
    QFETCH(bool, written);
    {
        QDir().mkpath(dataFolder());
        QSettings ini(dataFolder() + "/nivo_capture.ini", QSettings::IniFormat);
        ini.setValue("Normal/Other", 1);
        if (!value.isEmpty())
            ini.setValue("Normal/LogFile", value);
    }
    Run run(capture(), {}, m_env);
    QVERIFY(run.started());
    QVERIFY2(run.waitFor("3.0.0.010"), qPrintable(run.output()));
    run.signal(SIGTERM);
    QCOMPARE(run.finish(), 0);

    QCOMPARE(QFile::exists(logFile()), written);
    if (!written)
        return;
    QFile f(logFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    // Start-up before the window, the window's report to the launcher, then the end.
    const int currentPath = log.indexOf("] info: Current path: ");
    const int windowUp = log.indexOf("] warning: startedEventName == null");
    const int end = log.indexOf("] info: ~AppSingleton");
    QVERIFY2(currentPath >= 0 && windowUp > currentPath && end > windowUp, qPrintable(log));
}

void TestCaptureProcess::savedLanguageStartsInEnglish()
{
    // The option store of the private home, written as the options page would.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (m_home->path() + "/data").toLocal8Bit());
    {
        WzDatabaseService options;
        QVERIFY(options.saveStrOption("languageName", "en"));
    }
    qputenv("XDG_DATA_HOME", savedData);

    Run run(capture(), {}, m_env);
    QVERIFY(run.started());
    QVERIFY2(run.waitFor("3.0.0.010"), qPrintable(run.output()));
    const QString out = run.output();
    QVERIFY2(out.contains("Language: en") && out.contains("load translator \"en\" : true"), qPrintable(out));
    run.signal(SIGTERM);
    QCOMPARE(run.finish(), 0);
}

// The start-up measurement's two lines: only with NIVO_STARTUP_TIMES set, the window's first frame
// before the first preview frame, and that one only once the camera is streaming (the live view's
// neutral placeholder picture is no preview).
void TestCaptureProcess::startupTimesAreReportedOnlyWhenAsked()
{
    m_env.insert("NIVO_SIM_CLOCK_SCALE", "50");
    {
        Run run(capture(), {}, m_env);
        QVERIFY(run.started());
        QVERIFY2(run.waitFor("Circular buffer acquisition start successful"), qPrintable(run.output()));
        run.signal(SIGTERM);
        QCOMPARE(run.finish(), 0);
        QVERIFY2(!run.output().contains("NivoCapture: first"), qPrintable(run.output()));
    }
    m_env.insert("NIVO_STARTUP_TIMES", "1");
    Run run(capture(), {}, m_env);
    QVERIFY(run.started());
    QVERIFY2(run.waitFor("NivoCapture: first preview frame shown"), qPrintable(run.output()));
    const QString out = run.output();
    const int frame = out.indexOf("NivoCapture: first frame shown");
    const int streaming = out.indexOf("Circular buffer acquisition start successful");
    QVERIFY2(frame >= 0 && streaming >= 0, qPrintable(out));
    QVERIFY2(frame < out.indexOf("NivoCapture: first preview frame shown"), qPrintable(out));
    QVERIFY2(streaming < out.indexOf("NivoCapture: first preview frame shown"), qPrintable(out));
    QCOMPARE(out.count("NivoCapture: first"), 2);
    run.signal(SIGTERM);
    QCOMPARE(run.finish(), 0);
    QCOMPARE(run.output().count("NivoCapture: first"), 2);
}

QTEST_GUILESS_MAIN(TestCaptureProcess)
#include "tst_capture_process.moc"
