#include "WzLocalServer.h"

#include "WzLocalServerService.h"
#include "WzLogCaptureShell.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLocalSocket>

#include <unistd.h>

namespace {
WzLocalServer *g_instance = nullptr;
}

WzLocalServer::WzLocalServer(QObject *parent, const QString &name)
    : QLocalServer(parent), m_name(name.isEmpty() ? defaultName() : name)
{
    // Only this user may connect: the socket file gets owner-only access.
    setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a crashed program that had the same process id would block listen().
    QLocalServer::removeServer(m_name);
    if (listen(m_name))
        qCInfo(wzLogCaptureShell).noquote() << "LocalServer, listen" << m_name;
    else
        qCWarning(wzLogCaptureShell).noquote() << "LocalServer, listen error" << m_name << errorString();
    g_instance = this;

    // QLocalServer closes itself for good when an accept fails and says nothing: look regularly.
    m_watch.setInterval(kWatchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &WzLocalServer::watch);
    m_watch.start();
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &WzLocalServer::retry);
}

void WzLocalServer::setRetryTiming(int watchIntervalMs, int firstRetryDelayMs)
{
    m_watch.setInterval(watchIntervalMs);
    m_firstRetryDelayMs = firstRetryDelayMs;
    m_retryDelayMs = firstRetryDelayMs;
}

void WzLocalServer::watch()
{
    if (m_retry.isActive())
        return;
    // After a failed accept QLocalServer has closed its socket and removed the socket file but
    // still counts as listening (and socketDescriptor() must not be asked then): the file tells.
    // A socket file removed by someone else leaves the server just as unreachable.
    if (isListening() && QFileInfo::exists(fullServerName()))
        return;
    qCWarning(wzLogCaptureShell).noquote() << "LocalServer, listening stopped:" << errorString();
    close();
    m_retry.start(m_retryDelayMs);
}

void WzLocalServer::retry()
{
    // Our own socket file may still be there when the server closed on an error.
    QLocalServer::removeServer(m_name);
    if (listen(m_name)) {
        qCInfo(wzLogCaptureShell).noquote() << "LocalServer, listening again" << m_name;
        m_retryDelayMs = m_firstRetryDelayMs;
        return;
    }
    qCWarning(wzLogCaptureShell).noquote() << "LocalServer, listen error" << m_name << errorString();
    m_retryDelayMs = qMin(m_retryDelayMs * 2, kMaxRetryDelayMs);
    m_retry.start(m_retryDelayMs);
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
    qCInfo(wzLogCaptureShell) << "LocalServer::incomingConnection";
    if (m_connections >= m_maxConnections) {
        if (!m_refusing)
            qCWarning(wzLogCaptureShell) << "LocalServer, too many connections; new ones are closed";
        m_refusing = true;
        ::close(int(socketDescriptor));
        return;
    }
    auto *socket = new QLocalSocket;
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        qCWarning(wzLogCaptureShell) << "LocalServer, setSocketDescriptor error";
        delete socket;
        ::close(int(socketDescriptor));
        return;
    }
    auto *service = new WzLocalServerService(socket, m_idleTimeoutMs, this);
    ++m_connections;
    connect(service, &QObject::destroyed, this, [this]() {
        --m_connections;
        m_refusing = false;
    });
    connect(service, &WzLocalServerService::action, this, &WzLocalServer::action);
}
