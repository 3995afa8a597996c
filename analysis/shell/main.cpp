// NivoAnalysis start-up: the window, or a headless batch analysis when asked with --batch.
#include "WzAnalysisI18N.h"
#include "WzAnalysisRegistration.h"
#include "WzBatchAnalysis.h"
#include "WzCommandLine.h"
#include "WzControlsSetup.h"
#include "WzDatabaseService.h"
#include "WzIdentity.h"
#include "WzImageService.h"
#include "WzLogAnalysisShell.h"
#include "WzQuickBackend.h"
#include "WzQuitOnSignal.h"
#include "WzTranslator.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QStandardPaths>

#include <cstdio>

namespace {

void applyIdentity(QCoreApplication &app)
{
    app.setOrganizationName(WzIdentity::kOrganizationName);
    app.setOrganizationDomain(WzIdentity::kOrganizationDomain);
    app.setApplicationName(WzIdentity::kAnalysisAppName);
}

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The language of a first start: the system's, Chinese or English.
QString systemLanguage() { return QLocale::system().name().startsWith(QLatin1String("zh"), Qt::CaseInsensitive) ? "zh" : "en"; }

// Help, version, usage errors and the batch run: no window, no database.
int runWithoutWindow(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    applyIdentity(app);
    WzTranslator::install(systemLanguage());
    const WzCommandLine line = WzCommandLine::parse(app.arguments());
    switch (line.mode) {
    case WzCommandLine::Mode::Help:
        print(stdout, WzCommandLine::helpText());
        return 0;
    case WzCommandLine::Mode::Version:
        print(stdout, WzCommandLine::versionText());
        return 0;
    case WzCommandLine::Mode::Error:
        print(stderr, QStringLiteral("NivoAnalysis: %1\n%2\n").arg(line.error, WzCommandLine::tr("用 --help 查看用法")));
        return WzBatchAnalysis::UsageError;
    case WzCommandLine::Mode::Window:
        return WzBatchAnalysis::UsageError; // not reached: the window has its own start
    case WzCommandLine::Mode::Batch:
        break;
    }
    QFile standardOutput;
    if (!standardOutput.open(stdout, QIODevice::WriteOnly))
        return WzBatchAnalysis::OutputNotWritten;
    const int code = WzBatchAnalysis::run(line.batch, &standardOutput);
    standardOutput.flush();
    return code;
}

// Options the toolkit takes out of the argument list when it builds the application object.
bool mentionsToolkitOption(int argc, char *argv[])
{
    static const char *const options[] = {"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qmljsdebugger",
                                          "-qwindowgeometry", "-geometry", "-qwindowtitle", "-title", "-qwindowicon",
                                          "-icon", "-reverse", "-session", "-style", "-stylesheet", "-widgetcount",
                                          "-display", "-nograb", "-dograb", "-name", "-visual"};
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            break;
        for (const char *option : options) {
            if (argument == option || argument.startsWith(QByteArray(option) + '='))
                return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    qCInfo(wzLogAnalysisShell) << "currentSecsSinceEpoch:" << QDateTime::currentSecsSinceEpoch();
    if (!WzCommandLine::wantsWindow(argc, argv))
        return runWithoutWindow(argc, argv);
    // A bad option is answered without a display; options of the toolkit are only known once the
    // application object has taken them out.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (WzCommandLine::parse(rawArguments).mode == WzCommandLine::Mode::Error && !mentionsToolkitOption(argc, argv))
        return runWithoutWindow(argc, argv);

    registerAnalysisTypes();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    // Read once, before any window: a bad option ends the program here, not inside a page.
    const WzCommandLine line = WzCommandLine::parse(app.arguments());
    if (line.mode != WzCommandLine::Mode::Window) {
        WzTranslator::install(systemLanguage());
        print(stderr, QStringLiteral("NivoAnalysis: %1\n%2\n").arg(line.error, WzCommandLine::tr("用 --help 查看用法")));
        return WzBatchAnalysis::UsageError;
    }
    WzImageService::setCommandLine(line);
    // The picture is read while the window is built.
    WzImageService::prefetchCommandImage();

    WzQuickBackend::choose();
    WzQuitOnSignal::install();
    applyIdentity(app);
    app.setApplicationDisplayName(QString("%1 %2").arg(WzIdentity::kAnalysisAppName, WzIdentity::kAnalysisVersion));
    WzDatabaseService::configure(WzDatabaseService::Program::Analysis);

    // Bundled fonts are optional: the program runs on the system's fonts without them.
    const QString appDir = QCoreApplication::applicationDirPath();
    QFontDatabase::addApplicationFont(appDir + "/digital-dismay.regular.otf");
    WzAnalysisI18N::setFontId(QFontDatabase::addApplicationFont(appDir + "/SourceHanSansSC-Medium.otf"));
    qCInfo(wzLogAnalysisShell) << "Current path: " << appDir;

    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir(dataDir).mkpath(".");
    QDir(dataDir).mkpath("palette");

    QQmlApplicationEngine engine;
    WzControlsSetup::install(engine, WzControlsSetup::Program::Analysis);
    auto *i18n = new WzAnalysisI18N(&engine);
    engine.rootContext()->setContextProperty("i18n", i18n);
    // Held open while the window is built: the window's own catalogue objects then share this
    // connection instead of opening the database a second time.
    WzDatabaseService options;
    // The saved language, else the system's, so an English desktop is English from the first
    // frame.
    QString language = options.readStrOption("language", QString());
    if (language.isEmpty())
        language = i18n->systemLanguageIsZh() ? "zh" : "en";
    i18n->switchLanguage(language, false);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().isEmpty())
        return -1;
    return app.exec();
}
