#pragma once
// The text protocol of the USB worker, as pure functions: command words, field parsing and the
// reply texts. Kept apart from the thread so that every rule can be checked without a device.
//
// A command is one line: a word, then its fields, each preceded by "," (no spaces). A reply is the
// word, ",", and the JSON text of an object in the writer's indented form (keys in alphabetical
// order); a successful "send_data" answers exactly "{}". Errors carry "error_number" and
// "error_msg": negative libusb codes with libusb's name for them, or the worker's own codes below.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

namespace LibusbProtocol {

enum class Command { Init, Uninit, EnumDevices, OpenDevice, SendData, CloseDevice, ExitThread, Unknown };

// The worker's own error codes (libusb's are all above -100).
constexpr int kErrNotEnoughParameter = -1000; // "not enough parameter"
constexpr int kErrDeviceNotOpen = -1001;      // "device not open"
constexpr int kErrInvalidData = -1002;        // "invalid data": a field that is not a well-formed number
constexpr int kErrNotInitialized = -1003;     // "libusb not initialized": no successful "libusb_init"

// Endpoints and sizes of the controller's bulk pipes.
constexpr uint8_t kReadEndpoint = 0x81;
constexpr uint8_t kWriteEndpoint = 0x03;
constexpr int kReadLength = 1024;
constexpr unsigned kReadTimeoutMs = 2000;
constexpr unsigned kWriteTimeoutMs = 2000;
constexpr int kInterface = 1;

// Matching order: exact "libusb_init", exact "libusb_uninit", then the prefixes "enum_devices",
// "open_device", "send_data", "close_device" (case-sensitive), then exact "exit_thread".
Command commandOf(const QString &cmd);
// The reply word of a command ("enum_devices" for "enum_devices,1,2"); empty for Unknown.
QString wordOf(Command command);

// Name of an error code: libusb's name for its own codes, the fixed texts above for ours.
QString errorName(int code);
QJsonObject errorBody(int code);

// word + "," + the indented JSON text of body.
QString reply(Command command, const QJsonObject &body);
QString sendDataOk();

// Decimal unsigned 32-bit number, digits only. False for anything else (empty, sign, letters).
bool parseUInt(const QString &field, uint32_t *value);
// Decimal number within 0..maxValue.
bool parseBounded(const QString &field, uint32_t maxValue, uint32_t *value);
// One byte in hexadecimal: one or two digits, either case. False for anything else.
bool parseHexByte(const QString &field, uint8_t *value);
// Fields from..end as bytes; false (and nothing appended) when any field is not a byte or none is given.
bool parseHexBytes(const QStringList &fields, int from, QByteArray *bytes);

struct VidPid {
    uint16_t vid;
    uint16_t pid;
};
// Filter pairs of "enum_devices": fields (1, 2), (3, 4), ... while both exist, decimal 0..65535.
// False when a paired field is not such a number; a trailing unpaired field is ignored.
bool parseFilter(const QStringList &fields, QVector<VidPid> *pairs);

// Asynchronous lines besides "data_received" (no command asked for them):
// "device_removed," + {"error_msg", "error_number", "open_id"} when an open device went away; the
// worker has closed it, so its id is no longer open.
// "read_stopped," + {"error_msg", "error_number", "open_id"} when the continuous read of an open
// device ended on an error; nothing more will be received from it until it is opened again.
QString deviceRemovedLine(uint32_t openId, int code);
QString readStoppedLine(uint32_t openId, int code);

// "data_received," + each byte in lower-case hex without leading zeros, joined by ",".
QString dataReceivedLine(const uint8_t *data, int length);

} // namespace LibusbProtocol
