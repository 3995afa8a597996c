#pragma once
// The process's message handler. Every message goes, in this order, to the live NivoLogToQml
// objects (all but debug messages), to the program's log file when one is attached, and once to
// the handler that was installed before this one.
//
// Thread safety: messages come from any thread. The listener list and the log file pointer are
// guarded by one recursive mutex, and listeners are signalled while it is held, so a listener
// cannot be destroyed halfway through an emission on another thread. Signals to GUI-thread
// listeners from other threads are queued, so the lock is held only briefly there. A message
// logged by a listener's own slot (same thread, direct connection) must not reach the listeners
// again, which would recurse without end: Qt prints such nested messages itself, and the handler
// keeps its own per-thread guard as well, so it stays safe should it ever be called nested.
#include <QString>
#include <QtGlobal>

class NivoLogToQml;
class WzLogFile;

namespace WzMessageHandler {
// Installs the handler and keeps the one it replaces. Installing twice keeps the first previous.
void install();
// Puts the previous handler back.
void uninstall();

void addListener(NivoLogToQml *listener);
// Removes every entry for the listener; after return it receives no further emission.
void removeListener(NivoLogToQml *listener);
int listenerCount();

// Attaches the log file that receives every message (nullptr detaches). The caller keeps
// ownership and detaches before destroying it.
void setLogFile(WzLogFile *file);
} // namespace WzMessageHandler
