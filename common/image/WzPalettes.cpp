/*
 * Builds the list of pseudo-colour palettes, each a JSON object with a name and an rgbList of {R,
 * G, B} objects. scanPalettePath assembles it in a fixed order: the gray ramp first, then the
 * built-in palettes from compiled-in resources, then each parsable *.nvpal file in a folder.
 * getPaletteByName then picks one entry from such a list by name.
 */
#include "WzPalettes.h"

#include "WzLogImage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <mutex>

// Resources of a static library must be registered explicitly (outside any namespace).
static void initPaletteResources()
{
    // call_once registers the resources a single time, even when palettes are first loaded from
    // several threads at once.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(palettes); });
}

namespace WzPalettes {

namespace {

struct BuiltIn {
    const char *name;
    const char *resource;
};

// Display name and resource file stem of each built-in palette; this order is their order in the
// list.
constexpr BuiltIn kBuiltIns[] = {
    {"Coomassie", "coomassie"},     {"EtBr", "etbr"},       {"False Color", "false-color"},
    {"Flamingo", "flamingo"},       {"Gold-Silver", "gold-silver"}, {"Pseudo", "pseudo"},
    {"Silver", "silver"},           {"Spectrum", "rainbow"}, {"Stain Free", "stain-free"},
    {"SYBR Gree", "sybr-gree"},     {"SYPRO Ruby", "sypro-ruby"},
};

QJsonObject entry(int r, int g, int b)
{
    return QJsonObject{{QStringLiteral("R"), r}, {QStringLiteral("G"), g}, {QStringLiteral("B"), b}};
}

// Non-numeric text converts to 0 and values are clamped, so "300" gives 255 and "-5" gives 0.
int colourValue(const QString &text) { return std::clamp(text.toInt(), 0, 255); }

} // namespace

QJsonObject grayRamp()
{
    QJsonArray list;
    // Entry i has all three components 255 - i: index 0 is white, index 255 black.
    for (int i = 0; i < 256; ++i)
        list.append(entry(255 - i, 255 - i, 255 - i));
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("Gray")}, {QStringLiteral("rgbList"), list}};
}

QJsonArray builtInPalettes()
{
    initPaletteResources();
    QJsonArray palettes;
    for (const BuiltIn &palette : kBuiltIns) {
        QFile file(QStringLiteral(":/nivo/palettes/%1.json").arg(QLatin1String(palette.resource)));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(wzLogImage) << "built-in palette missing:" << palette.name;
            continue;
        }
        // A resource that does not parse as JSON still appends, as an empty object.
        palettes.append(QJsonDocument::fromJson(file.readAll()).object());
    }
    return palettes;
}

QJsonObject parsePaletteFile(QIODevice &device)
{
    QString name;
    QJsonArray list;
    bool first = true;
    while (!device.atEnd()) {
        QByteArray raw = device.readLine();
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromLocal8Bit(raw);
        // The first line, even a blank one, is taken as the palette's name.
        if (first) {
            name = line;
            first = false;
            continue;
        }
        // Only lines of exactly three space-separated fields count; a double space gives four
        // parts, so such a line is skipped.
        const QStringList parts = line.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        if (parts.size() == 3)
            list.append(entry(colourValue(parts[0]), colourValue(parts[1]), colourValue(parts[2])));
    }
    // A file with no name or no colour lines gives an empty object, which scanPalettePath drops.
    if (name.isEmpty() || list.isEmpty())
        return QJsonObject();
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("rgbList"), list}};
}

QJsonArray scanPalettePath(const QString &path)
{
    qCInfo(wzLogImage).noquote() << "scanPalettePath: " + path;
    QJsonArray list;
    list.append(grayRamp());
    for (const QJsonValue &palette : builtInPalettes())
        list.append(palette);

    const QDir dir(path);
    const QStringList files =
        path.isEmpty() ? QStringList()
                       : dir.entryList({QStringLiteral("*.nvpal")}, QDir::Files, QDir::Unsorted);
    for (const QString &fileName : files) {
        QFile file(dir.absoluteFilePath(fileName));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(wzLogImage).noquote() << "scanPalettePath error:" << file.errorString();
            continue;
        }
        const QJsonObject palette = parsePaletteFile(file);
        if (!palette.isEmpty())
            list.append(palette);
    }
    return list;
}

QVariantMap getPaletteByName(const QJsonArray &pseudoList, const QString &name)
{
    // The first match wins; no match gives an empty map.
    for (const QJsonValue &palette : pseudoList) {
        const QJsonObject object = palette.toObject();
        if (object.value(QStringLiteral("name")).toString() == name)
            return object.toVariantMap();
    }
    return QVariantMap();
}

} // namespace WzPalettes
