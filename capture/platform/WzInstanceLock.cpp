/*
 * Opens the lock file and tries an exclusive flock without waiting, recording the result as
 * Acquired, HeldElsewhere or Failed. The descriptor stays open only while the lock is held, and
 * the destructor releases it.
 */
#include "WzInstanceLock.h"

#include "WzSystemError.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

WzInstanceLock::WzInstanceLock(const QString &lockFilePath) : m_path(lockFilePath)
{
    if (m_path.isEmpty()) {
        m_errorText = QStringLiteral("no lock file path");
        return;
    }
    const QByteArray encoded = QFile::encodeName(m_path);
    // O_NOFOLLOW: a planted symbolic link must not make us create or lock some other file.
    do {
        m_fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        m_errorText = WzSystemError::failure(QStringLiteral("open"), errno);
        return;
    }
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        m_state = State::Acquired;
        return;
    }
    // EWOULDBLOCK means another open of the file holds the lock, and any other error leaves the
    // state Failed with errorText set. In both cases the descriptor is closed, so the destructor
    // has nothing to release.
    if (errno == EWOULDBLOCK) {
        m_state = State::HeldElsewhere;
    } else {
        m_errorText = WzSystemError::failure(QStringLiteral("flock"), errno);
    }
    ::close(m_fd);
    m_fd = -1;
}

WzInstanceLock::~WzInstanceLock()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

QString WzInstanceLock::defaultPath(const QString &name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // mkpath also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    return folder + QLatin1Char('/') + name + QStringLiteral(".lock");
}
