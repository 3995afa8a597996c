/*
 * Sends one JSON message to the capture program over a short-lived local socket. send() frames the
 * object and refuses an empty or foreign server name. It then creates a socket and a guard timer
 * whose handlers write the frame, disconnect and delete the socket on the event loop. send()
 * returns before anything is written.
 */
#include "WzCaptureLink.h"

#include "WzLogAnalysisShell.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>

namespace WzCaptureLink {

bool isValidServerName(const QString &name)
{
    // The pattern is anchored, so the whole name must be the prefix followed by 1 to 10 digits.
    static const QRegularExpression pattern(QStringLiteral("^NivoCaptureLocalServer[0-9]{1,10}$"));
    return pattern.match(name).hasMatch();
}

QByteArray frame(const QJsonObject &object)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The stream version is pinned, so the layout stays a 32-bit big-endian length followed by the
    // JSON bytes.
    stream.setVersion(QDataStream::Qt_5_12);
    stream << QJsonDocument(object).toJson(QJsonDocument::Indented);
    return bytes;
}

bool send(const QString &serverName, const QJsonObject &object, int guardMs)
{
    const QByteArray data = frame(object);
    if (serverName.isEmpty()) {
        // mid(4) skips the length prefix, so the log shows only the JSON.
        qCInfo(wzLogAnalysisShell).noquote() << "sendMsgToCapture, no capture program to tell:" << data.mid(4);
        return false;
    }
    if (!isValidServerName(serverName)) {
        qCWarning(wzLogAnalysisShell).noquote() << "sendMsgToCapture, server name refused:" << serverName;
        return false;
    }
    qCInfo(wzLogAnalysisShell).noquote() << "sendMsgToCapture," << serverName << data.mid(4);

    auto *socket = new QLocalSocket(QCoreApplication::instance());
    // The timer is the socket's child, so it dies with the socket and cannot fire afterwards;
    // every handler uses the socket as its context for the same reason.
    auto *guard = new QTimer(socket);
    guard->setSingleShot(true);
    QObject::connect(guard, &QTimer::timeout, socket, [socket]() {
        qCWarning(wzLogAnalysisShell, "sendMsgToCapture, no answer from the capture program: message dropped");
        socket->abort();
        socket->deleteLater();
    });
    QObject::connect(socket, &QLocalSocket::connected, socket, [socket, data]() {
        socket->write(data);
        socket->disconnectFromServer(); // leaves once the frame is written
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::errorOccurred, socket, [socket](QLocalSocket::LocalSocketError error) {
        if (error == QLocalSocket::PeerClosedError)
            return; // the capture side may close first; disconnected() follows
        qCWarning(wzLogAnalysisShell).noquote() << "sendMsgToCapture, connection failed:" << socket->errorString();
        socket->abort();
        socket->deleteLater();
    });
    guard->start(guardMs);
    socket->connectToServer(serverName, QIODevice::ReadWrite);
    return true;
}

} // namespace WzCaptureLink
