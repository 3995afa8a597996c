/*
 * Converts the advanced capture settings between an INI file and a nested QVariantMap. The
 * constant tables below define every key and its built-in value. defaults() builds the map from
 * the tables alone. read() looks up each table key in the file and falls back to the table's
 * value. write() stores back only the keys that are present in the map and readable. Every public
 * call opens its own QSettings on the given path, and every write creates the folder first and
 * syncs at the end, so nothing is kept between calls.
 */
#include "WzAdminSettings.h"

#include "WzIniText.h"
#include "WzLogPersistence.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include <cmath>

namespace WzAdminSettings {
namespace {

// The name doubles as the INI section and the map key. The five integers follow the order of
// kModeKeys, which modeValue relies on.
struct ModeDefaults {
    const char *name;
    int light, filter, aperture, binning, exposureMs;
};
// The mode order sets the order of reads and writes. For example, "chemi" defaults to light 1,
// filter 0, aperture 6, binning 3 and 5000 ms exposure.
const ModeDefaults kModes[] = {
    {"chemi", 1, 0, 6, 3, 5000},
    {"rna", 4, 3, 6, 1, 50},
    {"protein", 3, 0, 0, 0, 1},
    {"red", 5, 1, 6, 3, 10},
    {"green", 6, 2, 6, 3, 10},
    {"blue", 7, 4, 6, 3, 10},
};
// Only the chemi mode has a preview exposure key; the other modes never read or write one.
const int kChemiPreviewExposureMs = 10;

// Entry i names the field that modeValue returns for index i. The loops run i from 0 to 4 over
// these five names.
const char *const kModeKeys[] = {"light", "filter", "aperture", "binning", "exposureMs"};
const char *const kPreviewKey = "previewExposureMs";

// Each switch is stored as "common/<name>" and defaults to false in both defaults() and read().
const char *const kCommonSwitches[] = {
    "binningVisible", "grayAccumulateAddExposure", "repeatSetFilter", "pvcamSlowPreview", "isFilterWheel8",
    "customFilterWheel", "bluePenetrateAlone", "hideUvPenetrate", "hideUvPenetrateForce",
};
// Default for "common/fluorPreviewExposureMs".
const int kFluorPreviewExposureMs = 10;

// read() always returns eight filter entries, and write() ignores list entries past index 7.
const int kFilterCount = 8;
struct FilterDefaults {
    const char *color;
    int wavelength;
};
// Position i holds the default colour and wavelength of filter i; for example, position 1 gives
// "#ff0000" and 690.
const FilterDefaults kFilters[kFilterCount] = {
    {"#666666", 0}, {"#ff0000", 690}, {"#00ff00", 530}, {"#f4ccb0", 590},
    {"#11b9ff", 470}, {"#666666", 0}, {"#666666", 0}, {"#666666", 0},
};
// Length of the all-zero layer list used when the file has no layerPWMCount.
const int kLayerCount = 8;

// key("chemi", "exposureMs") gives "chemi/exposureMs", which QSettings stores as exposureMs in
// group [chemi].
QString key(const char *section, const char *name)
{
    return QLatin1String(section) + QLatin1Char('/') + QLatin1String(name);
}

// indexedKey("color", 3) gives "filters/color3"; the index is not zero-padded.
QString indexedKey(const char *name, int index)
{
    return QStringLiteral("filters/") + QLatin1String(name) + QString::number(index);
}

QVariantList defaultLayers()
{
    QVariantList layers;
    for (int i = 0; i < kLayerCount; ++i)
        layers.append(0);
    return layers;
}

// Expects index 0 to 4, in kModeKeys order; for example, index 4 returns exposureMs.
int modeValue(const ModeDefaults &mode, int index)
{
    const int values[] = {mode.light, mode.filter, mode.aperture, mode.binning, mode.exposureMs};
    return values[index];
}

// Compares by name, so the chemi-only preview key follows the entry wherever it sits in kModes.
bool isChemi(const ModeDefaults &mode) { return qstrcmp(mode.name, "chemi") == 0; }

// The file's folder must exist before QSettings can write it.
bool prepareFolder(const QString &path)
{
    // With no path, nothing is created and the caller's write is abandoned.
    if (path.isEmpty()) {
        qCWarning(wzLogPersistence) << "Advanced capture settings not saved: no data folder";
        return false;
    }
    // mkpath also returns true when the folder already exists, so repeated writes pass.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        qCWarning(wzLogPersistence).noquote() << "Advanced capture settings not saved: cannot create" << folder;
        return false;
    }
    return true;
}

bool finish(QSettings &settings)
{
    // sync() flushes the pending values to disk; the status afterwards reports whether that write
    // succeeded.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qCWarning(wzLogPersistence).noquote() << "Advanced capture settings not saved: cannot write" << settings.fileName();
        return false;
    }
    return true;
}

