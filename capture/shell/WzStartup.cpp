/*
 * Runs the start-up steps that main() calls one after another. These steps read the log switch,
 * create the data folders, register fonts, apply the saved language, pick and load the root page,
 * and time the start-up. The timing helpers write to standard error only when the startup-times
 * environment variable is set. reportFirstFrames() watches the window's render signals until a
 * frame with a preview picture has been shown.
 */
#include "WzStartup.h"

#include "LiveImageView.h"
#include "WzDatabaseService.h"
#include "WzI18N.h"
#include "WzIniSetting.h"
#include "WzLogCaptureShell.h"
#include "WzLogger.h"
#include "WzPersistenceProfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>

#include <atomic>
#include <cstdio>
#include <memory>

namespace WzStartup {

bool applyLogSwitch(WzLogger &logger)
{
    WzIniSetting ini;
    // A missing key counts as off.
    const bool on = ini.readBool(QStringLiteral("Normal"), QStringLiteral("LogFile"), false);
    if (on)
        logger.startDbgView();
    return on;
}

void prepareDataFolders()
{
    // The location depends on the organisation and application names, so it must come after main()
    // sets them. An empty result means there is no such location, and nothing is created.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    // "." creates the data folder itself.
    dir.mkpath(QStringLiteral("."));
    dir.mkpath(QStringLiteral("palette"));
}

void loadFonts(const QString &programDir)
{
    QFontDatabase::addApplicationFont(programDir + QStringLiteral("/digital-dismay.regular.otf"));
    // addApplicationFont() returns -1 when the file is missing or unreadable, and that -1 is
    // passed on unchanged as the font id.
    WzI18N::setFontId(QFontDatabase::addApplicationFont(programDir + QStringLiteral("/SourceHanSansSC-Medium.otf")));
}

QString applySavedLanguage()
{
    QString language;
    {
        // The option store and the switcher live only inside this block, so both are destroyed
        // before the log line below.
        WzDatabaseService options;
        language = options.readStrOption(QString::fromLatin1(WzPersistenceProfile::capture().languageOptionName),
                                         QStringLiteral("zh"));
        WzI18N switcher;
        switcher.switchLanguage(language, false);
    }
    qCInfo(wzLogCaptureShell).noquote() << "Language:" << language;
    return language;
}

QUrl rootUrl(bool appInstanceAlready)
{
    return QUrl(appInstanceAlready ? QStringLiteral("qrc:/CanNotUse.qml") : QStringLiteral("qrc:/main.qml"));
}

void loadRootPage(QQmlApplicationEngine &engine, const QUrl &url)
{
    qCInfo(wzLogCaptureShell).noquote() << "Root page:" << url.toString();
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, QCoreApplication::instance(),
        [url](QObject *object, const QUrl &createdUrl) {
            // A null object means creation failed. Comparing the URL ignores other pages loaded
            // through the same engine.
            if (!object && createdUrl == url)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
    engine.load(url);
}

namespace {
void reportLine(const char *text)
{
    // Flushed at once, so lines appear in order even if the program is killed.
    std::fprintf(stderr, "NivoCapture: %s\n", text);
    std::fflush(stderr);
}
} // namespace

void markStep(const char *step)
{
    // Both statics are set up on the first call only. A change to the environment after that has
    // no effect.
    static const bool on = !qEnvironmentVariableIsEmpty("NIVO_STARTUP_TIMES");
    static QElapsedTimer sinceStart;
    if (!on)
        return;
    // The clock starts on the first call, so that call prints 0 ms. Every later step is counted
    // from it.
    if (!sinceStart.isValid())
        sinceStart.start();
    std::fprintf(stderr, "NivoCapture: %s after %lld ms\n", step, static_cast<long long>(sinceStart.elapsed()));
    std::fflush(stderr);
}

void reportFirstFrames(QQmlApplicationEngine &engine)
{
    if (qEnvironmentVariableIsEmpty("NIVO_STARTUP_TIMES") || engine.rootObjects().isEmpty())
        return;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return;
    // Shared through shared_ptr, so both lambdas keep it alive after this function returns.
    // previewSynced is atomic because the render thread writes it and the GUI thread reads it.
    // firstShown is touched only in the queued slot, which runs on the GUI thread.
    struct Frames {
        std::atomic<bool> previewSynced{false};
        bool firstShown = false;
        QMetaObject::Connection synced, swapped;
    };
    auto frames = std::make_shared<Frames>();
    // Read while the items are synchronised into the frame (the GUI thread waits then), so the
    // flag says that this frame carries a preview picture.
    frames->synced = QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [frames] {
            const LiveImageView *view = LiveImageView::current();
            if (view && view->hasImage())
                frames->previewSynced = true;
        },
        Qt::DirectConnection);
    // Queued: the render loop may swap on its own thread.
    frames->swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [frames] {
            if (!frames->firstShown) {
                frames->firstShown = true;
                markStep("window drawn");
                reportLine("first frame shown");
            }
            // If the first frame already carries a preview, both lines are printed in one call.
            // Disconnecting both signals ends all further checks.
            if (frames->previewSynced) {
                reportLine("first preview frame shown");
                QObject::disconnect(frames->synced);
                QObject::disconnect(frames->swapped);
            }
        },
        Qt::QueuedConnection);
}

} // namespace WzStartup
