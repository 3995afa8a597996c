#pragma once
// The capture program's back channel: the analysis program connects to this local socket and
// sends length-prefixed JSON frames ({"action": "imageOpened"}, {"action": "disconnect"}).
// Listens at once on "NivoCaptureLocalServer<pid>", reachable only by the current user.
// One per program, created by start-up and reachable through instance() while it lives.
// Lives on the GUI thread; each connection is a WzLocalServerService child of the server.
//
// The server keeps itself reachable: when it stops listening (an accept that fails, for example
// with the descriptor table full, closes the socket) it logs that and listens again after a
// delay that doubles up to kMaxRetryDelayMs while listening fails. At most kDefaultMaxConnections
// connections are served at once; further ones are closed at once.
#include <QJsonDocument>
#include <QLocalServer>
#include <QString>
#include <QTimer>

class WzLocalServer : public QLocalServer {
    Q_OBJECT
public:
    static constexpr int kDefaultIdleTimeoutMs = 30000;
    static constexpr int kDefaultMaxConnections = 32;
    static constexpr int kWatchIntervalMs = 1000;
    static constexpr int kFirstRetryDelayMs = 100;
    static constexpr int kMaxRetryDelayMs = 10000;

    // name: empty for defaultName(). Failure to listen is logged; the object stays usable.
    explicit WzLocalServer(QObject *parent = nullptr, const QString &name = QString());
    ~WzLocalServer() override;

    // The server of this process; null before start-up made it and after it is gone.
    static WzLocalServer *instance();
    // "NivoCaptureLocalServer" followed by this process's id.
    static QString defaultName();

    // A connection that completes no frame for this long is dropped (applies to new connections).
    void setIdleTimeout(int ms) { m_idleTimeoutMs = ms; }
    int idleTimeout() const { return m_idleTimeoutMs; }

    void setMaxConnections(int count) { m_maxConnections = count; }
    int connectionCount() const { return m_connections; }
    // How often the listening state is checked, and the first delay before listening again.
    void setRetryTiming(int watchIntervalMs, int firstRetryDelayMs);

signals:
    void action(QJsonDocument jsonDocument);

protected:
    void incomingConnection(quintptr socketDescriptor) override;

private:
    void watch();
    void retry();

    QString m_name;
    int m_idleTimeoutMs = kDefaultIdleTimeoutMs;
    int m_maxConnections = kDefaultMaxConnections;
    int m_connections = 0;
    bool m_refusing = false;
    int m_firstRetryDelayMs = kFirstRetryDelayMs;
    int m_retryDelayMs = kFirstRetryDelayMs;
    QTimer m_watch;
    QTimer m_retry;
};
