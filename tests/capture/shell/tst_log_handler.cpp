// The message handler: every message reaches the QML log listeners (except debug), the log file
// and the previous handler exactly once; listeners may come and go while workers log.
#include "NivoLogToQml.h"
#include "WzLogFile.h"
#include "WzMessageHandler.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {
std::atomic<int> g_previousCount{0};
QStringList g_previousTexts; // written by the GUI thread only, in tests that log from it
bool g_keepTexts = false;

void previousHandler(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    ++g_previousCount;
    if (g_keepTexts)
        g_previousTexts << msg;
}
} // namespace

class TestLogHandler : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyListenerAndPreviousGetEachMessageOnce();
    void messageLoggedByListenerDoesNotRecurse();
    void logFileGetsEveryMessageWhileAttached();
    void workersLogWhileListenersComeAndGo();

private:
    QtMessageHandler m_testHandler = nullptr;
};

void TestLogHandler::init()
{
    g_previousCount = 0;
    g_previousTexts.clear();
    g_keepTexts = true;
    m_testHandler = qInstallMessageHandler(previousHandler);
    WzMessageHandler::install();
}

void TestLogHandler::cleanup()
{
    WzMessageHandler::uninstall();
    qInstallMessageHandler(m_testHandler);
}

void TestLogHandler::everyListenerAndPreviousGetEachMessageOnce()
{
    NivoLogToQml a, b;
    QSignalSpy spyA(&a, &NivoLogToQml::message);
    QSignalSpy spyB(&b, &NivoLogToQml::message);
    qInfo("info text");
    qWarning("warning text");
    qDebug("debug text");

    for (QSignalSpy *spy : {&spyA, &spyB}) {
        QCOMPARE(spy->count(), 2);
        QCOMPARE(spy->at(0).at(0).value<QtMsgType>(), QtInfoMsg);
        QCOMPARE(spy->at(0).at(1).toString(), QString("info text"));
        QCOMPARE(spy->at(1).at(0).value<QtMsgType>(), QtWarningMsg);
        QCOMPARE(spy->at(1).at(1).toString(), QString("warning text"));
    }
    QCOMPARE(g_previousTexts, QStringList({"info text", "warning text", "debug text"}));

    {
        NivoLogToQml gone;
        QCOMPARE(WzMessageHandler::listenerCount(), 3);
    }
    QCOMPARE(WzMessageHandler::listenerCount(), 2);
    QVERIFY(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$").match(a.nowStr()).hasMatch());
}

void TestLogHandler::messageLoggedByListenerDoesNotRecurse()
{
    NivoLogToQml listener;
    int calls = 0;
    connect(&listener, &NivoLogToQml::message, this, [&calls](QtMsgType, const QString &msg) {
        ++calls;
        qWarning("listener saw: %s", qPrintable(msg));
    }, Qt::DirectConnection);
    qWarning("outer");
    // The nested message is printed by Qt itself, outside every handler; the listener ran once.
    QCOMPARE(calls, 1);
    QCOMPARE(g_previousTexts, QStringList({"outer"}));
}

void TestLogHandler::logFileGetsEveryMessageWhileAttached()
{
    QTemporaryDir dir;
    WzLogFile file;
    QVERIFY(file.open(dir.path(), "Nivo Capture.log"));
    WzMessageHandler::setLogFile(&file);
    qDebug("debug line");
    qWarning("warning line");
    WzMessageHandler::setLogFile(nullptr);
    qWarning("after detach");

    QFile f(file.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith("debug: debug line"));
    QVERIFY(lines[1].endsWith("warning: warning line"));
    QCOMPARE(g_previousCount.load(), 3);
}

void TestLogHandler::workersLogWhileListenersComeAndGo()
{
    g_keepTexts = false; // the workers call the previous handler too
    const int threads = 4, perThread = 3000;

    // Two listeners live throughout and count in the logging thread: each message exactly once.
    NivoLogToQml steadyA, steadyB;
    std::atomic<int> countA{0}, countB{0};
    connect(&steadyA, &NivoLogToQml::message, &steadyA, [&countA](QtMsgType, const QString &) { ++countA; },
            Qt::DirectConnection);
    connect(&steadyB, &NivoLogToQml::message, &steadyB, [&countB](QtMsgType, const QString &) { ++countB; },
            Qt::DirectConnection);

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                qWarning("worker %d message %d", t, i);
        });

    // Meanwhile listeners come and go on this thread. A listener freed while a worker still
    // emits on it would crash, or show up under the address and thread sanitizers.
    int created = 0;
    while (g_previousCount.load() < threads * perThread) {
        auto *listener = new NivoLogToQml;
        ++created;
        if (created % 16 == 0)
            QCoreApplication::processEvents();
        delete listener;
    }
    for (auto &w : workers)
        w.join();

    QCOMPARE(g_previousCount.load(), threads * perThread);
    QCOMPARE(countA.load(), threads * perThread);
    QCOMPARE(countB.load(), threads * perThread);
    QVERIFY(created > 0);
    QCOMPARE(WzMessageHandler::listenerCount(), 2);
}

QTEST_GUILESS_MAIN(TestLogHandler)
#include "tst_log_handler.moc"
