/*
 * Exports a list of images, one per event-loop turn. exportImages() checks the folder and format,
 * stores the job and schedules exportNext(). exportNext() exports one image, reports progress and
 * reschedules itself until the list ends or cancel() is set; finish() then reports what was
 * exported, what failed and how many were skipped. Each image is opened into a private view and
 * service, given its gray window, inversion, palette and colour bar, and saved under a free name
 * in the folder. m_busy refuses a second export while one runs.
 */
#include "WzImageExporter.h"

#include "WzFileUrl.h"
#include "WzImageService.h"
#include "WzImageView.h"
#include "WzLogCaptureImage.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonObject>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kMaxBaseLength = 200;
constexpr int kMaxNumber = 100000;

bool inverted(const QVariant &value)
{
    // A missing or null value means inverted, a bool is used as is, and a number means inverted
    // unless it is 2 or 4.
    if (!value.isValid() || value.isNull())
        return true;
    if (value.type() == QVariant::Bool)
        return value.toBool();
    const int code = value.toInt();
    return code != 2 && code != 4;
}

int rounded(const QVariant &value)
{
    const double v = value.toDouble();
    // Clamps to ±1e9 to stay inside int; a non-finite value gives 0.
    return std::isfinite(v) ? int(std::lround(std::clamp(v, -1e9, 1e9))) : 0;
}

} // namespace

void WzImageExporter::setImagesWhite(bool on)
{
    m_imagesWhite = on;
    emit ImagesWhiteChanged();
}

// Drops path separators and control and format characters, trims, strips leading dots and caps the
// length at 200. For example, " ../a\b " becomes "..ab", then "ab".
QString WzImageExporter::cleanBaseName(const QString &name)
{
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            continue;
        clean.append(c);
    }
    clean = clean.trimmed();
    while (clean.startsWith(QLatin1Char('.')))
        clean = clean.mid(1).trimmed();
    return clean.left(kMaxBaseLength).trimmed();
}

// Tries base+ext, then base(2)+ext, and so on up to 100000. The empty string means there is no
// free name, or the name resolves outside the folder or to a different file name. A dangling
// symlink counts as taken because isSymLink() is checked as well as exists().
QString WzImageExporter::freeTargetName(const QDir &dir, const QString &base, const QString &extension)
{
    if (base.isEmpty())
        return QString();
    const QString folder = QFileInfo(dir.absolutePath()).absoluteFilePath();
    for (int n = 1; n <= kMaxNumber; ++n) {
        const QString name = n == 1 ? base + extension : QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(extension);
        const QFileInfo candidate(dir.absoluteFilePath(name));
        if (candidate.absolutePath() != folder || candidate.fileName() != name)
            return QString();
        if (!candidate.exists() && !candidate.isSymLink())
            return candidate.absoluteFilePath();
    }
    return QString();
}

bool WzImageExporter::exportImages(const QVariantMap &params)
{
    if (m_busy) {
        qCWarning(wzLogCaptureImage) << "ImageExporter, an export is running";
        return false;
    }
    const QString path = WzFileUrl::toLocalPathOrSelf(params.value(QStringLiteral("exportPath")).toString());
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.isDir()) {
        qCWarning(wzLogCaptureImage) << "ImageExporter, export path not found";
        return false;
    }
    if (!folder.isWritable()) {
        qCWarning(wzLogCaptureImage) << "ImageExporter, export path not writable";
        return false;
    }
    const QString format = params.value(QStringLiteral("exportFormat")).toString();
    static const QStringList formats{QStringLiteral("tiff16"), QStringLiteral("tiff8"), QStringLiteral("jpeg"),
                                     QStringLiteral("jpg"), QStringLiteral("png")};
    if (!formats.contains(format)) {
        qCWarning(wzLogCaptureImage).noquote() << "ImageExporter, unknown format" << format;
        return false;
    }
    m_dir = QDir(folder.absoluteFilePath());
    // "jpg" is stored as "jpeg", so later checks see one name for the format.
    m_format = format == QLatin1String("jpg") ? QStringLiteral("jpeg") : format;
    m_images = params.value(QStringLiteral("images")).toList();
    m_next = 0;
    m_exported.clear();
    m_failed.clear();
    m_cancelled = false;
    m_busy = true;
    emit busyChanged();
    // Deferred, so the call returns and busyChanged is seen before the first image. The event loop
    // keeps running between images.
    QTimer::singleShot(0, this, &WzImageExporter::exportNext);
    return true;
}

void WzImageExporter::cancel()
{
    if (m_busy)
        m_cancelled = true;
}

