/*
 * Owns the program's log file. startDbgView() opens it and attaches it to the message handler, and
 * from then on every message is appended. The destructor detaches it before closing, so no message
 * can reach a closed file.
 */
#include "WzLogger.h"

#include "WzIdentity.h"
#include "WzLogCaptureShell.h"
#include "WzMessageHandler.h"
#include "WzUtils.h"

#include <QDebug>
#include <QStandardPaths>

WzLogger::WzLogger(QObject *parent) : QObject(parent) {}

WzLogger::~WzLogger()
{
    // The file is detached first because messages from other threads may still arrive while it
    // closes.
    WzMessageHandler::setLogFile(nullptr);
    m_file.close();
}

QString WzLogger::logFileName() { return QString::fromLatin1(WzIdentity::kCaptureAppName) + QStringLiteral(".log"); }

bool WzLogger::startDbgView()
{
    // Calling it again is harmless, and it reports success without reopening.
    if (m_file.isOpen())
        return true;
    // The log folder lies under the desktop, so without a desktop location no file can be placed.
    if (QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).isEmpty()) {
        qCWarning(wzLogCaptureShell) << "Log file: no desktop folder";
        return false;
    }
    QString failure;
    if (!m_file.open(WzUtils::logFolder(), logFileName(), &failure)) {
        qCWarning(wzLogCaptureShell).noquote() << "Log file:" << failure;
        return false;
    }
    // Messages are written to the file only from this point on. Earlier start-up messages were not
    // written to it.
    WzMessageHandler::setLogFile(&m_file);
    qCInfo(wzLogCaptureShell).noquote() << "Log file:" << m_file.path();
    return true;
}
