#pragma once
// The analysis program's back channel to the capture program that started it: one short local
// socket connection per message, carrying one frame (a 32-bit big-endian length and that many
// bytes of an indented JSON document, as the capture program's server reads them).
//
// Sending never blocks the GUI thread: the socket connects, writes and closes on the event loop
// and deletes itself when done, on an error, or when the guard time runs out, whichever comes
// first. The sockets are children of the application object, so none outlives it.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace WzCaptureLink {

// Longest time one message may take before its connection is dropped.
inline constexpr int kGuardMs = 2000;

// Only the capture program's own server names are accepted: "NivoCaptureLocalServer" and its
// process id in decimal.
bool isValidServerName(const QString &name);

// One frame holding `object`.
QByteArray frame(const QJsonObject &object);

// Starts sending `object` to `serverName`. False (nothing sent) for an empty or foreign name;
// true means the attempt started, not that it arrived (a capture program that has gone away
// loses the message, which is only logged).
bool send(const QString &serverName, const QJsonObject &object, int guardMs = kGuardMs);

} // namespace WzCaptureLink
