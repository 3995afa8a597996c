// The back channel from the analysis program: frames as the analysis side writes them, split or
// joined arbitrarily by the socket, bad frames, and connections that end or go quiet.
#include "WzLocalServer.h"
#include "WzLocalServerService.h"

#include <QDataStream>
#include <QJsonObject>
#include <QLocalSocket>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

class TestLocalServer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listensUnderProcessNameForThisUserOnly();
    void replacesStaleSocketFile();
    void deliversFrames_data();
    void deliversFrames();
    void disconnectActionClosesConnection();
    void oversizedLengthDropsConnection();
    void idleConnectionIsDropped();
    void tricklingConnectionIsDropped();
    void connectionsBeyondTheCapAreClosed();
    void listensAgainAfterTheDescriptorTableRanOut();

private:
    QString m_name;
    WzLocalServer *m_server = nullptr;
    QLocalSocket *connectClient();
};

namespace {
// One frame exactly as the analysis program writes it.
QByteArray frame(const QByteArray &payload)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_12);
    out << payload;
    return bytes;
}
QByteArray actionFrame(const QString &action)
{
    return frame(QJsonDocument(QJsonObject{{"action", action}}).toJson(QJsonDocument::Indented));
}
} // namespace

void TestLocalServer::init()
{
    m_name = QString("NivoCaptureLocalServerTest%1").arg(::getpid());
    m_server = new WzLocalServer(nullptr, m_name);
    QVERIFY(m_server->isListening());
}

void TestLocalServer::cleanup()
{
    delete m_server;
    m_server = nullptr;
    QVERIFY(!WzLocalServer::instance());
}

QLocalSocket *TestLocalServer::connectClient()
{
    auto *client = new QLocalSocket(this);
    client->connectToServer(m_name);
    if (!client->waitForConnected(5000))
        return nullptr;
    return client;
}

void TestLocalServer::listensUnderProcessNameForThisUserOnly()
{
    QCOMPARE(WzLocalServer::defaultName(), QString("NivoCaptureLocalServer%1").arg(::getpid()));
    QCOMPARE(WzLocalServer::instance(), m_server);
    const QFileInfo socketFile(m_server->fullServerName());
    QVERIFY(socketFile.exists());
    QCOMPARE(socketFile.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
}

void TestLocalServer::replacesStaleSocketFile()
{
    const QString path = m_server->fullServerName();
    delete m_server;
    m_server = nullptr;
    // What a crashed program leaves: a socket file nobody listens on (a plain file will do).
    QFile stale(path);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    m_server = new WzLocalServer(nullptr, m_name);
    QVERIFY(m_server->isListening());
    QVERIFY(connectClient());
}

void TestLocalServer::deliversFrames_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QStringList>("actions");
    const QByteArray opened = actionFrame("imageOpened");
    const QByteArray other = actionFrame("somethingElse");
    QTest::newRow("one frame") << QList<QByteArray>{opened} << QStringList{"imageOpened"};
    QTest::newRow("two frames in one write") << QList<QByteArray>{opened + other} << QStringList{"imageOpened", "somethingElse"};
    QTest::newRow("frame split inside the length") << QList<QByteArray>{opened.left(2), opened.mid(2)} << QStringList{"imageOpened"};
    QTest::newRow("frame split in the body, next frame joined")
        << QList<QByteArray>{opened.left(10), opened.mid(10) + other.left(7), other.mid(7)}
        << QStringList{"imageOpened", "somethingElse"};
    QTest::newRow("invalid JSON is forwarded empty") << QList<QByteArray>{frame("{not json") + opened} << QStringList{"", "imageOpened"};
    QTest::newRow("empty frame") << QList<QByteArray>{frame(QByteArray()) + opened} << QStringList{"", "imageOpened"};
}

void TestLocalServer::deliversFrames()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, actions);
    QSignalSpy spy(m_server, &WzLocalServer::action);
    QLocalSocket *client = connectClient();
    QVERIFY(client);
    for (const QByteArray &bytes : writes) {
        client->write(bytes);
        QVERIFY(client->waitForBytesWritten(5000));
        // Let the server see each piece on its own.
        QTest::qWait(20);
    }
    QTRY_COMPARE(spy.count(), actions.size());
    for (int i = 0; i < actions.size(); ++i)
        QCOMPARE(spy.at(i).at(0).toJsonDocument().object().value("action").toString(), actions.at(i));
    QCOMPARE(client->state(), QLocalSocket::ConnectedState);
}

void TestLocalServer::disconnectActionClosesConnection()
{
    QSignalSpy spy(m_server, &WzLocalServer::action);
    QLocalSocket *client = connectClient();
    QVERIFY(client);
    QSignalSpy closed(client, &QLocalSocket::disconnected);
    // Frames after "disconnect" in the same write are not read.
    client->write(actionFrame("imageOpened") + actionFrame("disconnect") + actionFrame("imageOpened"));
    QTRY_COMPARE(closed.count(), 1);
    QCOMPARE(spy.count(), 1);
    // The connection's objects are gone with it.
    QTRY_COMPARE(m_server->findChildren<WzLocalServerService *>().size(), 0);
}

void TestLocalServer::oversizedLengthDropsConnection()
{
    QSignalSpy spy(m_server, &WzLocalServer::action);
    QLocalSocket *client = connectClient();
    QVERIFY(client);
    QSignalSpy closed(client, &QLocalSocket::disconnected);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint32(WzLocalServerService::kMaxFrameBytes + 1);
    bytes += QByteArray(100, 'x');
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("frame of 65537 bytes refused"));
    client->write(bytes);
    QTRY_COMPARE(closed.count(), 1);
    QCOMPARE(spy.count(), 0);

    // The largest allowed frame still goes through on a new connection.
    QLocalSocket *second = connectClient();
    QVERIFY(second);
    QByteArray payload = QJsonDocument(QJsonObject{{"action", "imageOpened"}}).toJson();
    payload += QByteArray(int(WzLocalServerService::kMaxFrameBytes) - payload.size(), ' ');
    second->write(frame(payload));
    QTRY_COMPARE(spy.count(), 1);
}

