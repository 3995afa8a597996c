/*
 * Routes every Qt message through one process-wide handler. install() puts handle() in place and
 * remembers the handler it replaced. Each message goes to the registered listeners as a signal,
 * except debug messages and nested ones. It is also appended to an attached log file, and then
 * passed to the previous handler. Listeners and the log file are set from outside through
 * addListener() and setLogFile(). All state sits in one object guarded by a recursive mutex. The
 * previous handler is called after the lock is released, so it can take its time.
 */
#include "WzMessageHandler.h"

#include "NivoLogToQml.h"
#include "WzLogFile.h"

#include <QList>

#include <mutex>

namespace WzMessageHandler {

namespace {
// The shared state behind every function here. It is reached only through state().
struct State {
    // A standard mutex rather than a Qt one, so thread checkers see the locking.
    std::recursive_mutex mutex;
    QList<NivoLogToQml *> listeners;
    // The pointer is not owned. Whoever calls setLogFile() clears it before destroying the file.
    WzLogFile *logFile = nullptr;
    // This is what qInstallMessageHandler() returned. It can be null.
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

State &state()
{
    // Never destroyed: messages may still arrive while static objects are torn down.
    static State *s = new State;
    return *s;
}

// Counts how deeply handle() is nested on this thread. Only the outermost call, at depth 1,
// signals the listeners.
thread_local int t_depth = 0;

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    State &s = state();
    // Copied while locked and called after unlocking, so uninstall() on another thread cannot
    // change it mid-call.
    QtMessageHandler previous = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        ++t_depth;
        // The depth check stops a message logged from a listener's slot from reaching the
        // listeners again. That message still goes to the log file.
        if (t_depth == 1 && type != QtDebugMsg) {
            for (NivoLogToQml *listener : qAsConst(s.listeners))
                emit listener->message(type, message);
        }
        // The log file also gets debug messages, which listeners never see.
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
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.installed)
        return;
    // The handler that is replaced is kept, so handle() can chain to it and uninstall() can
    // restore it.
    s.previous = qInstallMessageHandler(handle);
    s.installed = true;
}

void uninstall()
{
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.installed)
        return;
    qInstallMessageHandler(s.previous);
    s.previous = nullptr;
    s.installed = false;
}

void addListener(NivoLogToQml *listener)
{
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Adding the same listener twice means it is signalled twice per message.
    s.listeners.append(listener);
}

void removeListener(NivoLogToQml *listener)
{
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.listeners.removeAll(listener);
}

int listenerCount()
{
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.listeners.size();
}

void setLogFile(WzLogFile *file)
{
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.logFile = file;
}

} // namespace WzMessageHandler
