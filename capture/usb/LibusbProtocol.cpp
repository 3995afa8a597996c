/*
 * Implements the worker's line protocol as functions without state: mapping a command line to its
 * Command and back, naming error codes, building JSON reply texts, and validating decimal and
 * hexadecimal fields before any backend call. Each parser writes its output only after every field
 * has passed, so a caller can test the result and leave its own value untouched on failure. The
 * asynchronous line builders share one form that adds "open_id" to an error body.
 */
#include "LibusbProtocol.h"

#include <QJsonDocument>

#include <libusb.h>

namespace LibusbProtocol {

Command commandOf(const QString &cmd)
{
    if (cmd == QLatin1String("libusb_init"))
        return Command::Init;
    if (cmd == QLatin1String("libusb_uninit"))
        return Command::Uninit;
    // Prefix matching lets a line carry fields, so "open_device,1,4" maps here; the handler splits
    // the fields itself.
    if (cmd.startsWith(QLatin1String("enum_devices")))
        return Command::EnumDevices;
    if (cmd.startsWith(QLatin1String("open_device")))
        return Command::OpenDevice;
    if (cmd.startsWith(QLatin1String("send_data")))
        return Command::SendData;
    if (cmd.startsWith(QLatin1String("close_device")))
        return Command::CloseDevice;
    if (cmd == QLatin1String("exit_thread"))
        return Command::ExitThread;
    return Command::Unknown;
}

QString wordOf(Command command)
{
    switch (command) {
    case Command::Init: return QStringLiteral("libusb_init");
    case Command::Uninit: return QStringLiteral("libusb_uninit");
    case Command::EnumDevices: return QStringLiteral("enum_devices");
    case Command::OpenDevice: return QStringLiteral("open_device");
    case Command::SendData: return QStringLiteral("send_data");
    case Command::CloseDevice: return QStringLiteral("close_device");
    case Command::ExitThread: return QStringLiteral("exit_thread");
    case Command::Unknown: break;
    }
    return QString();
}

QString errorName(int code)
{
    switch (code) {
    case kErrNotEnoughParameter: return QStringLiteral("not enough parameter");
    case kErrDeviceNotOpen: return QStringLiteral("device not open");
    case kErrInvalidData: return QStringLiteral("invalid data");
    case kErrNotInitialized: return QStringLiteral("libusb not initialized");
    default: break;
    }
    // Any code that is not one of the worker's own is taken to be libusb's and named by libusb.
    return QString::fromLatin1(libusb_error_name(code));
}

QJsonObject errorBody(int code)
{
    QJsonObject body;
    body.insert(QStringLiteral("error_number"), code);
    body.insert(QStringLiteral("error_msg"), errorName(code));
    return body;
}

QString reply(Command command, const QJsonObject &body)
{
    // The JSON text is UTF-8, so the reply is decoded as such before it is joined to the word.
    return wordOf(command) + QLatin1Char(',') + QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Indented));
}

QString sendDataOk() { return QStringLiteral("send_data,{}"); }

bool parseUInt(const QString &field, uint32_t *value)
{
    // Ten characters is the longest a 32-bit value can be (4294967295); the loop then refuses
    // anything but digits, so a sign, space or letter fails.
    if (field.isEmpty() || field.size() > 10)
        return false;
    for (QChar c : field)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    const qulonglong v = field.toULongLong(&ok, 10);
    // Ten digits can still exceed 32 bits: "9999999999" passes the length check and is refused
    // here.
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    *value = uint32_t(v);
    return true;
}

bool parseBounded(const QString &field, uint32_t maxValue, uint32_t *value)
{
    uint32_t v = 0;
    if (!parseUInt(field, &v) || v > maxValue)
        return false;
    *value = v;
    return true;
}

bool parseHexByte(const QString &field, uint8_t *value)
{
    if (field.isEmpty() || field.size() > 2)
        return false;
    unsigned v = 0;
    for (QChar c : field) {
        const ushort u = c.unicode();
        unsigned digit;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return false;
        // For "7F": 0 * 16 + 7 = 7, then 7 * 16 + 15 = 127, so the byte is 0x7F; one digit such as
        // "f" gives 15.
        v = v * 16 + digit;
    }
    *value = uint8_t(v);
    return true;
}

bool parseHexBytes(const QStringList &fields, int from, QByteArray *bytes)
{
    // An empty field list is refused, so "send_data,1" with no bytes is invalid data.
    if (from >= fields.size())
        return false;
    // Building into a local array means a bad field partway leaves bytes untouched.
    QByteArray out;
    out.reserve(fields.size() - from);
    for (int i = from; i < fields.size(); ++i) {
        uint8_t b = 0;
        if (!parseHexByte(fields.at(i), &b))
            return false;
        out.append(char(b));
    }
    bytes->append(out);
    return true;
}

bool parseFilter(const QStringList &fields, QVector<VidPid> *pairs)
{
    QVector<VidPid> out;
    // Field 0 is the command word. For "enum_devices,1,2,3" the loop takes (1, 2) and stops
    // because field 4 is missing, so "3" is ignored; with no fields the result is an empty filter.
    for (int i = 1; i + 1 < fields.size(); i += 2) {
        uint32_t vid = 0, pid = 0;
        if (!parseBounded(fields.at(i), 0xFFFF, &vid) || !parseBounded(fields.at(i + 1), 0xFFFF, &pid))
            return false;
        out.append({uint16_t(vid), uint16_t(pid)});
    }
    *pairs = out;
    return true;
}

static QString asyncLine(const char *word, uint32_t openId, int code)
{
    QJsonObject body = errorBody(code);
    // Stored as a double, which represents every 32-bit id exactly.
    body.insert(QStringLiteral("open_id"), double(openId));
    return QLatin1String(word) + QLatin1Char(',') + QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Indented));
}

QString deviceRemovedLine(uint32_t openId, int code) { return asyncLine("device_removed", openId, code); }

QString readStoppedLine(uint32_t openId, int code) { return asyncLine("read_stopped", openId, code); }

QString dataReceivedLine(const uint8_t *data, int length)
{
    QString line = QStringLiteral("data_received");
    // Each byte needs at most three characters: a comma and two hex digits.
    line.reserve(14 + 3 * length);
    for (int i = 0; i < length; ++i) {
        line.append(QLatin1Char(','));
        // Base 16 gives lower case without padding, so bytes 0x0A and 0xFF produce
        // "data_received,a,ff".
        line.append(QString::number(data[i], 16));
    }
    return line;
}

} // namespace LibusbProtocol
