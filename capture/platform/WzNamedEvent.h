#pragma once
// Launcher events: a launcher creates a POSIX named semaphore per event and passes its name; the
// program sets the event by posting it. The semaphore is opened without creating it, so a name
// that no launcher made is reported instead of leaving a stray semaphore behind.
// A set event stays set: setting it again does not raise the count further, so a launcher that
// waits once sees each event once however often the pages report it.
#include <QByteArray>
#include <QString>

namespace WzNamedEvent {
// The system name for an event name: a leading '/' is added when missing.
QByteArray systemName(const QString &name);
// Sets the event. False when it cannot be opened or posted; *failure then holds
// "WARNING: <call> failed with error <n> (<text>)".
bool set(const QString &name, QString *failure = nullptr);
} // namespace WzNamedEvent
