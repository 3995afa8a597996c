#include "WzMessageHandler.h"

#include "NivoLogToQml.h"
#include "WzLogFile.h"

#include <QList>
#include <QRecursiveMutex>

namespace WzMessageHandler {

namespace {
struct State {
    QRecursiveMutex mutex;
    QList<NivoLogToQml *> listeners;
    WzLogFile *logFile = nullptr;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

State &state()
{
    // Never destroyed: messages may still arrive while static objects are torn down.
    static State *s = new State;
    return *s;
}

thread_local int t_depth = 0;

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    State &s = state();
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&s.mutex);
        ++t_depth;
        if (t_depth == 1 && type != QtDebugMsg) {
            for (NivoLogToQml *listener : qAsConst(s.listeners))
                emit listener->message(type, message);
        }
        if (s.logFile)
            s.logFile->append(type, message);
        --t_depth;
        previous = s.previous;
    }
    if (previous)
        previous(type, context, message);
}
} // namespace

void install()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.installed)
        return;
    s.previous = qInstallMessageHandler(handle);
    s.installed = true;
}

void uninstall()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.installed)
        return;
    qInstallMessageHandler(s.previous);
    s.previous = nullptr;
    s.installed = false;
}

void addListener(NivoLogToQml *listener)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.listeners.append(listener);
}

void removeListener(NivoLogToQml *listener)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.listeners.removeAll(listener);
}

int listenerCount()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.listeners.size();
}

void setLogFile(WzLogFile *file)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.logFile = file;
}

} // namespace WzMessageHandler
