// Hand-over to the analysis program: the argument list, a stub program that records what it was
// started with, a missing or non-executable program, and the answer over the local socket.
#include "WzAnalysisLauncher.h"
#include "WzCaptureRegistration.h"
#include "WzFileUrl.h"
#include "WzImageService.h"
#include "WzLocalServer.h"

#include <QDataStream>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

// Checks how WzImageService hands an image to the analysis program through WzAnalysisLauncher.
// arguments() turns an image's JSON facts into a command line; a shell-script stub, installed with
// setProgramPathForTesting, stands in for the program and records what it was started with; and
// WzLocalServer receives JSON frames over a local socket that the service turns into its
// imageOpened and imageOpenFailed signals. cleanup() clears the program path after every test, so
// no stub reaches the next one.
class TestImageHandover : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void argumentList_data();
    void argumentList();
    void stubProgramGetsTheExactList();
    void missingOrNonExecutableProgram();
    void socketFramesBecomeSignals();

private:
    QString writeStub(const QString &name, QFile::Permissions permissions);
    QTemporaryDir m_dir;
};

void TestImageHandover::initTestCase()
{
    QVERIFY(m_dir.isValid());
    registerCaptureTypes();
}

void TestImageHandover::cleanup() { WzAnalysisLauncher::setProgramPathForTesting(QString()); }

QString TestImageHandover::writeStub(const QString &name, QFile::Permissions permissions)
{
    // Returns an empty string when the file cannot be opened; the permissions passed in decide
    // whether the stub can be run.
    const QString path = m_dir.filePath(name);
    QFile stub(path);
    if (!stub.open(QIODevice::WriteOnly))
        return QString();
    // One argument per line, written under another name first so the test never reads half a file.
    stub.write("#!/bin/sh\n"
               "out=\"$(dirname \"$0\")/args\"\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
               "mv \"$out.part\" \"$out.txt\"\n");
    stub.close();
    // Permissions are set after closing, so the same writer yields both a runnable stub and a
    // non-runnable one.
    stub.setPermissions(permissions);
    return path;
}

void TestImageHandover::argumentList_data()
{
    QTest::addColumn<QJsonObject>("info");
    QTest::addColumn<QStringList>("expected");
    const QString tif = QStringLiteral("/data/gel 1.tif");
    // The serverPort argument carries the server name passed in, here S; grayLow 1234.6 is rounded
    // to 1235, and code 0 adds the bare --imageInvert flag.
    QTest::newRow("catalogue code 0, rounded window")
        << QJsonObject{{"imageFile", tif}, {"imageInvert", 0}, {"grayLow", 1234.6}, {"grayHigh", 60000}}
        << QStringList{tif, "--imageInvert", "--grayLow=1235", "--grayHigh=60000", "--serverPort=S"};
    // Codes 2 and 4 leave --imageInvert out.
    QTest::newRow("code 2: not inverted") << QJsonObject{{"imageFile", tif}, {"imageInvert", 2}, {"grayLow", 10}, {"grayHigh", 20}}
                                          << QStringList{tif, "--grayLow=10", "--grayHigh=20", "--serverPort=S"};
    // Numbers given as text are parsed, and 7.4 rounds to 7.
    QTest::newRow("code 4: not inverted, text numbers")
        << QJsonObject{{"imageFile", tif}, {"imageInvert", "4"}, {"grayLow", "7.4"}, {"grayHigh", "9"}}
        << QStringList{tif, "--grayLow=7", "--grayHigh=9", "--serverPort=S"};
    // A file URL is turned back into the local path; with no code and no window the flag is
    // present and both bounds are 0.
    QTest::newRow("file URL, nothing else") << QJsonObject{{"imageFile", WzFileUrl::fromLocalPath(tif)}}
                                            << QStringList{tif, "--imageInvert", "--grayLow=0", "--grayHigh=0", "--serverPort=S"};
}

void TestImageHandover::argumentList()
{
    QFETCH(QJsonObject, info);
    QFETCH(QStringList, expected);
    QCOMPARE(WzAnalysisLauncher::arguments(info, QStringLiteral("S")), expected);
}

void TestImageHandover::stubProgramGetsTheExactList()
{
    // The process id in the name keeps parallel test runs from sharing a server; the service is
    // expected to pass this server's name as --serverPort.
    WzLocalServer server(nullptr, QStringLiteral("NivoHandoverTest%1").arg(QCoreApplication::applicationPid()));
    WzAnalysisLauncher::setProgramPathForTesting(
        writeStub(QStringLiteral("analysis stub"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    WzImageService service;
    // Spaces and a ';' stay inside one argument: no shell between us and the program.
    const QString image = m_dir.filePath(QStringLiteral("a b;c.tif"));
    // The answer comes back before the stub has necessarily written its file, so the test polls
    // for args.txt for up to ten seconds.
    const QJsonObject result = service.analysisImage(
        QJsonObject{{"imageFile", image}, {"imageInvert", 0}, {"grayLow", 1234.6}, {"grayHigh", 5000}});
    QCOMPARE(result.value("code").toInt(), 0);
    QVERIFY(!result.contains("msg"));
    QFile args(m_dir.filePath(QStringLiteral("args.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(args.exists(), 10000);
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{image, "--imageInvert", "--grayLow=1235", "--grayHigh=5000",
                                 "--serverPort=" + server.serverName()}));
}

void TestImageHandover::missingOrNonExecutableProgram()
{
    WzImageService service;
    const QString notExecutable = writeStub(QStringLiteral("plain stub"), QFile::ReadOwner | QFile::WriteOwner);
    // A path that does not exist, a file without execute permission and a folder all give code −1
    // with the same fixed message.
    for (const QString &program : {m_dir.filePath(QStringLiteral("absent")), notExecutable, m_dir.path()}) {
        WzAnalysisLauncher::setProgramPathForTesting(program);
        const QJsonObject result = service.analysisImage(QJsonObject{{"imageFile", "/x.tif"}});
        QCOMPARE(result.value("code").toInt(), -1);
        QCOMPARE(result.value("msg").toString(), QStringLiteral("分析软件没有找到"));
    }
}

void TestImageHandover::socketFramesBecomeSignals()
{
    const QString name = QStringLiteral("NivoHandoverFrames%1").arg(QCoreApplication::applicationPid());
    WzLocalServer server(nullptr, name);
    QVERIFY(server.isListening());
    // Made after start-up's server, as the image page is: the registration tells it where to listen.
    WzImageService service;
    QSignalSpy opened(&service, &WzImageService::analysisImageOpened);
    QSignalSpy failed(&service, &WzImageService::analysisImageOpenFailed);
    QLocalSocket socket;
    socket.connectToServer(name);
    QVERIFY(socket.waitForConnected(5000));
    QDataStream out(&socket);
    // Each frame is written as a QDataStream byte array holding one JSON document, with this
    // stream version.
    out.setVersion(18);
    // An action the service does not know must raise neither signal.
    out << QJsonDocument(QJsonObject{{"action", "somethingElse"}}).toJson();
    out << QJsonDocument(QJsonObject{{"action", "imageOpenFailed"}}).toJson();
    out << QJsonDocument(QJsonObject{{"action", "imageOpened"}}).toJson();
    QVERIFY(socket.waitForBytesWritten(5000));
    // The test waits for the last frame's signal and then expects the earlier imageOpenFailed
    // frame to have raised exactly one failure, and the unknown action none.
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 10000);
    QCOMPARE(failed.count(), 1);
}

QTEST_MAIN(TestImageHandover)
#include "tst_image_handover.moc"
