// The real analysis program started as the capture program starts it: it answers over the local
// socket with one frame once the image is shown, or when it cannot open it, and sends nothing
// when no server was named. A first start on a non-Chinese system is in English.
#include "AnalysisProcess.h"
#include "ImageBuffer.h"
#include "WzAnalysisImageFile.h"

#include <QDataStream>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestAnalysisHandover : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answersTheCaptureProgram_data();
    void answersTheCaptureProgram();
    void badOptionEndsBeforeAnyWindow();

private:
    QTemporaryDir m_dir;
    QString m_image;
};

void TestAnalysisHandover::initTestCase()
{
    QVERIFY(QFileInfo(AnalysisProcess::program()).isExecutable());
    ImageBuffer b;
    QVERIFY(b.allocate(64, 48, 16));
    for (int i = 0; i < 64 * 48; ++i)
        b.data16[i] = uint16_t(i * 7);
    m_image = m_dir.filePath("gel.tif");
    QVERIFY(WzAnalysisImageFile::writeTiff(b, m_image));
}

void TestAnalysisHandover::answersTheCaptureProgram_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("code");

    QTest::newRow("opened") << true << true << "imageOpened" << 0;
    QTest::newRow("missing image") << false << true << "imageOpenFailed" << 1;
    QTest::newRow("no server named") << true << false << "" << 0;
}

void TestAnalysisHandover::answersTheCaptureProgram()
{
    QFETCH(bool, image);
    QFETCH(bool, server);
    QFETCH(QString, action);
    QFETCH(int, code);

    const QString name = QStringLiteral("NivoCaptureLocalServer%1").arg(QCoreApplication::applicationPid());
    QLocalServer::removeServer(name);
    QLocalServer listener;
    QVERIFY(listener.listen(name));
    int connections = 0;
    int disconnects = 0;
    QList<QJsonObject> frames;
    connect(&listener, &QLocalServer::newConnection, this, [&]() {
        while (QLocalSocket *s = listener.nextPendingConnection()) {
            ++connections;
            const auto read = [&frames, s]() {
                QDataStream in(s);
                in.setVersion(QDataStream::Qt_5_12);
                for (;;) {
                    in.startTransaction();
                    QByteArray frame;
                    in >> frame;
                    if (!in.commitTransaction())
                        return;
                    frames << QJsonDocument::fromJson(frame).object();
                }
            };
            connect(s, &QLocalSocket::readyRead, this, read);
            connect(s, &QLocalSocket::disconnected, this, [&disconnects]() { ++disconnects; });
            read();
        }
    });

    QTemporaryDir home;
    QProcess p;
    p.setProcessEnvironment(PrivateEnvironment::forHome(home.path()));
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{image ? m_image : m_dir.filePath("missing.tif"), "--imageInvert", "--grayLow=0", "--grayHigh=20000"};
    if (server)
        args << "--serverPort=" + name;
    QByteArray output;
    connect(&p, &QProcess::readyRead, this, [&]() { output += p.readAll(); });
    p.start(AnalysisProcess::program(), args);
    QVERIFY(p.waitForStarted(10000));

    if (server) {
        QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(disconnects, 1, 10000);
        QCOMPARE(frames.first().value("action").toString(), action);
        if (action == "imageOpenFailed")
            QCOMPARE(frames.first().value("code").toInt(), code);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(output.contains("sendMsgToCapture, no capture program to tell"), 30000);
    }
    // The program keeps its window open either way.
    QCOMPARE(p.state(), QProcess::Running);
    // No stored language and a system that is not Chinese: English from the start.
    QTRY_VERIFY(output.contains("load translator \"en\" : true"));
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, output.constData());
    QCoreApplication::processEvents();
    // One message in all: nothing came after the first frame.
    QCOMPARE(frames.size(), server ? 1 : 0);
    QCOMPARE(connections, server ? 1 : 0);
}

void TestAnalysisHandover::badOptionEndsBeforeAnyWindow()
{
    QTemporaryDir home;
    QProcessEnvironment env = PrivateEnvironment::forHome(home.path());
    // No display at all: a window could not be made, so an exit code of 1 shows none was tried.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(AnalysisProcess::program(), {m_image, "--grayLo=5"});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardError().contains("grayLo"));
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TestAnalysisHandover)
#include "tst_analysis_handover.moc"
