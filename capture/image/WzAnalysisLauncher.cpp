/*
 * Builds the analysis program's argument list from an image's map and starts the program detached.
 * A test can set a program path in a function-local static, and programPath() returns it in place
 * of the default.
 */
#include "WzAnalysisLauncher.h"

#include "WzFileUrl.h"
#include "WzLogCaptureImage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cmath>

namespace WzAnalysisLauncher {

namespace {

QString &programOverride()
{
    static QString path;
    return path;
}

QString roundedArgument(const char *name, const QJsonValue &value)
{
    const double v = value.toVariant().toDouble();
    // A non-finite value becomes 0. Clamping before llround keeps the result inside qint64; halves
    // round away from zero, so 127.5 gives 128.
    const qint64 n = std::isfinite(v) ? qint64(std::llround(std::clamp(v, -1e15, 1e15))) : 0;
    return QStringLiteral("--%1=%2").arg(QLatin1String(name)).arg(n);
}

} // namespace

QStringList arguments(const QJsonObject &imageInfo, const QString &serverName)
{
    QStringList args;
    args << WzFileUrl::toLocalPathOrSelf(imageInfo.value(QStringLiteral("imageFile")).toString());
    // A missing key reads as 0, so the flag is added.
    const int invertCode = imageInfo.value(QStringLiteral("imageInvert")).toVariant().toInt();
    if (invertCode != 2 && invertCode != 4)
        args << QStringLiteral("--imageInvert");
    args << roundedArgument("grayLow", imageInfo.value(QStringLiteral("grayLow")));
    args << roundedArgument("grayHigh", imageInfo.value(QStringLiteral("grayHigh")));
    args << QStringLiteral("--serverPort=%1").arg(serverName);
    return args;
}

QString programPath()
{
    if (!programOverride().isEmpty())
        return programOverride();
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("NivoAnalysis"));
}

void setProgramPathForTesting(const QString &path) { programOverride() = path; }

StartResult start(const QString &program, const QStringList &arguments)
{
    const QFileInfo info(program);
    // A missing or non-executable path is reported before any start is tried.
    if (!info.isFile() || !info.isExecutable())
        return StartResult::NotFound;
    qint64 pid = 0;
    // The program runs in its own folder; the returned pid is not used further.
    if (!QProcess::startDetached(info.absoluteFilePath(), arguments, info.absolutePath(), &pid)) {
        qCWarning(wzLogCaptureImage).noquote() << "analysisImage, start failed" << info.absoluteFilePath();
        return StartResult::StartFailed;
    }
    return StartResult::Started;
}

} // namespace WzAnalysisLauncher