// Writes an integer only when the value is one; a missing or unreadable value keeps the file's.
void writeInt(QSettings &settings, const QString &iniKey, const QVariantMap &map, const char *name)
{
    // A key absent from the map writes nothing. A value that does not convert, such as "abc", also
    // writes nothing, while "50" writes 50.
    const auto it = map.constFind(QLatin1String(name));
    if (it == map.constEnd())
        return;
    bool ok = false;
    const int value = it->toInt(&ok);
    if (ok)
        settings.setValue(iniKey, value);
}

constexpr int kMaxWavelength = 2000;

bool isColorText(const QString &text)
{
    // Exactly '#' followed by six hex digits: "#FFF" and "ff0000" are rejected. The pattern is
    // compiled once.
    static const QRegularExpression rgb(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    return rgb.match(text).hasMatch();
}

bool isWavelength(const QVariant &value)
{
    bool ok = false;
    const double nm = value.toDouble(&ok);
    // For example, 530 and "530" pass, while 530.5 fails the floor test. NaN fails isfinite, and
    // -1 or 2001 fail the range test.
    return ok && std::isfinite(nm) && nm == std::floor(nm) && nm >= 0 && nm <= kMaxWavelength;
}

bool isNonFiniteNumber(const QVariant &value)
{
    const int type = value.userType();
    // Only variants that hold a double or a float are checked; integers and texts always pass this
    // test.
    return (type == QMetaType::Double || type == QMetaType::Float) && !std::isfinite(value.toDouble());
}

} // namespace

QVariantMap defaults()
{
    // Has the same keys as read() returns, but the filter wavelengths here are integers, not
    // texts.
    QVariantMap params;
    for (const ModeDefaults &mode : kModes) {
        QVariantMap map;
        for (int i = 0; i < 5; ++i)
            map.insert(QLatin1String(kModeKeys[i]), modeValue(mode, i));
        if (isChemi(mode))
            map.insert(QLatin1String(kPreviewKey), kChemiPreviewExposureMs);
        params.insert(QLatin1String(mode.name), map);
    }
    for (const char *name : kCommonSwitches)
        params.insert(QLatin1String(name), false);
    params.insert(QStringLiteral("fluorPreviewExposureMs"), kFluorPreviewExposureMs);
    QVariantList filters;
    for (const FilterDefaults &filter : kFilters)
        filters.append(QVariantMap{{QStringLiteral("color"), QLatin1String(filter.color)},
                                   {QStringLiteral("wavelength"), filter.wavelength}});
    params.insert(QStringLiteral("filters"), filters);
    params.insert(QStringLiteral("layerPWMCount"), defaultLayers());
    return params;
}

QVariantMap read(const QString &path)
{
    // An empty path gives the built-in map without touching the disk. A path whose file does not
    // exist reads no values, so every key takes its default.
    if (path.isEmpty())
        return defaults();
    QSettings settings(path, QSettings::IniFormat);
    QVariantMap params;
    for (const ModeDefaults &mode : kModes) {
        QVariantMap map;
        // Keys of each mode are read from the mode's own section; a missing or unreadable value
        // takes that mode's table value.
        for (int i = 0; i < 5; ++i)
            map.insert(QLatin1String(kModeKeys[i]),
                       WzIniText::toInt(settings.value(key(mode.name, kModeKeys[i])), modeValue(mode, i)));
        if (isChemi(mode))
            map.insert(QLatin1String(kPreviewKey),
                       WzIniText::toInt(settings.value(key(mode.name, kPreviewKey)), kChemiPreviewExposureMs));
        params.insert(QLatin1String(mode.name), map);
    }
    for (const char *name : kCommonSwitches)
        params.insert(QLatin1String(name), WzIniText::toBool(settings.value(key("common", name)), false));
    params.insert(QStringLiteral("fluorPreviewExposureMs"),
                  WzIniText::toInt(settings.value(key("common", "fluorPreviewExposureMs")), kFluorPreviewExposureMs));

    QVariantList filters;
    for (int i = 0; i < kFilterCount; ++i) {
        const QVariant color = settings.value(indexedKey("color", i));
        const QVariant wavelength = settings.value(indexedKey("wavelength", i));
        // A present colour or wavelength is returned as text without validation, so a hand-edited
        // value reaches the caller unchanged.
        filters.append(QVariantMap{
            {QStringLiteral("color"), color.isValid() ? WzIniText::text(color) : QLatin1String(kFilters[i].color)},
            {QStringLiteral("wavelength"),
             wavelength.isValid() ? WzIniText::text(wavelength) : QString::number(kFilters[i].wavelength)},
        });
    }
    params.insert(QStringLiteral("filters"), filters);

    const QString layersText = WzIniText::text(settings.value(key("common", "layerPWMCount"))).trimmed();
    QVariantList layers;
    // A missing or blank value gives the eight zeros. Otherwise the list length follows the file:
    // "3, ,5" gives [3, 0, 5].
    if (layersText.isEmpty()) {
        layers = defaultLayers();
    } else {
        // Empty or unreadable parts count as 0, as the positions were written.
        for (const QString &part : layersText.split(QLatin1Char(',')))
            layers.append(part.trimmed().toInt());
    }
    params.insert(QStringLiteral("layerPWMCount"), layers);
    return params;
}

