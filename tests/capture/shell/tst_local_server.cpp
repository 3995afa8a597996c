// The back channel from the analysis program: frames as the analysis side writes them, split or
// joined arbitrarily by the socket, bad frames, and connections that end or go quiet.
#include "WzLocalServer.h"
#include "WzLocalServerService.h"

#include <QDataStream>
#include <QJsonObject>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>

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

QTEST_GUILESS_MAIN(TestLocalServer)
#include "tst_local_server.moc"
