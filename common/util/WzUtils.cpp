/*
 * Provides the capture program's QML utilities: wrappers over Qt path, file, clipboard and desktop
 * services, duration texts through WzTimeText with translated units, and a table between
 * light-type numbers and names. The static helpers also serve the analysis program's utilities,
 * which create a temporary instance for the rest.
 */
#include "WzUtils.h"

#include "WzFileUrl.h"
#include "WzIdentity.h"
#include "WzTimeText.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>

namespace {
// Indexed by the LightType value, so the order must follow the enum: index 0 is Light_None with an
// empty name, and index 10 is Light_UvReflex2.
const char *const kLightNames[] = {"",      "white_up", "uv_reflex", "white_down",     "uv_penetrate", "red",
                                   "green", "blue",     "blue_penetrate", "uv_reflex1", "uv_reflex2"};
// The count comes from the table itself, so both lookups follow any name added to it.
constexpr int kLightCount = int(sizeof(kLightNames) / sizeof(kLightNames[0]));
} // namespace

WzUtils::WzUtils(QObject *parent) : QObject(parent) {}

QString WzUtils::getTimeStr(int ms, bool isShowMs, bool isText, bool isFileName)
{
    // The file-name form is checked first and wins over isText; all units pass through tr(), so
    // they follow the installed translator.
    if (isFileName)
        return WzTimeText::format(ms, isShowMs, WzTimeText::Form::FileName, {tr("min"), tr("sec"), tr("ms")});
    if (isText)
        return WzTimeText::format(ms, isShowMs, WzTimeText::Form::Text, {tr("分"), tr("秒"), tr("毫秒")});
    return WzTimeText::format(ms, isShowMs, WzTimeText::Form::Clock, {});
}

QString WzUtils::getTimeStr(int ms, bool isShowMs, bool isText) { return getTimeStr(ms, isShowMs, isText, false); }

QString WzUtils::getTimeStr(int ms, bool isShowMs) { return getTimeStr(ms, isShowMs, false, false); }

void WzUtils::processEvents() { QCoreApplication::processEvents(); }

void WzUtils::copyToClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

bool WzUtils::validatePath(const QString &path)
{
    if (path.isEmpty())
        return false;
    // mkpath creates the folder and any missing parents, but its result is ignored. The answer is
    // whether a folder stands there afterwards, so an existing folder also gives true.
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

QString WzUtils::toLocalPath(const QString &path) { return WzFileUrl::toLocalPath(path); }

// Both take a file URL; a plain path gives "" here.
QString WzUtils::toLocalFile(const QString &fileName) { return WzFileUrl::toLocalPath(fileName); }

QString WzUtils::appName() { return QString::fromLatin1(WzIdentity::kCaptureAppName); }

QString WzUtils::appVersion() { return QString::fromLatin1(WzIdentity::kCaptureVersion); }

void WzUtils::sleep(int ms) { sleepProcessingEvents(ms); }

void WzUtils::sleepProcessingEvents(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // The elapsed time is re-read on every pass, so an early wake-up by an event waits only for
    // what remains; an ms of 0 or less returns at once.
    while (timer.elapsed() < ms) {
        const int left = int(ms - timer.elapsed());
        // Wait for events instead of spinning: the page stays responsive, the processor idle.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, qMax(1, left));
        // Stops early if the application object has gone away while events ran.
        if (QCoreApplication::instance() == nullptr)
            break;
    }
}

QString WzUtils::desktopPath() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

bool WzUtils::deleteFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    // A relative name resolves against the process's current working directory; an absolute one
    // stays as it is.
    return QFile::remove(QDir::current().absoluteFilePath(fileName));
}

bool WzUtils::openLocalPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    // The path is turned into a file URL so the desktop opens it with its default handler.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool WzUtils::openPath(const QString &path)
{
    // Accept a file URL as well as a plain path.
    return openLocalPath(WzFileUrl::toLocalPathOrSelf(path));
}

bool WzUtils::openPathByFileName(const QString &fileName)
{
    const QString local = WzFileUrl::toLocalPath(fileName);
    if (local.isEmpty())
        return false;
    return openLocalPath(QFileInfo(local).absolutePath());
}

bool WzUtils::openDataPath()
{
    // AppDataLocation is derived from the application object's names at the time of the call.
    return openLocalPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString WzUtils::logFolder()
{
    // Built from the desktop location, not the data location, for example "<desktop>/Nivo
    // Imaging/Nivo Capture".
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/" +
           QString::fromLatin1(WzIdentity::kOrganizationName) + "/" + QString::fromLatin1(WzIdentity::kCaptureAppName);
}

bool WzUtils::openDbgView() { return openLocalPath(logFolder()); }

QString WzUtils::lightTypeStr(WzEnum::LightType lt) { return lightTypeText(int(lt)); }

WzEnum::LightType WzUtils::lightTypeFromStr(const QString &s) { return WzEnum::LightType(lightTypeFromText(s)); }

QString WzUtils::lightTypeText(int lt)
{
    // Numbers out of range give an empty text, the same as Light_None.
    if (lt < 0 || lt >= kLightCount)
        return QString();
    return QString::fromLatin1(kLightNames[lt]);
}

int WzUtils::lightTypeFromText(const QString &s)
{
    for (int i = 0; i < kLightCount; ++i)
        if (s == QLatin1String(kLightNames[i]))
            return i;
    // An unknown name maps to 0 (Light_None), as does the empty name; the first match wins.
    return 0;
}
