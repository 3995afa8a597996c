#pragma once
// Tells whether another instance of the capture program runs for this user. Holds the
// single-instance lock for its whole life (start-up keeps it until the program ends); the
// kernel releases the lock when the process ends, however it ends.
#include <QObject>
#include <QString>

#include <memory>

class WzInstanceLock;

class WzAppSingleton : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool appInstanceAlready READ appInstanceAlready CONSTANT)
public:
    // lockFilePath: empty for the per-user default. A lock that cannot be taken for another reason
    // than a running instance is logged and counts as no other instance, so the program still runs.
    explicit WzAppSingleton(QObject *parent = nullptr, const QString &lockFilePath = QString());
    ~WzAppSingleton() override;

    bool appInstanceAlready() const { return m_appInstanceAlready; }

    // Name of the lock (and of its file in the user's runtime folder).
    static QString lockName();

private:
    std::unique_ptr<WzInstanceLock> m_lock;
    bool m_appInstanceAlready = false;
};
