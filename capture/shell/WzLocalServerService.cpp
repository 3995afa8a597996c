#include "WzLocalServerService.h"

#include "WzLogCaptureShell.h"

#include <QDebug>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtEndian>

namespace {
// QDataStream writes a null byte array as this length and no bytes.
constexpr quint32 kNullByteArray = 0xFFFFFFFFu;
} // namespace

WzLocalServerService::WzLocalServerService(QLocalSocket *socket, int idleTimeoutMs, QObject *parent)
    : QObject(parent), m_socket(socket)
{
    m_socket->setParent(this);
    m_stream.setDevice(m_socket);
    m_stream.setVersion(QDataStream::Qt_5_12);

    connect(m_socket, &QLocalSocket::readyRead, this, &WzLocalServerService::readyRead);
    connect(m_socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);

    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(idleTimeoutMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &WzLocalServerService::onIdle);
    m_idleTimer.start();

    // Data that arrived before the connection was wrapped raises no further notification.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &WzLocalServerService::readyRead, Qt::QueuedConnection);
}

void WzLocalServerService::readyRead()
{
    // Only a complete frame restarts the idle time: trickled bytes do not keep a connection.
    while (m_socket->state() == QLocalSocket::ConnectedState && m_socket->bytesAvailable() >= 4) {
        // Check the announced length before reading, so a huge length is never buffered.
        const QByteArray head = m_socket->peek(4);
        if (head.size() < 4)
            return;
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        if (length != kNullByteArray && length > kMaxFrameBytes) {
            qCWarning(wzLogCaptureShell).noquote() << QStringLiteral("LocalServer, frame of %1 bytes refused, connection dropped").arg(length);
            m_socket->abort();
            return;
        }
        m_stream.startTransaction();
        QByteArray frame;
        m_stream >> frame;
        if (!m_stream.commitTransaction())
            return; // incomplete: the rest comes with a later notification
        m_idleTimer.start();
        handleFrame(frame);
    }
}

void WzLocalServerService::handleFrame(const QByteArray &frame)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(frame, &error);
    if (error.error != QJsonParseError::NoError)
        qCWarning(wzLogCaptureShell).noquote() << "LocalServer, invalid JSON:" << error.errorString();
    const QString actionName = document.object().value(QStringLiteral("action")).toString();
    if (actionName == QLatin1String("disconnect")) {
        m_socket->disconnectFromServer();
        return;
    }
    emit action(document);
}

void WzLocalServerService::onIdle()
{
    qCWarning(wzLogCaptureShell) << "LocalServer, idle connection dropped";
    m_socket->abort();
}
