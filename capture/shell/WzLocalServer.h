#pragma once
// The capture program's back channel: the analysis program connects to this local socket and
// sends length-prefixed JSON frames ({"action": "imageOpened"}, {"action": "disconnect"}).
// Listens at once on "NivoCaptureLocalServer<pid>", reachable only by the current user.
// One per program, created by start-up and reachable through instance() while it lives.
// Lives on the GUI thread; each connection is a WzLocalServerService child of the server.
#include <QJsonDocument>
#include <QLocalServer>
#include <QString>

class WzLocalServer : public QLocalServer {
    Q_OBJECT
public:
    static constexpr int kDefaultIdleTimeoutMs = 30000;

    // name: empty for defaultName(). Failure to listen is logged; the object stays usable.
    explicit WzLocalServer(QObject *parent = nullptr, const QString &name = QString());
    ~WzLocalServer() override;

    // The server of this process; null before start-up made it and after it is gone.
    static WzLocalServer *instance();
    // "NivoCaptureLocalServer" followed by this process's id.
    static QString defaultName();

    // A connection that sends nothing for this long is dropped (applies to new connections).
    void setIdleTimeout(int ms) { m_idleTimeoutMs = ms; }
    int idleTimeout() const { return m_idleTimeoutMs; }

signals:
    void action(QJsonDocument jsonDocument);

protected:
    void incomingConnection(quintptr socketDescriptor) override;

private:
    int m_idleTimeoutMs = kDefaultIdleTimeoutMs;
};