void TestLocalServer::idleConnectionIsDropped()
{
    m_server->setIdleTimeout(200);
    QLocalSocket *client = connectClient();
    QVERIFY(client);
    QSignalSpy closed(client, &QLocalSocket::disconnected);
    QTest::ignoreMessage(QtWarningMsg, "LocalServer, idle connection dropped");
    // Half a frame, then nothing.
    client->write(actionFrame("imageOpened").left(6));
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
}

void TestLocalServer::tricklingConnectionIsDropped()
{
    m_server->setIdleTimeout(300);
    QSignalSpy spy(m_server, &WzLocalServer::action);
    QLocalSocket *client = connectClient();
    QVERIFY(client);
    QSignalSpy closed(client, &QLocalSocket::disconnected);
    QTest::ignoreMessage(QtWarningMsg, "LocalServer, idle connection dropped");
    // One byte every 50 ms of a frame that would take seconds: bytes keep coming, no frame ends.
    const QByteArray bytes = frame(QByteArray(200, ' '));
    int sent = 0;
    QTimer drip;
    connect(&drip, &QTimer::timeout, client, [&]() {
        if (client->state() == QLocalSocket::ConnectedState && sent < bytes.size())
            client->write(bytes.mid(sent++, 1));
    });
    drip.start(50);
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
    QVERIFY(sent < bytes.size());
    QCOMPARE(spy.count(), 0);
}

void TestLocalServer::connectionsBeyondTheCapAreClosed()
{
    m_server->setMaxConnections(2);
    QSignalSpy spy(m_server, &WzLocalServer::action);
    QLocalSocket *first = connectClient();
    QLocalSocket *second = connectClient();
    QVERIFY(first && second);
    QTRY_COMPARE(m_server->connectionCount(), 2);
    QTest::ignoreMessage(QtWarningMsg, "LocalServer, too many connections; new ones are closed");
    QLocalSocket *third = connectClient();
    QVERIFY(third);
    QSignalSpy thirdClosed(third, &QLocalSocket::disconnected);
    QTRY_COMPARE(thirdClosed.count(), 1);
    QCOMPARE(m_server->connectionCount(), 2);

    // A place that frees up is taken by the next client.
    first->write(actionFrame("disconnect"));
    QTRY_COMPARE(m_server->connectionCount(), 1);
    QLocalSocket *fourth = connectClient();
    QVERIFY(fourth);
    fourth->write(actionFrame("imageOpened"));
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(m_server->connectionCount(), 2);
}

namespace {
int g_stopped = 0;
int g_listeningAgain = 0;

void countServerMessages(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.startsWith(QLatin1String("LocalServer, listening stopped")))
        ++g_stopped;
    if (text.startsWith(QLatin1String("LocalServer, listening again")))
        ++g_listeningAgain;
    fprintf(stderr, "%s\n", qPrintable(text));
}

template <typename Condition>
bool waitFor(Condition done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Runs in a child process with a small descriptor table: a connection that arrives while the table
// is full makes the accept fail, which closes the listening socket. The server must notice, listen
// again, and take the frame of a client that comes once descriptors are free. Exit code 0 on success.
// The undefined-behaviour sanitizer's dynamic type check looks types up through files it cannot open
// while the table is full and then reports a false "invalid vptr": that check is off in here.
__attribute__((no_sanitize("vptr"))) int descriptorExhaustionChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(countServerMessages);
    const rlimit limit{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 10;
    const QString name = QStringLiteral("NivoCaptureLocalServerFd%1").arg(::getpid());
    WzLocalServer server(nullptr, name);
    server.setRetryTiming(20, 20);
    if (!server.isListening())
        return 11;
    int frames = 0;
    QObject::connect(&server, &WzLocalServer::action, [&frames]() { ++frames; });

    // Fill the table, then free one descriptor for the client's socket.
    std::vector<int> held;
    for (int fd; (fd = ::dup(STDERR_FILENO)) >= 0;)
        held.push_back(fd);
    if (errno != EMFILE || held.empty())
        return 12;
    ::close(held.back());
    held.pop_back();
    {
        QLocalSocket crowded;
        crowded.connectToServer(name);
        if (!waitFor([&]() { return g_stopped > 0; })) {
            fprintf(stderr, "client state %d error %s, listening %d, connections %d\n", int(crowded.state()),
                    qPrintable(crowded.errorString()), int(server.isListening()), server.connectionCount());
            return 13;
        }
        for (int fd : held)
            ::close(fd);
        crowded.abort();
    }
    if (!waitFor([&]() { return server.isListening(); }) || g_listeningAgain == 0)
        return 14;

    QLocalSocket client;
    client.connectToServer(name);
    if (!client.waitForConnected(2000))
        return 15;
    client.write(actionFrame(QStringLiteral("imageOpened")));
    if (!waitFor([&]() { return frames == 1; }))
        return 16;
    return 0;
}
} // namespace

void TestLocalServer::listensAgainAfterTheDescriptorTableRanOut()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NIVO_DESCRIPTOR_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("NIVO_DESCRIPTOR_CHILD"))
        return descriptorExhaustionChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestLocalServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_local_server.moc"
