/*
 * Turns termination signals into an orderly quit through a socket pair. The signal handler writes
 * one byte to one end, and a QSocketNotifier on the other end wakes the event loop, which calls
 * QCoreApplication::quit there.
 */
#include "WzQuitOnSignal.h"

#include "WzLogUtil.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace WzQuitOnSignal {

namespace {
int g_pipe[2] = {-1, -1};

void onSignal(int)
{
    // Only async-signal-safe work here: wake the event loop through the pipe.
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &c, 1);
}
} // namespace

void install()
{
    // Installs only once, and only when an application object exists, because that object owns the
    // notifier.
    if (g_pipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        qCWarning(wzLogUtil) << "WzQuitOnSignal: socketpair failed";
        return;
    }
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [notifier] {
        // Disabled after the first byte, so repeated signals don't run the quit handler again.
        notifier->setEnabled(false);
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_pipe[0], &c, 1);
        qCInfo(wzLogUtil) << "Quit requested by signal";
        QCoreApplication::quit();
    });
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

} // namespace WzQuitOnSignal
