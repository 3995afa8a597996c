/*
 * Turns the argument list into a WzCommandLine. Help and version are checked first. Window mode
 * accepts only the window options, keeps image-like positional arguments and tolerates bad gray
 * values. Batch mode fills a WzBatchSettings and rejects any bad or conflicting value with a
 * translated message in Mode::Error. Batch-only options are declared in both modes, so window mode
 * can refuse them by name instead of as unknown options.
 */
#include "WzCommandLine.h"

#include "WzIdentity.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <cstring>

namespace {

// Options valid only with --batch; each takes a value and is looked up by name in parse().
const char *const kBatchOnly[] = {"csv", "outDir", "area", "bands", "background", "backgroundRect", "marker", "report", "method"};

std::optional<int> decimalInt(const QString &text)
{
    bool ok = false;
    // Base 10 only, so "0x10" fails instead of reading as 16; a value beyond int also fails.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// "X,Y,W,H" in image pixels: non-negative corner, positive size.
std::optional<QRect> rectangle(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> n = decimalInt(parts.at(i).trimmed());
        if (!n)
            return std::nullopt;
        v[i] = *n;
    }
    // For example, "0,0,10,5" is accepted while "-1,0,10,5" and "0,0,0,5" are not. A rectangle may
    // still reach past the image, which analyse() clips.
    if (v[0] < 0 || v[1] < 0 || v[2] <= 0 || v[3] <= 0)
        return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

WzCommandLine failed(const QString &message)
{
    WzCommandLine line;
    line.mode = WzCommandLine::Mode::Error;
    line.error = message;
    return line;
}

} // namespace

bool WzCommandLine::isImageArgument(const QString &argument)
{
    // The suffix match is case-sensitive, so "GEL.TIF" is not taken as an image.
    for (const char *end : {".tif", ".tiff", ".jpg", ".jpeg", ".png"}) {
        if (argument.endsWith(QLatin1String(end), Qt::CaseSensitive))
            return true;
    }
    return false;
}

bool WzCommandLine::wantsWindow(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        // Arguments after "--" are images, so a file named "--batch" there does not leave window
        // mode. Matching is exact, so "--batch=x" does not count either.
        if (std::strcmp(argv[i], "--") == 0)
            break;
        for (const char *option : {"--batch", "--help", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return false;
        }
    }
    return true;
}

WzCommandLine WzCommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    // "-abc" is read as -a -b -c; long options need two dashes.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const QCommandLineOption invertOption(QStringLiteral("imageInvert"));
    const QCommandLineOption lowOption({QStringLiteral("l"), QStringLiteral("grayLow")}, QString(), QStringLiteral("N"));
    // Here -h is the gray-high option; help exists only as --help.
    const QCommandLineOption highOption({QStringLiteral("h"), QStringLiteral("grayHigh")}, QString(), QStringLiteral("N"));
    const QCommandLineOption serverOption({QStringLiteral("p"), QStringLiteral("serverPort")}, QString(),
                                          QStringLiteral("NAME"));
    const QCommandLineOption batchOption(QStringLiteral("batch"));
    const QCommandLineOption helpOption(QStringLiteral("help"));
    const QCommandLineOption versionOption(QStringLiteral("version"));
    parser.addOptions({invertOption, lowOption, highOption, serverOption, batchOption, helpOption, versionOption});
    for (const char *name : kBatchOnly)
        parser.addOption(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("VALUE")));

    // Unknown options and missing values stop parsing with the parser's own message.
    if (!parser.parse(arguments))
        return failed(parser.errorText());
    // Help wins over version and over every later check, even when other options are bad.
    if (parser.isSet(helpOption)) {
        WzCommandLine line;
        line.mode = Mode::Help;
        return line;
    }
    if (parser.isSet(versionOption)) {
        WzCommandLine line;
        line.mode = Mode::Version;
        return line;
    }

    WzCommandLine line;
    line.imageInvert = parser.isSet(invertOption);
    line.serverName = parser.value(serverOption);
    const bool batch = parser.isSet(batchOption);

    if (!batch) {
        // Window mode refuses batch-only options rather than ignoring them.
        for (const char *name : kBatchOnly) {
            if (parser.isSet(QLatin1String(name)))
                return failed(tr("选项 --%1 只能与 --batch 一起使用").arg(QLatin1String(name)));
        }
        // A malformed window value leaves that edge to the automatic window.
        line.grayLow = decimalInt(parser.value(lowOption));
        line.grayHigh = decimalInt(parser.value(highOption));
        // Positional arguments that are not images are dropped without a message.
        for (const QString &argument : parser.positionalArguments()) {
            if (isImageArgument(argument))
                line.images << argument;
        }
        return line;
    }

    line.mode = Mode::Batch;
    WzBatchSettings &b = line.batch;
    // In batch mode every positional argument is an image, with no suffix check.
    b.images = parser.positionalArguments();
    b.imageInvert = line.imageInvert;
    b.serverName = line.serverName;
    if (b.images.isEmpty())
        return failed(tr("没有给出图片"));
    // Unlike window mode, a malformed gray value is an error here; the assignment inside the
    // condition stores the value when it parses.
    if (parser.isSet(lowOption) && !(b.grayLow = decimalInt(parser.value(lowOption))))
        return failed(tr("--grayLow 需要一个整数"));
    if (parser.isSet(highOption) && !(b.grayHigh = decimalInt(parser.value(highOption))))
        return failed(tr("--grayHigh 需要一个整数"));

    b.csvFile = parser.value(QStringLiteral("csv"));
    b.outDir = parser.value(QStringLiteral("outDir"));
    if (parser.isSet(QStringLiteral("csv")) && b.csvFile.isEmpty())
        return failed(tr("--csv 需要一个文件名"));
    if (parser.isSet(QStringLiteral("outDir")) && b.outDir.isEmpty())
        return failed(tr("--outDir 需要一个文件夹"));
    if (!b.csvFile.isEmpty() && !b.outDir.isEmpty())
        return failed(tr("--csv 与 --outDir 不能同时使用"));
    // Several images need a folder; a single image may use either --csv or --outDir.
    if (b.images.size() > 1 && b.outDir.isEmpty())
        return failed(tr("多张图片需要 --outDir"));
    // With neither given, the CSV goes to standard output.
    if (b.csvFile.isEmpty() && b.outDir.isEmpty())
        b.csvFile = QStringLiteral("-");
    if (!b.outDir.isEmpty()) {
        // Two images with the same base name would write one CSV; for example, a/gel.tif and
        // b/gel.png both give gel.csv. The run is therefore refused before anything is read.
        QStringList names;
        for (const QString &image : qAsConst(b.images)) {
            const QString name = QFileInfo(image).completeBaseName();
            if (names.contains(name))
                return failed(tr("两张图片会写入同一个文件: %1.csv").arg(name));
            names << name;
        }
    }

    if (parser.isSet(QStringLiteral("area")) && !(b.area = rectangle(parser.value(QStringLiteral("area")))))
        return failed(tr("--area 需要 X,Y,W,H (宽和高大于0)"));
    if (parser.isSet(QStringLiteral("bands"))) {
        const QString bands = parser.value(QStringLiteral("bands"));
        if (bands == QLatin1String("dark"))
            b.bands = WzBatchSettings::Bands::Dark;
        else if (bands == QLatin1String("bright"))
            b.bands = WzBatchSettings::Bands::Bright;
        else
            return failed(tr("--bands 只能是 dark 或 bright"));
    }
    if (parser.isSet(QStringLiteral("background")) && parser.isSet(QStringLiteral("backgroundRect")))
        return failed(tr("--background 与 --backgroundRect 不能同时使用"));
    if (parser.isSet(QStringLiteral("background"))) {
        b.background = decimalInt(parser.value(QStringLiteral("background")));
        // The accepted range is 0 to 65535, the span of a 16-bit sample.
        if (!b.background || *b.background < 0 || *b.background > 65535)
            return failed(tr("--background 需要 0 到 65535 的整数"));
    }
    if (parser.isSet(QStringLiteral("backgroundRect"))
        && !(b.backgroundRect = rectangle(parser.value(QStringLiteral("backgroundRect")))))
        return failed(tr("--backgroundRect 需要 X,Y,W,H (宽和高大于0)"));
    if (parser.isSet(QStringLiteral("marker"))) {
        const QString marker = parser.value(QStringLiteral("marker"));
        const int colon = marker.indexOf(QLatin1Char(':'));
        // The test colon > 0 also rejects a marker starting with ':' and one with no colon, where
        // indexOf gives -1.
        const std::optional<int> lane = colon > 0 ? decimalInt(marker.left(colon)) : std::nullopt;
        if (!lane || *lane < 1)
            return failed(tr("--marker 需要 泳道:分子量1,分子量2,... (泳道从1开始)"));
        b.markerLane = *lane;
        // Weights are read in the C locale, so "2:100,50.5,25" gives lane 2 and weights 100, 50.5
        // and 25 whatever the system locale. An empty entry, such as one from a trailing comma,
        // fails.
        for (const QString &entry : marker.mid(colon + 1).split(QLatin1Char(','))) {
            bool ok = false;
            const double weight = QLocale::c().toDouble(entry.trimmed(), &ok);
            if (!ok || !std::isfinite(weight) || weight <= 0.0)
                return failed(tr("--marker 的分子量必须是正数: %1").arg(entry));
            b.markerWeights << weight;
        }
        // For example, "1:100,50" is refused.
        if (b.markerWeights.size() < 3)
            return failed(tr("--marker 至少需要三个分子量"));
    }
    // fromName sets b.method only when the name is accepted.
    if (parser.isSet(QStringLiteral("method")) && !WzDetectionMethod::fromName(parser.value(QStringLiteral("method")), &b.method))
        return failed(tr("--method 只能是 enhanced 或 specified"));
    b.reportFile = parser.value(QStringLiteral("report"));
    // Unlike --csv, "-" is not accepted for the report.
    if (parser.isSet(QStringLiteral("report")) && (b.reportFile.isEmpty() || b.reportFile == QLatin1String("-")))
        return failed(tr("--report 需要一个文件名"));
    return line;
}

