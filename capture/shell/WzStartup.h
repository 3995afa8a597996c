#pragma once
// The steps of the capture program's start-up that main() runs in order, split out so that each
// can be exercised on its own.
#include <QString>
#include <QUrl>

class QQmlApplicationEngine;
class WzLogger;

namespace WzStartup {
// Before the application object: starts the log file when the ini switch "Normal/LogFile" is on.
// Returns whether the switch was on.
bool applyLogSwitch(WzLogger &logger);

// The per-user data folder and its "palette" folder (existing folders are fine).
void prepareDataFolders();

// Registers the two bundled fonts from the program's folder and hands the id of the second to
// the language switcher. A missing file is not reported.
void loadFonts(const QString &programDir);

// Installs the translator and font of the saved "languageName" option (default "zh") without
// retranslating. Returns the language applied.
QString applySavedLanguage();

// "qrc:/CanNotUse.qml" when another instance runs, else "qrc:/main.qml".
QUrl rootUrl(bool appInstanceAlready);

// Loads the root page. When it cannot be created, the event loop ends with code -1 as soon as it
// runs, instead of leaving a process without a window.
void loadRootPage(QQmlApplicationEngine &engine, const QUrl &url);

// For start-up measurements (scripts/startup-times): when the environment variable
// NIVO_STARTUP_TIMES is set (not empty), writes "NivoCapture: first frame shown" to standard error once the
// root window has drawn its first frame, and "NivoCapture: first preview frame shown" once it has
// drawn a frame with a preview picture in the live view. Off by default; it changes nothing else.
void reportFirstFrames(QQmlApplicationEngine &engine);

// For start-up measurements: when NIVO_STARTUP_TIMES is set, writes "NivoCapture: <step> after
// <n> ms" to standard error, counted from the first call (made first thing in main()).
void markStep(const char *step);
} // namespace WzStartup
