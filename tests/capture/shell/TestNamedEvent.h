#pragma once
// A launcher's named event for tests: created fresh (unique per process and tag), unlinked on exit.
#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

struct TestNamedEvent {
    QByteArray name;
    sem_t *sem;
    explicit TestNamedEvent(const char *tag)
        : name(QString("/nivo-test-%1-%2").arg(::getpid()).arg(tag).toLocal8Bit()),
          sem(sem_open(name.constData(), O_CREAT | O_EXCL, 0600, 0))
    {
    }
    ~TestNamedEvent()
    {
        if (sem != SEM_FAILED)
            sem_close(sem);
        sem_unlink(name.constData());
    }
    TestNamedEvent(const TestNamedEvent &) = delete;
    TestNamedEvent &operator=(const TestNamedEvent &) = delete;
    int value() const
    {
        int v = -1;
        sem_getvalue(sem, &v);
        return v;
    }
};
