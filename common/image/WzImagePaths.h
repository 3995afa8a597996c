#pragma once
// Names of the files kept beside an image: the marker of a capture and copies next to an export.
#include <QDate>
#include <QString>
#include <QTime>

namespace WzImagePaths {

// dir/.nivo_marker/marker_yyyy-MM-dd_hh-mm-ss[-N].tif for a capture file whose name carries its
// date and time as yyyy-MM-dd_hh.mm.ss (the last such text in the name, so digits and dashes in
// the sample name before it do not matter). A capture made unique as "<name>-N.tif" has the
// marker "-N" too. "" when no valid date-time is found or the folder ".nivo_marker" does not
// exist. The marker file itself need not exist.
QString getMarkerFilename(const QString &imageFile);

// The same name as getMarkerFilename, whether or not the folder exists yet (for the writer).
QString markerFileFor(const QString &imageFile);

// The one place the marker file's name is made, for the writer and for getMarkerFilename:
// <dir>/.nivo_marker/marker_yyyy-MM-dd_hh-mm-ss<suffix>.tif, absolute. Date and time apart, so a
// wall-clock time in a daylight-saving gap still names a file.
QString markerFilePath(const QString &dir, const QDate &date, const QTime &time, const QString &suffix = QString());

// Copies srcFileName next to destFileName (a path or "file:" URL) as
// <dest base name><suffix>.tif, or with the source's own suffix when the source is not a TIFF.
// Never overwrites: false when the target exists or the copy fails.
bool copyTiff16Image(const QString &destFileName, const QString &suffix, const QString &srcFileName);

// The target name copyTiff16Image uses.
QString copyTargetName(const QString &destFileName, const QString &suffix, const QString &srcFileName);

} // namespace WzImagePaths
