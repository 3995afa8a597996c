#include "NivoLogToQml.h"

#include "WzMessageHandler.h"

#include <QDateTime>

NivoLogToQml::NivoLogToQml(QObject *parent) : QObject(parent)
{
    // Queued emissions from worker threads need the type known by name.
    qRegisterMetaType<QtMsgType>("QtMsgType");
    WzMessageHandler::addListener(this);
}

NivoLogToQml::~NivoLogToQml() { WzMessageHandler::removeListener(this); }

QString NivoLogToQml::nowStr() const
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}
