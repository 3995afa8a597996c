// WzImageService: saving, the chemi/marker pair and printing.
#include "WzImageService.h"
#include "WzLogCaptureImage.h"

#include "WzColorBar.h"
#include "WzFileUrl.h"
#include "WzImagePaths.h"
#include "WzImageView.h"
#include "WzMedianFilter.h"
#include "WzPrintLayout.h"
#include "WzSaveFiles.h"
#include "WzTiffWriter.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

#include <cstring>

namespace {

// Reads "captureDate" as ISO text, first with milliseconds and then without. An absent, empty or
// unparsable value gives an invalid QDateTime, which saveTiff16 takes as "keep the open image's
// own date".
QDateTime requestDate(const QJsonObject &params)
{
    const QString text = params.value(QStringLiteral("captureDate")).toString();
    if (text.isEmpty())
        return QDateTime();
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate);
    return date;
}

} // namespace

// Request keys: "format" ("tiff16", "tiff8", "tiff24", "jpeg", "png"), "fileName" (path or "file:"
// URL), "dpi" (default 600); tiff16: "isSaveMarker", "exposureMs" and "captureDate" (default: the
// source's own); tiff8: "isMedFilTiff8", "medFilSize" (default 9).
bool WzImageService::saveAsImage(const QJsonObject &params)
{
    const QString format = params.value(QStringLiteral("format")).toString();
    const QString path = WzFileUrl::toLocalPathOrSelf(params.value(QStringLiteral("fileName")).toString());
    // A missing "dpi" falls back to kDefaultDpi, and validDpi rounds any given value, so 299.6
    // becomes 300; a non-finite value, or one outside 1..100000, also becomes the default.
    const int dpi = WzSaveFiles::validDpi(params.value(QStringLiteral("dpi")).toDouble(WzSaveFiles::kDefaultDpi));
    // These checks run before the format is looked at, so with no image open even an unknown
    // format is only logged as "no open image".
    if (!canSaveAsImage()) {
        qCWarning(wzLogCaptureImage) << "saveAsImage, no open image";
        return false;
    }
    if (path.isEmpty()) {
        qCWarning(wzLogCaptureImage) << "saveAsImage, no file name";
        return false;
    }
    // tiff16 and tiff8 are built from the image's own buffers; tiff24, jpeg and png all go through
    // the RGB picture that pictureToSave returns.
    if (format == QLatin1String("tiff16"))
        return saveTiff16(params, path, dpi);
    if (format == QLatin1String("tiff8"))
        return saveTiff8(params, path, dpi);
    if (format != QLatin1String("tiff24") && format != QLatin1String("jpeg") && format != QLatin1String("png")) {
        qCWarning(wzLogCaptureImage).noquote() << "saveAsImage, unknown format" << format;
        return false;
    }
    bool ok = false;
    const QImage picture = pictureToSave(&ok);
    if (!ok)
        return false;
    if (format == QLatin1String("tiff24"))
        return WzSaveFiles::writeTiff24(picture, path, dpi);
    // JPEG and PNG are both written at quality 100; here any format other than "png" can only be
    // "jpeg".
    return WzSaveFiles::writePicture(picture, path, format == QLatin1String("png") ? "png" : "jpeg", 100, dpi);
}

bool WzImageService::saveTiff16(const QJsonObject &params, const QString &path, int dpi)
{
    // A given exposure is clamped at 0 and truncated, so -5 gives 0 and 12.7 gives 12; without the
    // key, the open image's stored exposure is written.
    const uint32_t exposureMs = params.contains(QStringLiteral("exposureMs"))
                                    ? uint32_t(std::max(0.0, params.value(QStringLiteral("exposureMs")).toDouble()))
                                    : m_image.exposureMs;
    const QDateTime requested = requestDate(params);
    const QDateTime date = requested.isValid() ? requested : m_image.captureDate;
    // The image first: its companions only follow a complete main file.
    if (!WzSaveFiles::writeTiff(m_image, path, dpi, exposureMs, date))
        return false;
    bool ok = true;
    // The marker is copied only when it is asked for, a marker name is known and that file exists.
    // The target name comes from WzImagePaths::copyTargetName, built from the saved path, the
    // "_marker" suffix and the marker's own name.
    if (params.value(QStringLiteral("isSaveMarker")).toBool() && !m_markerImageName.isEmpty()) {
        const QString marker = WzFileUrl::toLocalPathOrSelf(m_markerImageName);
        if (QFileInfo(marker).isFile())
            ok = WzSaveFiles::copyFile(marker, WzImagePaths::copyTargetName(path, QStringLiteral("_marker"), marker)) && ok;
    }
    if (m_changedWhite)
        ok = WzTiffWriter::makeWhiteCopy(path) && ok;
    return ok;
}

