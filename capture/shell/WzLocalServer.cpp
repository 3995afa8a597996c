#include "WzLocalServer.h"

#include "WzLocalServerService.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocalSocket>

#include <unistd.h>

namespace {
WzLocalServer *g_instance = nullptr;
}

WzLocalServer::WzLocalServer(QObject *parent, const QString &name) : QLocalServer(parent)
{
    const QString serverName = name.isEmpty() ? defaultName() : name;
    // Only this user may connect: the socket file gets owner-only access.
    setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a crashed program that had the same process id would block listen().
    QLocalServer::removeServer(serverName);
    if (listen(serverName))
        qInfo().noquote() << "LocalServer, listen" << serverName;
    else
        qWarning().noquote() << "LocalServer, listen error" << serverName << errorString();
    g_instance = this;
}

WzLocalServer::~WzLocalServer()
{
    if (g_instance == this)
        g_instance = nullptr;
}

WzLocalServer *WzLocalServer::instance() { return g_instance; }

QString WzLocalServer::defaultName()
{
    return QStringLiteral("NivoCaptureLocalServer") + QString::number(qint64(::getpid()));
}

void WzLocalServer::incomingConnection(quintptr socketDescriptor)
{
    qInfo() << "LocalServer::incomingConnection";
    auto *socket = new QLocalSocket;
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        qWarning() << "LocalServer, setSocketDescriptor error";
        delete socket;
        ::close(int(socketDescriptor));
        return;
    }
    auto *service = new WzLocalServerService(socket, m_idleTimeoutMs, this);
    connect(service, &WzLocalServerService::action, this, &WzLocalServer::action);
}
