#pragma once
// The analysis program's command line, read once by main() before anything is shown.
//
// Window mode (how the capture program starts us):
//   NivoAnalysis IMAGE [--imageInvert] [--grayLow=N|-l N] [--grayHigh=N|-h N] [--serverPort=NAME|-p NAME]
// Batch mode (headless):
//   NivoAnalysis --batch [options] IMAGE...
// "--" ends the options, so a path that starts with '-' can follow it. parse() is a pure function
// of the argument list: no file system, no output, never exits.
#include "WzBatchSettings.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

struct WzCommandLine {
    Q_DECLARE_TR_FUNCTIONS(WzCommandLine)
public:
    enum class Mode { Window, Batch, Help, Version, Error };

    Mode mode = Mode::Window;
    QString error; // Mode::Error: what is wrong, for standard error

    // Window mode. Image arguments (ending in .tif, .tiff, .jpg, .jpeg or .png, case as written)
    // in order; the first that exists is opened.
    QStringList images;
    bool imageInvert = false;
    std::optional<int> grayLow; // absent when not given or not a decimal integer
    std::optional<int> grayHigh;
    QString serverName;         // as given; checked before anything is sent

    WzBatchSettings batch; // Mode::Batch

    // `arguments` as QCoreApplication::arguments(): the program path first.
    static WzCommandLine parse(const QStringList &arguments);
    // Whether the arguments ask for the window (false for --batch, --help and --version), for
    // choosing the application object before parse() runs. Looks at options before "--" only.
    static bool wantsWindow(int argc, const char *const *argv);
    // The window-mode image argument rule.
    static bool isImageArgument(const QString &argument);

    static QString helpText();
    static QString versionText();
};
