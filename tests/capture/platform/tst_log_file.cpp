// The program's own log file: timestamped lines, written through at once, whole lines from
// many threads, never failing the caller.
#include "WzLogFile.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>
#include <vector>

// The open, append and close calls are made directly, so these checks do not depend on Qt's
// message handler.
class TestLogFile : public QObject {
    Q_OBJECT
private slots:
    void appendsTimestampedLinesThrough();
    void reopeningAppendsToExistingFile();
    void linesFromManyThreadsStayWhole();
    void unusableFolderFails();
};

namespace {
// Returns no lines if the file cannot be opened; empty lines, including the one after the last
// newline, are skipped.
QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}
} // namespace

void TestLogFile::appendsTimestampedLinesThrough()
{
    QTemporaryDir dir;
    // The folder does not exist yet; open is expected to create the whole chain.
    const QString folder = dir.filePath("Desktop/Org/Nivo Capture");
    WzLogFile log;
    // Appending before open writes nothing, which is why only three lines are counted later.
    log.append(QtWarningMsg, "before open"); // closed: dropped silently
    QString failure;
    QVERIFY2(log.open(folder, "Nivo Capture.log", &failure), qPrintable(failure));
    QVERIFY(log.isOpen());
    QCOMPARE(log.path(), folder + "/Nivo Capture.log");

    log.append(QtInfoMsg, "Current path: /opt/nivo");
    log.append(QtWarningMsg, QString::fromUtf8("数据库打开失败"));
    log.append(QtDebugMsg, "debug too");
    // Readable while still open: nothing waits in a buffer.
    const QStringList lines = readLines(log.path());
    QCOMPARE(lines.size(), 3);
    // Each line starts with a millisecond timestamp in square brackets and a space.
    const QRegularExpression stamp("^\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\] ");
    for (const QString &line : lines)
        QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
    QVERIFY(lines[0].endsWith("] info: Current path: /opt/nivo"));
    QVERIFY(lines[1].endsWith(QString::fromUtf8("] warning: 数据库打开失败")));
    QVERIFY(lines[2].endsWith("] debug: debug too"));

    log.close();
    // Appending after close writes nothing, and the file keeps its three lines.
    log.append(QtWarningMsg, "after close");
    QCOMPARE(readLines(folder + "/Nivo Capture.log").size(), 3);
}

void TestLogFile::reopeningAppendsToExistingFile()
{
    QTemporaryDir dir;
    {
        WzLogFile log;
        QVERIFY(log.open(dir.path(), "a.log"));
        log.append(QtInfoMsg, "first run");
    }
    WzLogFile log;
    // A second open of the same name adds to the existing file instead of truncating it.
    QVERIFY(log.open(dir.path(), "a.log"));
    log.append(QtInfoMsg, "second run");
    const QStringList lines = readLines(dir.filePath("a.log"));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith("first run"));
    QVERIFY(lines[1].endsWith("second run"));
}

void TestLogFile::linesFromManyThreadsStayWhole()
{
    QTemporaryDir dir;
    WzLogFile log;
    QVERIFY(log.open(dir.path(), "t.log"));
    // 4 threads of 500 lines give 2000 lines; at least half, 1000, must survive the reopen below.
    const int threads = 4, perThread = 500;
    const QString payload(200, QChar('x'));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                log.append(QtInfoMsg, QString("t%1 %2 %3").arg(t).arg(i).arg(payload));
        });
    // Closing and opening while others write must neither crash nor tear lines.
    log.open(dir.path(), "t.log");
    for (auto &w : workers)
        w.join();
    const QStringList lines = readLines(dir.filePath("t.log"));
    QVERIFY(lines.size() >= threads * perThread - threads * perThread / 2);
    for (const QString &line : lines)
        QVERIFY2(line.endsWith(payload) && line.count(']') == 1, qPrintable(line.left(80)));
}

void TestLogFile::unusableFolderFails()
{
    QTemporaryDir dir;
    // A plain file where a folder is needed makes the folder path below impossible to create.
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WzLogFile log;
    QString failure;
    QVERIFY(!log.open(dir.filePath("file/sub"), "x.log", &failure));
    QVERIFY(!failure.isEmpty());
    QVERIFY(!log.isOpen());
    // An empty folder is refused too.
    QVERIFY(!log.open(QString(), "x.log"));
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_log_file.moc"