bool write(const QString &path, const QVariantMap &params)
{
    // The folder is checked before QSettings opens the file, so a failure writes nothing.
    if (!prepareFolder(path))
        return false;
    QSettings settings(path, QSettings::IniFormat);
    for (const ModeDefaults &mode : kModes) {
        const auto modeIt = params.constFind(QLatin1String(mode.name));
        if (modeIt == params.constEnd())
            continue;
        // Each mode from its own map.
        const QVariantMap map = modeIt->toMap();
        for (const char *name : kModeKeys)
            writeInt(settings, key(mode.name, name), map, name);
        if (isChemi(mode))
            writeInt(settings, key(mode.name, kPreviewKey), map, kPreviewKey);
    }
    for (const char *name : kCommonSwitches) {
        const auto it = params.constFind(QLatin1String(name));
        if (it == params.constEnd())
            continue;
        bool ok = false;
        // A switch is written only when toBool reports it readable; otherwise the file keeps its
        // old value.
        const bool value = WzIniText::toBool(*it, false, &ok);
        if (ok)
            settings.setValue(key("common", name), value);
    }
    writeInt(settings, key("common", "fluorPreviewExposureMs"), params, "fluorPreviewExposureMs");

    const auto filtersIt = params.constFind(QStringLiteral("filters"));
    if (filtersIt != params.constEnd()) {
        const QVariantList filters = filtersIt->toList();
        // Only the first min(list size, 8) entries are visited; a shorter list leaves the later
        // positions unchanged in the file.
        for (int i = 0; i < kFilterCount && i < filters.size(); ++i) {
            const QVariantMap filter = filters.at(i).toMap();
            // Only a colour "#rrggbb" and a whole wavelength 0...2000 are written; anything else
            // (an emptied field reaches us as NaN) keeps the file's value.
            const auto color = filter.constFind(QStringLiteral("color"));
            if (color != filter.constEnd() && isColorText(WzIniText::text(*color)))
                settings.setValue(indexedKey("color", i), WzIniText::text(*color));
            const auto wavelength = filter.constFind(QStringLiteral("wavelength"));
            if (wavelength != filter.constEnd() && isWavelength(*wavelength))
                settings.setValue(indexedKey("wavelength", i), wavelength->toInt());
        }
    }

    // A missing key gives an empty list and writes nothing. Each entry is stored through toInt, so
    // [1, "x", 3] is written as "1,0,3".
    const QVariantList layers = params.value(QStringLiteral("layerPWMCount")).toList();
    if (!layers.isEmpty()) {
        QStringList parts;
        for (const QVariant &layer : layers)
            parts.append(QString::number(layer.toInt()));
        settings.setValue(key("common", "layerPWMCount"), parts.join(QLatin1Char(',')));
    }
    return finish(settings);
}

bool writeValue(const QString &path, const QString &iniKey, const QVariant &value)
{
    // The check comes before prepareFolder, so a NaN or infinite value creates neither the folder
    // nor the file.
    if (isNonFiniteNumber(value)) {
        qCWarning(wzLogPersistence).noquote() << "Advanced capture setting not saved: not a finite number:" << iniKey;
        return false;
    }
    if (!prepareFolder(path))
        return false;
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(iniKey, value);
    return finish(settings);
}

QVariant readValue(const QString &path, const QString &iniKey, const QVariant &defaultValue)
{
    if (path.isEmpty())
        return defaultValue;
    QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(iniKey);
    if (!value.isValid())
        return defaultValue;
    // QSettings returns a comma-separated INI value as a string list; it is turned back into one
    // text, so "1,2,3" comes back as text.
    return value.type() == QVariant::StringList ? QVariant(WzIniText::text(value)) : value;
}

} // namespace WzAdminSettings
