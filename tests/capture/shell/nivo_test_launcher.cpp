// A small launcher as an outside program would be: it makes the two launcher events, starts the
// program with their names, and reports what it hears, one line each on standard output:
//   "pid <n>"     the program was started
//   "started"     the program set the started event
//   "exiting"     the program set the exiting event (looked at once the program has ended)
//   "exit <code>" the program ended normally with this code ("crashed" otherwise)
// Exit code 0 when both events were heard and the program ended with 0, else 1.
// Usage: nivo_test_launcher PROGRAM [ARGUMENTS...]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

namespace {
void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

struct Event {
    QByteArray name;
    sem_t *sem = SEM_FAILED;
    explicit Event(const char *tag) : name("/nivo-launcher-" + QByteArray::number(qint64(::getpid())) + "-" + tag)
    {
        ::sem_unlink(name.constData());
        sem = ::sem_open(name.constData(), O_CREAT | O_EXCL, 0600, 0);
    }
    ~Event()
    {
        if (sem != SEM_FAILED)
            ::sem_close(sem);
        ::sem_unlink(name.constData());
    }
    bool waitFor(int ms)
    {
        timespec deadline;
        ::clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += ms / 1000;
        deadline.tv_nsec += long(ms % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        int rc;
        do {
            rc = ::sem_timedwait(sem, &deadline);
        } while (rc != 0 && errno == EINTR);
        return rc == 0;
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: nivo_test_launcher PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const QString program = args.takeFirst();
    Event started("started"), exiting("exiting");
    if (started.sem == SEM_FAILED || exiting.sem == SEM_FAILED) {
        std::perror("sem_open");
        return 2;
    }
    args << "--startedEvent" << QString::fromLocal8Bit(started.name) << "--exitingEvent"
         << QString::fromLocal8Bit(exiting.name);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(program, args);
    if (!child.waitForStarted(10000)) {
        say("failed to start");
        return 1;
    }
    say("pid " + QByteArray::number(child.processId()));

    bool heardStarted = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && child.state() == QProcess::Running) {
        if (started.waitFor(100)) {
            heardStarted = true;
            say("started");
            break;
        }
        child.waitForFinished(0);
    }
    child.waitForFinished(120000);
    if (!heardStarted && ::sem_trywait(started.sem) == 0) {
        heardStarted = true;
        say("started");
    }
    const bool heardExiting = ::sem_trywait(exiting.sem) == 0;
    if (heardExiting)
        say("exiting");
    const bool normal = child.state() == QProcess::NotRunning && child.exitStatus() == QProcess::NormalExit;
    say(normal ? "exit " + QByteArray::number(child.exitCode()) : QByteArray("crashed"));
    return heardStarted && heardExiting && normal && child.exitCode() == 0 ? 0 : 1;
}
