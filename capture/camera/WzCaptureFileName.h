#pragma once
// Names of captured image files: "<sample>_<yyyy-MM-dd_hh.mm.ss>[_<exposure>][_<frame>].tif".
// Pure functions, usable from any thread.
#include <QDateTime>
#include <QString>

#include <functional>

namespace WzCaptureFileName {

// Longest sample-name part kept in a file name (the catalogue keeps the full name as typed).
inline constexpr int kMaxSampleChars = 100;

// The sample name as it may stand in a file name: path separators, characters a file name cannot
// hold on the platforms the images travel to (: * ? " < > |) and control characters become "_";
// leading and trailing blanks and trailing dots are dropped; at most kMaxSampleChars characters.
QString cleanSampleName(const QString &sampleName);

// The file name (no folder): the cleaned sample name and "_" when it is not empty, the date and
// time, "_" and the exposure text when exposureMs is not 0, "_" and frameNumber when it is
// greater than 0, and ".tif".
QString fileName(const QString &sampleName, const QDateTime &dateTime, int exposureMs, int frameNumber);

// The exposure text of a file name: 1500 ms gives "1sec500ms".
QString exposureText(int exposureMs);

// `path` when `taken(path)` is false, otherwise the first of "<base>-2.tif", "<base>-3.tif", ...
// that is free, so an earlier capture is never overwritten. "" when no free name is found.
QString uniquePath(const QString &path, const std::function<bool(const QString &)> &taken);

} // namespace WzCaptureFileName