bool WzImageService::saveTiff8(const QJsonObject &params, const QString &path, int dpi)
{
    // Only the gray of the open image at its own size (not a composite, not a neutral picture).
    if (!lastDrawIsImageGray()) {
        qCWarning(wzLogCaptureImage) << "saveAsImage, tiff8 needs a redraw of the open image";
        return false;
    }
    ImageBuffer gray;
    // Builds a fresh 8-bit, one-sample buffer at the image's size, so that the filter below works
    // on a copy.
    if (!gray.allocate(m_image.width, m_image.height, 8, 1)) {
        qCWarning(wzLogCaptureImage) << "saveAsImage, tiff8 out of memory";
        return false;
    }
    // This copies displayGray.size() bytes into a buffer of width × height bytes, so that size
    // must not exceed width × height; the lastDrawIsImageGray check above is what ties the gray to
    // the open image's size.
    std::memcpy(gray.data8, m_composed->displayGray.data(), m_composed->displayGray.size());
    // The copy is filtered: the shown picture's gray stays as drawn.
    if (params.value(QStringLiteral("isMedFilTiff8")).toBool() &&
        !WzMedianFilter::medianFilter8(gray, params.value(QStringLiteral("medFilSize")).toInt(9)))
        return false;
    // The file gets exposure 0 and no date, and writeTiff writes no EXIF for 8-bit single-sample
    // gray anyway.
    return WzSaveFiles::writeTiff(gray, path, dpi, 0, QDateTime());
}

// *ok is cleared first, so every early return reports failure. On success the result is the view's
// source picture in RGB32, with the pseudo-colour bar drawn onto it when the bar is meant to be in
// the image.
QImage WzImageService::pictureToSave(bool *ok)
{
    *ok = false;
    WzImageView *v = view();
    if (!v) {
        qCWarning(wzLogCaptureImage) << "m_imageView == nullptr";
        return QImage();
    }
    if (v->sourcePicture().isNull()) {
        qCWarning(wzLogCaptureImage) << "m_imageView->image() == nullptr";
        return QImage();
    }
    // Only the open image's gray draw or its composite counts. Any other draw leaves a picture in
    // the view that does not belong to the open image.
    if (m_drawn != Drawn::ImageGray && m_drawn != Drawn::Composite) {
        qCWarning(wzLogCaptureImage) << "saveAsImage, the view shows no picture of the open image";
        return QImage();
    }
    QImage picture = v->sourcePicture().convertToFormat(QImage::Format_RGB32);
    if (m_isPseudoColorBarInImage) {
        // A deep copy: the bar never lands in the view's own picture.
        picture = picture.copy();
        // The bar uses the service's own 256-entry palette, not the view's applied table.
        QVector<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(m_palette.r[i], m_palette.g[i], m_palette.b[i]);
        QPainter p(&picture);
        // Half the picture's height is passed to the bar (500 for a 1000-row picture), along with
        // the service's m_low..m_high range.
        WzColorBar::draw(p, picture.width(), picture.height(), int(picture.height() * 0.5), table, m_low, m_high);
    }
    *ok = true;
    return picture;
}

// Writes the chemi and marker parts as two separate 8-bit-based files. tiff16 is refused and
// logged at info level, not as a warning.
bool WzImageService::saveChemiMarker(const QString &fileName, const QString &format)
{
    if (format == QLatin1String("tiff16")) {
        qCInfo(wzLogCaptureImage) << "saveChemiMarker, format == tiff16, no save";
        return false;
    }
    QString extension;
    // Any "tiff" prefix maps to "tif". The next check then turns away tiff names other than tiff8
    // and tiff24, so "tiff32" is rejected even though it has an extension. Any other unknown
    // format leaves the extension empty.
    if (format.startsWith(QLatin1String("tiff")))
        extension = QStringLiteral("tif");
    else if (format == QLatin1String("jpeg"))
        extension = QStringLiteral("jpg");
    else if (format == QLatin1String("png"))
        extension = QStringLiteral("png");
    if (extension.isEmpty() || (format.startsWith(QLatin1String("tiff")) && format != QLatin1String("tiff8") &&
                                format != QLatin1String("tiff24"))) {
        qCWarning(wzLogCaptureImage).noquote() << "saveChemiMarker, unknown format" << format;
        return false;
    }
    // fillChemiMarkerParts must succeed before invertedChemi and markerGray are read from
    // m_composed below.
    if (!canSaveAsImage() || !m_composed ||
        !WzComposer::fillChemiMarkerParts(m_image, m_marker, displayState(), *m_composed)) {
        qCWarning(wzLogCaptureImage) << "saveChemiMarker, buf == nullptr, fn:" << fileName;
        return false;
    }
    // The given name only supplies a directory and base name. "/data/blot.tif" with format png
    // gives "/data/blot_chemi.png" and "/data/blot_marker.png"; the given extension is dropped.
    const QFileInfo info(WzFileUrl::toLocalPathOrSelf(fileName));
    const QString base = info.absoluteDir().absoluteFilePath(info.completeBaseName());
    const QString chemiFile = base + QStringLiteral("_chemi.") + extension;
    const QString markerFile = base + QStringLiteral("_marker.") + extension;
    const int w = m_composed->width, h = m_composed->height;
    // Both parts are written at kDefaultDpi, with no exposure or date. tiff8 copies the gray into
    // an 8-bit buffer; every other format expands each gray byte into an RGB32 pixel.
    auto write = [&](const std::vector<uint8_t> &gray, const QString &file) {
        if (format == QLatin1String("tiff8")) {
            ImageBuffer b;
            if (!b.allocate(uint32_t(w), uint32_t(h), 8, 1))
                return false;
            std::memcpy(b.data8, gray.data(), gray.size());
            return WzSaveFiles::writeTiff(b, file, WzSaveFiles::kDefaultDpi, 0, QDateTime());
        }
        QImage picture(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
            // Each gray row is read as exactly w bytes, tightly packed, with h rows in all.
            const uint8_t *src = gray.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                row[x] = qRgb(src[x], src[x], src[x]);
        }
        if (format == QLatin1String("tiff24"))
            return WzSaveFiles::writeTiff24(picture, file, WzSaveFiles::kDefaultDpi);
        return WzSaveFiles::writePicture(picture, file, format == QLatin1String("png") ? "png" : "jpeg", 100,
                                         WzSaveFiles::kDefaultDpi);
    };
    // The && stops after a failed chemi file, so the marker file is then not written.
    return write(m_composed->invertedChemi, chemiFile) && write(m_composed->markerGray, markerFile);
}

