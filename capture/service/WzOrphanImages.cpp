/*
 * Finds capture TIFFs under an image folder that have no catalogue row, and adds rows for a given
 * list of them. findOrphans walks the folder recursively, filters with isCaptureTiff and the
 * hidden-path rule, and queries a local WzDatabaseService per file. addToCatalogue builds each row
 * from the EXIF block, the stamp that stampOf finds in the name, and the thumbnail and marker
 * files that exist.
 */
#include "WzOrphanImages.h"

#include "WzDatabaseService.h"
#include "WzExif.h"
#include "WzFileUrl.h"
#include "WzImagePaths.h"
#include "WzLogService.h"
#include "WzThumbnail.h"

#include <QDateTime>
#include <QDebug>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVariantMap>

namespace {

bool isCaptureTiff(const QFileInfo &info)
{
    const QString suffix = info.suffix().toLower();
    // Only the exact ending "_white.tif" is excluded, in any letter case; a "_white.tiff" file
    // counts as a capture.
    return (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        && !info.fileName().endsWith(QLatin1String("_white.tif"), Qt::CaseInsensitive);
}

// The last yyyy-MM-dd_hh.mm.ss stamp of a capture name and the text before it.
QDateTime stampOf(const QString &baseName, QString *sampleName)
{
    const QRegularExpression stamp(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}\\.[0-9]{2}\\.[0-9]{2}"));
    QRegularExpressionMatch last;
    // The last stamp wins. For "sampleA_<stamp>_<stamp>", the text before the second stamp, minus
    // its trailing underscore, becomes the sample name.
    for (auto it = stamp.globalMatch(baseName); it.hasNext();)
        last = it.next();
    // sampleName is left untouched when no stamp is found.
    if (!last.hasMatch())
        return QDateTime();
    QString sample = baseName.left(last.capturedStart(0));
    if (sample.endsWith(QLatin1Char('_')))
        sample.chop(1);
    *sampleName = sample;
    return QDateTime::fromString(last.captured(0), QStringLiteral("yyyy-MM-dd_hh.mm.ss"));
}

} // namespace

QStringList WzOrphanImages::findOrphans(const QString &imageFolder) const
{
    QStringList orphans;
    const QString folder = WzFileUrl::toLocalPathOrSelf(imageFolder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return orphans;
    WzDatabaseService db;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isFile() || !isCaptureTiff(info))
            continue;
        // Nothing in hidden folders (thumbnails, markers) or hidden files (unfinished saves).
        const QString relative = root.relativeFilePath(info.absoluteFilePath());
        // A relative path such as ".nivo_thumb/x.tif" or "gel/.partial.tif" is skipped.
        if (relative.startsWith(QLatin1Char('.')) || relative.contains(QLatin1String("/.")))
            continue;
        const QString path = info.absoluteFilePath();
        // A failed lookup is not taken as a missing row, so a database error does not list the
        // file.
        if (db.getImageByFileName(path).isEmpty() && db.lastError().isEmpty())
            orphans.append(path);
    }
    // Sorted so the order does not depend on the directory walk.
    orphans.sort();
    return orphans;
}

int WzOrphanImages::addToCatalogue(const QStringList &files)
{
    WzDatabaseService db;
    int added = 0;
    for (const QString &file : files) {
        const QString path = QFileInfo(WzFileUrl::toLocalPathOrSelf(file)).absoluteFilePath();
        // A file that has gone since it was listed, or that has a row by now, is skipped.
        if (!QFileInfo(path).isFile() || !db.getImageByFileName(path).isEmpty())
            continue;
        QString sampleName;
        QDateTime captured = stampOf(QFileInfo(path).completeBaseName(), &sampleName);
        int exposureMs = 0;
        WzExif::Fields exif;
        QString error;
        if (WzExif::readFields(path, exif, &error)) {
            // The EXIF original date replaces the stamp from the name whenever it parses.
            const QDateTime original = QDateTime::fromString(exif.dateTimeOriginal, QStringLiteral("yyyy:MM:dd hh:mm:ss"));
            if (original.isValid())
                captured = original;
            // Exposure is rounded to milliseconds: 1/250 s gives 1000/250 = 4. Without exposure
            // data or with a zero denominator it stays 0.
            if (exif.hasExposure && exif.exposureDenominator != 0)
                exposureMs = int(qRound64(double(exif.exposureNumerator) * 1000 / exif.exposureDenominator));
        }
        QVariantMap entry{{"imageFile", path}, {"imageSource", 0}, {"sampleName", sampleName},
                          {"exposureMs", exposureMs}};
        if (captured.isValid())
            entry.insert("captureDate", captured);
        const QString thumb = WzThumbnail::thumbFilePath(path);
        if (QFileInfo::exists(thumb))
            entry.insert("imageThumbFile", thumb);
        const QString marker = WzImagePaths::getMarkerFilename(path);
        if (!marker.isEmpty() && QFileInfo::exists(marker))
            entry.insert("imageWhiteFile", marker);
        if (db.saveImage(entry)) {
            ++added;
            qCInfo(wzLogService).noquote() << "Image added to the catalogue:" << path;
        } else {
            qCWarning(wzLogService).noquote() << "Image could not be added to the catalogue:" << path << db.lastError();
        }
    }
    return added;
}
