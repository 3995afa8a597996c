#include "LauncherHelper.h"

#include "WzLogCaptureShell.h"
#include "WzNamedEvent.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>

LauncherHelper::LauncherHelper(QObject *parent) : QObject(parent) {}

void LauncherHelper::started() { setEvent(QStringLiteral("startedEvent"), "started"); }

void LauncherHelper::exiting() { setEvent(QStringLiteral("exitingEvent"), "exiting"); }

void LauncherHelper::setArguments(const QStringList &arguments)
{
    m_arguments = arguments;
    m_hasArguments = true;
}

QStringList LauncherHelper::arguments() const
{
    return m_hasArguments ? m_arguments : QCoreApplication::arguments();
}

QString LauncherHelper::optionValue(const QStringList &arguments, const QString &option)
{
    QCommandLineParser parser;
    // Both launcher options are known, so neither is taken for the other's value or flagged.
    parser.addOption(QCommandLineOption(QStringLiteral("startedEvent"), QString(), QStringLiteral("startedEvent")));
    parser.addOption(QCommandLineOption(QStringLiteral("exitingEvent"), QString(), QStringLiteral("exitingEvent")));
    if (option != QLatin1String("startedEvent") && option != QLatin1String("exitingEvent"))
        parser.addOption(QCommandLineOption(option, QString(), option));
    // parse(), not process(): an option this parser does not know (Qt's own, a later feature's)
    // only marks an error, and the known options are still read.
    parser.parse(arguments);
    return parser.value(option);
}

void LauncherHelper::setEvent(const QString &option, const char *label)
{
    const QString name = optionValue(arguments(), option);
    if (name.isEmpty()) {
        qCWarning(wzLogCaptureShell).noquote() << QStringLiteral("%1Name == null").arg(option);
        return;
    }
    QString failure;
    if (!WzNamedEvent::set(name, &failure)) {
        qCWarning(wzLogCaptureShell).noquote() << QStringLiteral("OpenEvent(%1) failure").arg(QLatin1String(label));
        qCWarning(wzLogCaptureShell).noquote() << failure;
    }
}
