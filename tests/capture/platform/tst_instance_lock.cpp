// The single-instance lock: one holder at a time, released when the holder ends in any way,
// never inherited by programs the holder starts.
#include "WzInstanceLock.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

// Each lock is held by one WzInstanceLock object and released when that object is destroyed.
class TestInstanceLock : public QObject {
    Q_OBJECT
private slots:
    void secondHolderIsRefusedUntilFirstGoes();
    void crashedHolderDoesNotBlock();
    void childProgramDoesNotInheritLock();
    void unusablePathFailsWithText();
    void defaultPathIsInRuntimeFolder();
};

void TestInstanceLock::secondHolderIsRefusedUntilFirstGoes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Nivo Capture.lock");
    {
        // The lock file's name includes a space, as real default paths can.
        WzInstanceLock first(path);
        QCOMPARE(first.state(), WzInstanceLock::State::Acquired);
        // flock() locks per open file, so a second open in this process competes like another process.
        WzInstanceLock second(path);
        QCOMPARE(second.state(), WzInstanceLock::State::HeldElsewhere);
        QVERIFY(second.errorText().isEmpty());
    }
    // Both earlier locks were released at the end of the block, so a new one is acquired.
    WzInstanceLock third(path);
    QCOMPARE(third.state(), WzInstanceLock::State::Acquired);
    // The lock file must not be readable by group or others, nor writable by others.
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
}

void TestInstanceLock::crashedHolderDoesNotBlock()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lock");
    // The child writes one byte through the pipe once it has tried the lock, so the parent does
    // not check before the child holds it.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        WzInstanceLock lock(path);
        const char c = lock.state() == WzInstanceLock::State::Acquired ? 'y' : 'n';
        // The byte count is ignored; the parent's read checks that the byte arrived.
        [[maybe_unused]] ssize_t n = ::write(ready[1], &c, 1);
        ::pause(); // killed below without any clean-up
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
    ::close(ready[0]);
    QCOMPARE(c, 'y');
    {
        // While the child lives, a lock in this process is refused.
        WzInstanceLock whileAlive(path);
        QCOMPARE(whileAlive.state(), WzInstanceLock::State::HeldElsewhere);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    // Reaping the child first ensures its process is gone before the lock is tried again.
    QCOMPARE(::waitpid(child, &status, 0), child);
    WzInstanceLock afterCrash(path);
    // The system frees the lock of a killed holder, so no stale file blocks a new holder.
    QCOMPARE(afterCrash.state(), WzInstanceLock::State::Acquired);
}

void TestInstanceLock::childProgramDoesNotInheritLock()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lock");
    QProcess child;
    {
        WzInstanceLock lock(path);
        QCOMPARE(lock.state(), WzInstanceLock::State::Acquired);
        // cat stays alive holding whatever descriptors it was given, across the release below.
        child.start("/bin/cat", QStringList()); // stays alive until its input closes
        QVERIFY(child.waitForStarted());
    }
    // The lock is acquired while cat still runs, so the started program did not keep the lock file
    // open.
    WzInstanceLock next(path);
    QCOMPARE(next.state(), WzInstanceLock::State::Acquired);
    // Closing cat's input makes it exit, so the test does not leave it running.
    child.closeWriteChannel();
    QVERIFY(child.waitForFinished());
}

void TestInstanceLock::unusablePathFailsWithText()
{
    QTemporaryDir dir;
    // A missing folder fails with a readable reason.
    WzInstanceLock missingFolder(dir.filePath("no/such/folder/lock"));
    QCOMPARE(missingFolder.state(), WzInstanceLock::State::Failed);
    QVERIFY2(missingFolder.errorText().contains("open failed with error"), qPrintable(missingFolder.errorText()));

    // A planted link is not followed.
    const QString target = dir.filePath("target");
    const QString link = dir.filePath("link");
    QVERIFY(QFile::link(target, link));
    // The lock file is a link to a missing target; opening it must fail and must not create the
    // target.
    WzInstanceLock viaLink(link);
    QCOMPARE(viaLink.state(), WzInstanceLock::State::Failed);
    QVERIFY(!QFile::exists(target));

    WzInstanceLock empty(QString{});
    QCOMPARE(empty.state(), WzInstanceLock::State::Failed);
}

void TestInstanceLock::defaultPathIsInRuntimeFolder()
{
    QTemporaryDir runtime;
    // Owner-only permissions are set on the runtime folder before the path is asked for.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString path = WzInstanceLock::defaultPath("Nivo Capture");
    // The variable is restored before the comparison, so a failed check does not leave it changed.
    qputenv("XDG_RUNTIME_DIR", saved);
    QCOMPARE(path, runtime.path() + "/Nivo Capture.lock");
}

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instance_lock.moc"
