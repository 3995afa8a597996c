#pragma once
// Single-instance lock: an exclusive flock() on a per-user lock file. The kernel drops the lock
// when the holding process ends in any way, so a crashed instance never blocks the next start.
// The descriptor is close-on-exec: programs started by the holder (the analysis program) must not
// inherit the lock and keep it alive after the holder has gone.
#include <QString>

class WzInstanceLock {
public:
    enum class State {
        Acquired,      // this process holds the lock
        HeldElsewhere, // another process holds it
        Failed         // the lock file could not be opened or locked (see errorText())
    };

    // Opens (creating it if needed, mode 0600) the lock file and tries the lock without waiting.
    explicit WzInstanceLock(const QString &lockFilePath);
    // Releases the lock and closes the file. The file itself stays: removing it would let a
    // third process lock a fresh file while a second still waits on the old one.
    ~WzInstanceLock();
    WzInstanceLock(const WzInstanceLock &) = delete;
    WzInstanceLock &operator=(const WzInstanceLock &) = delete;

    State state() const { return m_state; }
    QString errorText() const { return m_errorText; }

    // The per-user lock file for a name: in the user's runtime folder (private to the user,
    // XDG_RUNTIME_DIR or Qt's fallback), "<name>.lock". Empty when there is no such folder.
    static QString defaultPath(const QString &name);

private:
    QString m_path;
    QString m_errorText;
    int m_fd = -1;
    State m_state = State::Failed;
};
