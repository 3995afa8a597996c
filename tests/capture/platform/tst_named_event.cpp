// Launcher events as POSIX named semaphores: set only when a launcher made them, set once.
#include "WzNamedEvent.h"

#include <QtTest>

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

// Each named semaphore is made by the test as a launcher would, so only setting is checked.
class TestNamedEvent : public QObject {
    Q_OBJECT
private slots:
    void setsAnExistingEventOnce_data();
    void setsAnExistingEventOnce();
    void missingEventIsReportedAndNotCreated();
};

namespace {
// The process ID keeps names from clashing with other runs of the test.
QString uniqueName(const char *tag) { return QString("nivo-test-%1-%2").arg(::getpid()).arg(tag); }
// Returns −1 if the value cannot be read.
int valueOf(sem_t *sem)
{
    int v = -1;
    sem_getvalue(sem, &v);
    return v;
}
} // namespace

void TestNamedEvent::setsAnExistingEventOnce_data()
{
    QTest::addColumn<bool>("leadingSlash");
    QTest::newRow("name as the launcher wrote it") << true;
    QTest::newRow("name without slash") << false;
}

void TestNamedEvent::setsAnExistingEventOnce()
{
    QFETCH(bool, leadingSlash);
    const QString name = uniqueName(leadingSlash ? "a" : "b");
    const QByteArray systemName = "/" + name.toLocal8Bit();
    // The system name always has exactly one leading slash, whether or not the given name has one.
    QCOMPARE(WzNamedEvent::systemName(leadingSlash ? "/" + name : name), systemName);
    // O_EXCL with value 0 creates a fresh, unset event, as the launcher does.
    sem_t *sem = sem_open(systemName.constData(), O_CREAT | O_EXCL, 0600, 0);
    QVERIFY(sem != SEM_FAILED);

    QString failure;
    QVERIFY(WzNamedEvent::set(leadingSlash ? "/" + name : name, &failure));
    QVERIFY(failure.isEmpty());
    QCOMPARE(valueOf(sem), 1);
    QVERIFY(WzNamedEvent::set(name));
    // Setting an event that is already set leaves its count at 1.
    QCOMPARE(valueOf(sem), 1); // still set, not counted twice

    // Once the launcher has taken it, setting again is seen again.
    QCOMPARE(sem_trywait(sem), 0);
    QVERIFY(WzNamedEvent::set(name));
    QCOMPARE(valueOf(sem), 1);

    sem_close(sem);
    // Unlinking removes the name, so later runs start clean.
    sem_unlink(systemName.constData());
}

void TestNamedEvent::missingEventIsReportedAndNotCreated()
{
    const QString name = uniqueName("missing");
    QString failure;
    QVERIFY(!WzNamedEvent::set(name, &failure));
    QCOMPARE(failure, QString("WARNING: sem_open failed with error 2 (No such file or directory)"));
    // A missing event is not created by set: opening it without O_CREAT still fails.
    QCOMPARE(sem_open(WzNamedEvent::systemName(name).constData(), 0), SEM_FAILED);

    // A slash inside the name is refused by sem_open, and the reason is reported.
    QVERIFY(!WzNamedEvent::set("bad/name", &failure));
    QVERIFY(failure.startsWith("WARNING: sem_open failed with error"));
}

QTEST_GUILESS_MAIN(TestNamedEvent)
#include "tst_named_event.moc"
