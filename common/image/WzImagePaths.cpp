#include "WzImagePaths.h"

#include "WzFileUrl.h"
#include "WzLogImage.h"

#include <QDate>
#include <QTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace WzImagePaths {

namespace {

// The marker of a capture file; "" when its name carries no valid date and time.
QString markerOf(const QFileInfo &info)
{
    // ASCII digits only, dots literal: the capture's own stamp, not any run of digits.
    // (A local object: this runs on the camera worker as well.)
    const QRegularExpression stamp(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}\\.[0-9]{2}\\.[0-9]{2}"));
    const QString base = info.completeBaseName();
    QRegularExpressionMatch last;
    for (auto it = stamp.globalMatch(base); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return QString();
    // Date and time apart: a wall-clock time in a daylight-saving gap is still a valid name.
    const QString text = last.captured(0);
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("hh.mm.ss"));
    if (!date.isValid() || !time.isValid())
        return QString();
    // "<name>-N": the capture was made unique within its second, and so is its marker.
    const QRegularExpressionMatch unique =
        QRegularExpression(QStringLiteral("-[0-9]+$")).match(base.mid(last.capturedEnd(0)));
    return markerFilePath(info.absolutePath(), date, time, unique.hasMatch() ? unique.captured(0) : QString());
}

} // namespace

QString getMarkerFilename(const QString &imageFile)
{
    const QString path = WzFileUrl::toLocalPathOrSelf(imageFile);
    const QFileInfo info(path);
    qCInfo(wzLogImage).noquote() << "WzImageService::getMarkerFilename" << info.fileName();
    const QString marker = markerOf(info);
    if (marker.isEmpty()) {
        qCInfo(wzLogImage) << "\t no match";
        return QString();
    }
    const QString folder = QFileInfo(marker).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        qCInfo(wzLogImage) << "\t can't cd" << QFileInfo(folder).fileName();
        return QString();
    }
    qCInfo(wzLogImage).noquote() << "\t" << marker;
    return marker;
}

QString markerFileFor(const QString &imageFile)
{
    return markerOf(QFileInfo(WzFileUrl::toLocalPathOrSelf(imageFile)));
}

QString markerFilePath(const QString &dir, const QDate &date, const QTime &time, const QString &suffix)
{
    return QDir(dir).absoluteFilePath(QStringLiteral(".nivo_marker/marker_") +
                                      date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_') +
                                      time.toString(QStringLiteral("hh-mm-ss")) + suffix + QStringLiteral(".tif"));
}

QString copyTargetName(const QString &destFileName, const QString &suffix, const QString &srcFileName)
{
    const QFileInfo dest(WzFileUrl::toLocalPathOrSelf(destFileName));
    const QString srcSuffix = QFileInfo(WzFileUrl::toLocalPathOrSelf(srcFileName)).suffix();
    const bool tiff = srcSuffix.compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0 ||
                      srcSuffix.compare(QLatin1String("tiff"), Qt::CaseInsensitive) == 0;
    QString extension = QStringLiteral(".tif");
    if (!tiff)
        extension = srcSuffix.isEmpty() ? QString() : QLatin1Char('.') + srcSuffix;
    return dest.absoluteDir().absoluteFilePath(dest.completeBaseName() + suffix + extension);
}

bool copyTiff16Image(const QString &destFileName, const QString &suffix, const QString &srcFileName)
{
    const QString source = WzFileUrl::toLocalPathOrSelf(srcFileName);
    // QFile::copy refuses an existing target: nothing is overwritten.
    return QFile::copy(source, copyTargetName(destFileName, suffix, srcFileName));
}

} // namespace WzImagePaths
