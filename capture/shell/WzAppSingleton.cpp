/*
 * Takes the instance lock on construction and turns its state into appInstanceAlready. m_lock owns
 * the WzInstanceLock until this object is destroyed.
 */
#include "WzAppSingleton.h"

#include "WzIdentity.h"
#include "WzInstanceLock.h"
#include "WzLogCaptureShell.h"

#include <QDebug>

WzAppSingleton::WzAppSingleton(QObject *parent, const QString &lockFilePath) : QObject(parent)
{
    qCInfo(wzLogCaptureShell) << "AppSingleton";
    // The default path is derived from lockName(), the capture program's name.
    const QString path = lockFilePath.isEmpty() ? WzInstanceLock::defaultPath(lockName()) : lockFilePath;
    m_lock = std::make_unique<WzInstanceLock>(path);
    switch (m_lock->state()) {
    case WzInstanceLock::State::Acquired:
        break;
    case WzInstanceLock::State::HeldElsewhere:
        // Only HeldElsewhere sets the flag.
        m_appInstanceAlready = true;
        qCInfo(wzLogCaptureShell).noquote() << "AppSingleton: another instance is running";
        break;
    case WzInstanceLock::State::Failed:
        qCWarning(wzLogCaptureShell).noquote() << "AppSingleton: cannot take the instance lock" << path << m_lock->errorText();
        break;
    }
}

WzAppSingleton::~WzAppSingleton() { qCInfo(wzLogCaptureShell) << "~AppSingleton"; }

QString WzAppSingleton::lockName() { return QString::fromLatin1(WzIdentity::kCaptureAppName); }