void WzImageExporter::exportNext()
{
    // A cancel takes effect only between images.
    if (m_cancelled || m_next >= m_images.size()) {
        finish();
        return;
    }
    const QVariantMap image = m_images.at(m_next).toMap();
    ++m_next;
    if (exportOne(image).isEmpty())
        m_failed.append(image.value(QStringLiteral("imageFile")).toString());
    emit progress(m_next, m_images.size());
    QTimer::singleShot(0, this, &WzImageExporter::exportNext);
}

void WzImageExporter::finish()
{
    // Images never reached: cancelling 10 images after 3 gives 7.
    const int skipped = m_images.size() - m_next;
    m_busy = false;
    m_images.clear();
    emit busyChanged();
    emit finished(QVariantMap{{QStringLiteral("exported"), m_exported},
                              {QStringLiteral("failed"), m_failed},
                              {QStringLiteral("skipped"), skipped},
                              {QStringLiteral("cancelled"), m_cancelled}});
}

QString WzImageExporter::exportOne(const QVariantMap &image)
{
    const QString imageFile = image.value(QStringLiteral("imageFile")).toString();
    const QString extension = m_format.startsWith(QLatin1String("tiff")) ? QStringLiteral(".tif")
                              : m_format == QLatin1String("png")          ? QStringLiteral(".png")
                                                                          : QStringLiteral(".jpg");
    QString base = cleanBaseName(image.value(QStringLiteral("sampleName")).toString());
    if (base.isEmpty())
        base = cleanBaseName(QFileInfo(WzFileUrl::toLocalPathOrSelf(imageFile)).completeBaseName());
    if (base.isEmpty())
        base = QStringLiteral("image");
    const QString target = freeTargetName(m_dir, base, extension);
    if (target.isEmpty()) {
        qCWarning(wzLogCaptureImage).noquote() << "ImageExporter, no free file name for" << base;
        return QString();
    }

    // Private view and service: the page's registered view is never drawn into.
    WzImageView view(nullptr, false);
    WzImageService service(&view, nullptr);
    WzEnum::ErrorCode opened = WzEnum::CannotOpen;
    // opened starts as CannotOpen, so if imageOpened is not emitted before openImage returns, the
    // image counts as failed.
    connect(&service, &WzImageService::imageOpened, &service, [&opened](WzEnum::ErrorCode code) { opened = code; });
    service.openImage(imageFile);
    if (opened != WzEnum::Success || service.activeFile().isEmpty()) {
        qCWarning(wzLogCaptureImage).noquote() << "ImageExporter, cannot open" << imageFile << int(opened);
        return QString();
    }

    int low = rounded(image.value(QStringLiteral("grayLow")));
    int high = rounded(image.value(QStringLiteral("grayHigh")));
    // A high of 0 means no stored window; half of the image's computed high is used instead.
    if (high == 0) {
        service.calculateLowHigh();
        high = service.high() / 2;
    }
    // For example, low 300 and high 301 give 1, which is ≤ 1; a low above the high also falls
    // here.
    if (std::min(high, 65535) - std::max(low, 0) <= 1) {
        // A window that would show one flat gray: the image's own range instead.
        service.calculateLowHigh();
        low = service.low();
        high = service.high();
    }
    service.updateLowHigh(low, high);
    service.setInvert(inverted(image.value(QStringLiteral("imageInvert"))));
    // A palette is taken by name from the service, or from a map carrying its own rgbList;
    // anything else keeps the view's default table.
    const QVariant palette = image.value(QStringLiteral("palette"));
    if (palette.type() == QVariant::String && !palette.toString().isEmpty()) {
        const QVariantMap map = service.getPaletteByName(palette.toString());
        if (!map.isEmpty())
            view.setColorTable(map.value(QStringLiteral("rgbList")));
    } else if (palette.canConvert<QVariantMap>() && palette.toMap().contains(QStringLiteral("rgbList"))) {
        view.setColorTable(palette.toMap().value(QStringLiteral("rgbList")));
    }
    service.setIsPseudoColorBarInImage(image.value(QStringLiteral("colorBar")).toBool());
    service.setChangedWhite(m_imagesWhite);
    service.updateView();

    QJsonObject request{{QStringLiteral("fileName"), target}, {QStringLiteral("format"), m_format}};
    // Only the metadata keys present in the image map are passed on to the save.
    for (const char *key : {"dpi", "exposureMs", "captureDate"})
        if (image.contains(QLatin1String(key)))
            request.insert(QLatin1String(key), QJsonValue::fromVariant(image.value(QLatin1String(key))));
    if (!service.saveAsImage(request)) {
        qCWarning(wzLogCaptureImage).noquote() << "ImageExporter, save failed" << target;
        return QString();
    }
    m_exported.append(target);
    return target;
}
