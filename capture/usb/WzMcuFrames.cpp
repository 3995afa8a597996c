/*
 * Turns device operations into the controller board's frames, written as comma-separated hex text,
 * and turns received "data_received" lines back into meanings. The functions keep no state:
 * callers pass in the current light type or floor and keep any result, for instance recording
 * floorAfter() once floorFrame() has been sent. Fixed frames are literals, indexed and counted
 * ones fill in hex bytes with QString::arg, and received lines are matched by text prefix.
 */
#include "WzMcuFrames.h"

#include <algorithm>
#include <cstdint>

namespace WzMcuFrames {

namespace {
// Per-position bytes, looked up by the index modulo the table size.
const char *const kApertureBytes[7] = {"57", "56", "55", "54", "53", "52", "51"};
const char *const kFocusPresetBytes[7] = {"77", "76", "75", "74", "73", "72", "71"};
const char *const kFilterBytes[8] = {"6c", "6d", "6e", "6f", "70", "71", "72", "73"};

// Keeps only the low byte, as two uppercase digits: hex2(1000) gives "E8" and hex2(1000 >> 8)
// gives "03".
QString hex2(int byte) { return QStringLiteral("%1").arg(byte & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }
} // namespace

QString lightOffFrame() { return QStringLiteral("5a,a5,00,02,03,75,aa,bb"); }
QString defaultUvReflex1Frame() { return QStringLiteral("5a,a5,00,04,03,76,07,08,aa,bb"); }
QString defaultUvReflex2Frame() { return QStringLiteral("5a,a5,00,04,03,74,07,08,aa,bb"); }

// Several types share one frame (white_down and both blue transmitted types); the two UV reflex
// types return the caller's frames unchanged, and an unknown type gives an empty string.
QString lightOnFrame(const QString &lightType, const QString &uvReflex1Frame, const QString &uvReflex2Frame)
{
    if (lightType == QLatin1String("white_up"))
        return QStringLiteral("5a,a5,00,04,03,68,55,55,aa,bb");
    if (lightType == QLatin1String("white_down") || lightType == QLatin1String("blue_penetrate")
        || lightType == QLatin1String("blue_penetrate_force"))
        return QStringLiteral("5a,a5,00,04,03,67,55,55,aa,bb");
    if (lightType == QLatin1String("uv_penetrate"))
        return QStringLiteral("5a,a5,00,04,03,6b,ff,ff,aa,bb");
    if (lightType == QLatin1String("uv_penetrate_force"))
        return QStringLiteral("5a,a5,00,04,03,8b,ff,ff,aa,bb");
    if (lightType == QLatin1String("red"))
        return QStringLiteral("5a,a5,00,04,03,7a,07,08,aa,bb");
    if (lightType == QLatin1String("green"))
        return QStringLiteral("5a,a5,00,04,03,79,07,08,aa,bb");
    if (lightType == QLatin1String("blue"))
        return QStringLiteral("5a,a5,00,04,03,78,07,08,aa,bb");
    if (lightType == QLatin1String("uv_reflex1"))
        return uvReflex1Frame;
    if (lightType == QLatin1String("uv_reflex2"))
        return uvReflex2Frame;
    return QString();
}

bool needsVirtualReply(const QString &lightType)
{
    return lightType == QLatin1String("red") || lightType == QLatin1String("green") || lightType == QLatin1String("blue")
        || lightType == QLatin1String("uv_reflex1") || lightType == QLatin1String("uv_reflex2");
}

bool boardConfirms(const QString &lightType, bool on)
{
    return !on || lightType == QLatin1String("white_up") || lightType == QLatin1String("white_down")
        || lightType == QLatin1String("blue_penetrate") || lightType == QLatin1String("blue_penetrate_force")
        || lightType == QLatin1String("uv_penetrate");
}

bool offWhenDoorOpens(const QString &lightType)
{
    // The "_force" variants are meant to stay on with the door open.
    return lightType == QLatin1String("uv_penetrate") || lightType == QLatin1String("blue_penetrate");
}

QString apertureFrame(int index)
{
    // Needed before the modulo: in C++ a negative index keeps its sign under %, which would read
    // before the table. Index 9 picks entry 9 % 7 = 2.
    if (index < 0)
        return QString();
    return QStringLiteral("5a,a5,00,02,01,%1,aa,bb").arg(QLatin1String(kApertureBytes[index % 7]));
}

QString focusPresetFrame(int index)
{
    if (index < 0)
        return QString();
    return QStringLiteral("5a,a5,00,02,01,%1,aa,bb").arg(QLatin1String(kFocusPresetBytes[index % 7]));
}

QString filterFrame(int index)
{
    if (index < 0)
        return QString();
    return QStringLiteral("5a,a5,00,02,02,%1,aa,bb").arg(QLatin1String(kFilterBytes[index % 8]));
}

QString focusStepFrame(int command, int step)
{
    // With step 1000 and kFocusFar, 1000 is 0x03E8, so the frame is
    // "5a,a5,00,04,01,65,03,E8,aa,bb". The command byte is written in lowercase and the step bytes
    // in uppercase; a step of 70000 is first clamped to 65535.
    step = std::clamp(step, 0, 0xFFFF);
    return QStringLiteral("5a,a5,00,04,01,%1,%2,%3,aa,bb")
        .arg(command & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(hex2(step >> 8), hex2(step));
}

QString focusStopFrame() { return QStringLiteral("5a,a5,00,02,01,67,aa,bb"); }
QString powerOnTickFrame() { return QStringLiteral("5a,a5,00,02,0a,a2,aa,bb"); }

// Index -1 sends the same text that floorFrame() sends for kFloorStop.
QString drawerFrame(int index)
{
    switch (index) {
    case 0: return QStringLiteral("5a,a5,00,04,0a,91,00,43,00,00,aa,bb");
    case 1: return QStringLiteral("5a,a5,00,04,0a,90,00,86,00,00,aa,bb");
    case -1: return QStringLiteral("5a,a5,00,02,0a,97,00,00,00,00,aa,bb");
    default: return QString();
    }
}

QString floorFrame(int current, int requested)
{
    // The stop is tested first, and kFloorStop equals kFloorUnknown, so a request of -10 always
    // sends the stop frame, even from an unknown position.
    if (requested == kFloorStop)
        return QStringLiteral("5a,a5,00,02,0a,97,00,00,00,00,aa,bb");
    if (requested == current)
        return QString();
    // Down to the end stop: right from any floor and from an unknown position.
    if (requested == 0 && (current == kFloorUnknown || (current >= 1 && current <= 3)))
        return QStringLiteral("5a,a5,00,04,0a,92,00,FF,03,00,aa,bb");
    struct Move {
        int from, to;
        const char *frame;
    };
    static const Move moves[] = {
        {0, 1, "5a,a5,00,04,0a,93,00,D0,01,00,aa,bb"}, {0, 2, "5a,a5,00,04,0a,93,00,AA,02,00,aa,bb"},
        {0, 3, "5a,a5,00,04,0a,93,00,E8,02,00,aa,bb"}, {1, 2, "5a,a5,00,04,0a,93,00,DA,00,00,aa,bb"},
        {1, 3, "5a,a5,00,04,0a,93,00,18,01,00,aa,bb"}, {2, 1, "5a,a5,00,04,0a,92,00,DA,00,00,aa,bb"},
        {2, 3, "5a,a5,00,04,0a,93,00,3E,00,00,aa,bb"}, {3, 1, "5a,a5,00,04,0a,92,00,18,01,00,aa,bb"},
        {3, 2, "5a,a5,00,04,0a,92,00,3e,00,00,aa,bb"},
    };
    // Only the listed pairs match; from an unknown position only floor 0 can be reached, so
    // current -10 with requested 2 gives an empty string.
    for (const Move &m : moves)
        if (m.from == current && m.to == requested)
            return QString::fromLatin1(m.frame);
    return QString();
}

int floorAfter(int current, int requested)
{
    if (requested == kFloorStop)
        return kFloorUnknown;
    // Recomputes the frame to decide: from floor 1 to 3 a frame exists, so 3 is recorded; from -10
    // to 2 none does, so -10 stays.
    return floorFrame(current, requested).isEmpty() ? current : requested;
}

QString answeredLight(Received received, const QString &lightType)
{
    switch (received) {
    case Received::WhiteDownOn: {
        const bool blue = lightType == QLatin1String("blue_penetrate") || lightType == QLatin1String("blue_penetrate_force");
        return blue ? lightType : QStringLiteral("white_down");
    }
    case Received::WhiteUpOn:
        return QStringLiteral("white_up");
    case Received::UvPenetrateOn:
        return QStringLiteral("uv_penetrate");
    case Received::LightOff:
        // Off is reported under the type passed in, which is empty when the caller passes none.
        return lightType;
    default:
        return QString();
    }
}

Received classify(const QString &line)
{
    struct Prefix {
        const char *text;
        Received kind;
    };
    // The first matching prefix wins. Bytes are matched the way the received lines write them, in
    // lowercase and without leading zeros, and startsWith is case-sensitive, so "0a" or "A8" in
    // place of "a" or "a8" matches nothing.
    static const Prefix prefixes[] = {
        {"data_received,5a,a5,0,5,3,67,", Received::WhiteDownOn},
        {"data_received,5a,a5,0,5,3,68,", Received::WhiteUpOn},
        {"data_received,5a,a5,0,5,3,6b,", Received::UvPenetrateOn},
        {"data_received,5a,a5,0,5,3,75", Received::LightOff},
        {"data_received,5a,a5,0,5,a,a8,7f,7b", Received::DoorOpened},
        {"data_received,5a,a5,0,5,a,a8,6f,6b", Received::DoorClosed},
        {"data_received,5a,a5,0,6,a,a2", Received::PowerOnTick},
    };
    for (const Prefix &p : prefixes)
        if (line.startsWith(QLatin1String(p.text)))
            return p.kind;
    return Received::None;
}

bool powerOnTick(const QString &line, int *tick)
{
    // The thirteen fields are "data_received", six fields up to the command byte, four data fields
    // (7 to 10) and two trailer fields; only the data fields are checked.
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() != 13)
        return false;
    uint32_t value = 0;
    for (int i = 7; i <= 10; ++i) {
        bool ok = false;
        const uint b = fields.at(i).toUInt(&ok, 16);
        if (!ok || b > 0xFF)
            return false;
        // Big-endian: data fields 00,00,00,15 give 21, which is read as a signed 32-bit value and
        // halved toward zero to 10.
        value = (value << 8) | b;
    }
    *tick = int32_t(value) / 2;
    return true;
}

QString defaultVidPid() { return QStringLiteral("59A1,17D4"); }

bool vidPidFilter(const QString &option, QString *decimalList)
{
    const QStringList items = option.split(QLatin1Char(','));
    QStringList out;
    // The list must be non-empty and have an even count; the loop stops at the first item that is
    // empty, is not hex, or is above 0xFFFF.
    bool ok = items.size() % 2 == 0 && !option.trimmed().isEmpty();
    for (int i = 0; ok && i < items.size(); ++i) {
        const QString item = items.at(i).trimmed();
        bool isNumber = false;
        const uint id = item.toUInt(&isNumber, 16);
        ok = isNumber && !item.isEmpty() && id <= 0xFFFF;
        out.append(QString::number(id));
    }
    // On failure the output is the decimal form of defaultVidPid() (0x59A1 = 22945, 0x17D4 =
    // 6100), and any items already converted are dropped; the input "59a1, 17d4" also gives
    // "22945,6100".
    if (!ok) {
        *decimalList = QStringLiteral("22945,6100");
        return false;
    }
    *decimalList = out.join(QLatin1Char(','));
    return true;
}

} // namespace WzMcuFrames