QString WzCommandLine::versionText()
{
    // One line: program name, a space, the version, then a newline.
    return QStringLiteral("%1 %2\n").arg(QLatin1String(WzIdentity::kAnalysisAppName), QLatin1String(WzIdentity::kAnalysisVersion));
}

QString WzCommandLine::helpText()
{
    return tr("用法:\n"
              "  NivoAnalysis [图片] [--imageInvert] [--grayLow=N] [--grayHigh=N] [--serverPort=名称]\n"
              "  NivoAnalysis --batch [选项] 图片...\n"
              "\n"
              "窗口:\n"
              "  --imageInvert          反色显示图片\n"
              "  -l, --grayLow=N        灰度窗口下限\n"
              "  -h, --grayHigh=N       灰度窗口上限\n"
              "  -p, --serverPort=名称  打开后通知的采集程序\n"
              "\n"
              "批量分析 (不显示窗口):\n"
              "  --csv=文件             一张图片的结果 (- 为标准输出, 默认)\n"
              "  --outDir=文件夹        每张图片一个 <名称>.csv\n"
              "  --area=X,Y,W,H         分析区域, 图片像素 (默认整张图片)\n"
              "  --bands=dark|bright    条带比背景暗或亮 (默认: 有 --imageInvert 时 bright, 否则 dark)\n"
              "  --background=N         扣除固定背景值\n"
              "  --backgroundRect=X,Y,W,H  扣除此区域的平均灰度\n"
              "  --marker=泳道:W1,W2,...  由标准泳道计算分子量 (泳道从1开始, 至少三个)\n"
              "  --method=enhanced|specified  泳道与条带的检测方法 (默认 specified)\n"
              "  --report=文件.json     写入版本, 图片的 SHA-256, 参数, 检测方法, 泳道与条带及结果\n"
              "  --version              显示版本\n"
              "  --help                 显示本帮助\n"
              "  --                     选项结束, 后面的参数都是图片\n"
              "\n"
              "退出码: 0 完成, 1 用法错误, 2 图片无法打开, 3 结果无法写入, 4 没有找到泳道\n");
}
