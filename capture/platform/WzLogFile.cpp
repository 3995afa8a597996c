/*
 * Appends timestamped lines to a file opened in append mode, with one write call per line. A mutex
 * guards the descriptor and the path, so append, open, close and the getters may run on different
 * threads. open creates the folder and opens the file outside the lock and only sets the new
 * descriptor under it.
 */
#include "WzLogFile.h"

#include "WzSystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

WzLogFile::~WzLogFile() { close(); }

bool WzLogFile::open(const QString &folder, const QString &fileName, QString *failure)
{
    // Closing first means a failed open leaves the object closed instead of still writing to the
    // previous file.
    close();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        if (failure)
            *failure = QStringLiteral("cannot create the log folder \"%1\"").arg(folder);
        return false;
    }
    const QString path = folder + QLatin1Char('/') + fileName;
    int fd;
    do {
        // O_CLOEXEC keeps started programs from inheriting the log descriptor. The 0644 mode
        // applies only when the file is created.
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (failure)
            *failure = WzSystemError::failure(QStringLiteral("open \"%1\"").arg(path), errno);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fd = fd;
    m_path = path;
    return true;
}

void WzLogFile::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool WzLogFile::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fd >= 0;
}

QString WzLogFile::path() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

QString WzLogFile::levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("debug");
    case QtInfoMsg: return QStringLiteral("info");
    case QtWarningMsg: return QStringLiteral("warning");
    case QtCriticalMsg: return QStringLiteral("critical");
    case QtFatalMsg: return QStringLiteral("fatal");
    }
    // Reached only for a value outside the five named message types.
    return QStringLiteral("message");
}

void WzLogFile::append(QtMsgType type, const QString &message)
{
    // Formatting and UTF-8 encoding happen before the mutex is taken, so the lock is held only for
    // the write itself.
    const QString line = QStringLiteral("[%1] %2: %3\n")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                                  levelName(type), message);
    const QByteArray bytes = line.toUtf8();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0)
        return;
    // One write per line with O_APPEND: lines of several threads or processes never interleave.
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // write may accept fewer bytes than asked, so the loop continues from where it stopped. Calls
    // interrupted by a signal are retried.
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return; // disk full or similar: logging must never stop the program
        }
        data += n;
        left -= n;
    }
}