bool WzImageService::copyTiff16Image(const QString &destFileName, const QString &suffix, const QString &srcFileName)
{
    return WzImagePaths::copyTiff16Image(destFileName, suffix, srcFileName);
}

// ---- printing ----

bool WzImageService::printImage(const QString &language)
{
    qCInfo(wzLogCaptureImage) << "printImage";
    // The picture is taken once, before the dialog opens, because printPreview draws from
    // m_printCopy every time the dialog asks.
    if (!preparePrint())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer);
    // QPrintPreviewDialog emits paintRequested for each preview refresh and for the final print,
    // so printPreview can run many times during one exec().
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, &WzImageService::printPreview);
    if (language == QLatin1String("zh"))
        setChineseTips(dialog);
    dialog.setWindowState(Qt::WindowMaximized);
    // Returns true only when the dialog is accepted, that is, when the user prints.
    return dialog.exec() == QDialog::Accepted;
}

bool WzImageService::preparePrint()
{
    WzImageView *v = view();
    if (!v) {
        qCInfo(wzLogCaptureImage) << "imageView == nullptr";
        return false;
    }
    if (v->sourcePicture().isNull()) {
        qCInfo(wzLogCaptureImage) << "image == nullptr";
        return false;
    }
    // renderDisplayPicture is at source size, so the print does not depend on the view's zoom, and
    // it includes the colour bar when the view shows one.
    m_printCopy = v->renderDisplayPicture();
    return true;
}

void WzImageService::printPreview(QPrinter *printer)
{
    // With no printer, or no prepared copy, nothing is drawn and the page stays blank.
    if (!printer || m_printCopy.isNull())
        return;
    QPainter painter;
    if (!painter.begin(printer)) {
        qCWarning(wzLogCaptureImage) << "printPreview, cannot paint on the printer";
        return;
    }
    // The painter's origin is already the printable area's corner: no margins are added here.
    const QRect area = printer->pageLayout().paintRectPixels(printer->resolution());
    WzPrintLayout::paint(painter, m_printCopy, area.size());
    painter.end();
}

void WzImageService::setChineseTips(QPrintPreviewDialog &dialog)
{
    // Each position indexes the first toolbar's action list; positions missing from the table keep
    // their default tip. QT_TR_NOOP marks the texts, so tr() below can still replace them from a
    // translation file.
    static const struct {
        int position;
        const char *text;
    } tips[] = {
        {0, QT_TR_NOOP("放大到最宽")},     {1, QT_TR_NOOP("整页可见")},     {4, QT_TR_NOOP("缩小")},
        {5, QT_TR_NOOP("放大")},           {7, QT_TR_NOOP("竖向")},         {8, QT_TR_NOOP("横向")},
        {10, QT_TR_NOOP("第一页")},        {11, QT_TR_NOOP("上一页")},      {13, QT_TR_NOOP("下一页")},
        {14, QT_TR_NOOP("最后一页")},      {16, QT_TR_NOOP("每屏显示一页")}, {17, QT_TR_NOOP("每屏显示两页")},
        {18, QT_TR_NOOP("每屏显示四页")},  {20, QT_TR_NOOP("页面设置")},     {21, QT_TR_NOOP("打印")},
    };
    dialog.setWindowTitle(tr("打印预览"));
    // Only the first QToolBar found among the dialog's children is changed; with none, only the
    // title is set.
    const QList<QToolBar *> bars = dialog.findChildren<QToolBar *>();
    if (bars.isEmpty())
        return;
    const QList<QAction *> actions = bars.first()->actions();
    for (const auto &tip : tips)
        if (tip.position < actions.size())
            actions[tip.position]->setToolTip(tr(tip.text));
}
