/*
 * Maps event names to POSIX semaphore names and posts the semaphore of an event that a launcher
 * created.
 */
#include "WzNamedEvent.h"

#include "WzSystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <semaphore.h>

namespace WzNamedEvent {

QByteArray systemName(const QString &name)
{
    QByteArray encoded = name.toLocal8Bit();
    if (!encoded.startsWith('/'))
        encoded.prepend('/');
    return encoded;
}

bool set(const QString &name, QString *failure)
{
    sem_t *sem = ::sem_open(systemName(name).constData(), 0);
    if (sem == SEM_FAILED) {
        if (failure)
            *failure = WzSystemError::failure(QStringLiteral("sem_open"), errno);
        return false;
    }
    bool ok = true;
    int value = 0;
    // Posts only when the count is zero or cannot be read. After the first set the value is 1, so
    // later calls skip the post.
    if (::sem_getvalue(sem, &value) != 0 || value <= 0) {
        if (::sem_post(sem) != 0) {
            ok = false;
            if (failure)
                *failure = WzSystemError::failure(QStringLiteral("sem_post"), errno);
        }
    }
    ::sem_close(sem);
    return ok;
}

} // namespace WzNamedEvent
