#pragma once
// One connection of the local server. Reads frames (a 32-bit big-endian length, then that many
// bytes of JSON, as a QDataStream of version 5.12 writes a byte array) and turns each into an
// action signal; "disconnect" closes the connection instead.
// Every complete frame in the buffer is handled on each read notification. A frame announced
// longer than kMaxFrameBytes, or a connection that completes no frame within the timeout (even
// one that keeps sending single bytes), drops the connection.
// Owns its socket; deletes itself (and the socket) when the connection ends.
#include <QDataStream>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QObject>
#include <QTimer>

class WzLocalServerService : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 kMaxFrameBytes = 64 * 1024;

    // Takes ownership of a connected socket.
    WzLocalServerService(QLocalSocket *socket, int idleTimeoutMs, QObject *parent = nullptr);

signals:
    void action(QJsonDocument jsonDocument);

public slots:
    void readyRead();

private:
    void handleFrame(const QByteArray &frame);
    void onIdle();

    QLocalSocket *m_socket;
    QDataStream m_stream;
    QTimer m_idleTimer;
};
