/*
 * Holds the one open gray image and turns it into the 8-bit picture that the registered view
 * shows. An open first tries to take the worker's prefetched raster and falls back to reading the
 * file. The prefetch's extras (min/max, a ready drawing) stay usable only until the raster
 * changes. updateLowHigh() builds the gray table that updateView() draws through, and it records
 * the window so that updateView() can tell when the prefetched drawing still matches. Crop, rotate
 * and reset edit the buffer in place and redraw. The command line stored by setCommandLine()
 * drives both the prefetch and openImageByCommand(), which reports failures to the capture program
 * named there.
 */
#include "WzImageService.h"

#include "ImageBuffer.h"
#include "WzAnalysisI18N.h"
#include "WzAnalysisImageFile.h"
#include "WzCaptureLink.h"
#include "WzFileUrl.h"
#include "WzGrayTable.h"
#include "WzImagePrefetch.h"
#include "WzImagePrinter.h"
#include "WzImageView.h"
#include "WzLogAnalysisShell.h"
#include "WzPalettes.h"
#include "WzPixelMemory.h"
#include "WzRasterEdit.h"
#include "WzViewRegistry.h"

#include <QDebug>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A function-local static shared by every service: setCommandLine() writes it, and
// prefetchCommandImage() and openImageByCommand() read it.
WzCommandLine &storedCommandLine()
{
    static WzCommandLine line;
    return line;
}

// It may be null, so every caller checks the result before use.
WzImageView *currentView() { return WzViewRegistry<WzImageView>::current(); }

// The picture a command line opens: the first of its image arguments that is a file.
QString commandImage(const WzCommandLine &line)
{
    // Arguments that are not existing files are skipped, and the result is empty when none
    // qualifies.
    for (const QString &candidate : line.images) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

} // namespace

// The gray table starts as identity so that a redraw before any updateLowHigh() has a table to
// use. m_tableWindow stays (-1,-1) until then, so the prefetched drawing is not used yet.
WzImageService::WzImageService(QObject *parent)
    : QObject(parent), m_imageBuffer(std::make_unique<ImageBuffer>()), m_grayTable(new uint8_t[ImageBuffer::kTableSize])
{
    WzGrayTable::buildIdentity(m_grayTable.get());
    qCInfo(wzLogAnalysisShell, "WzImageService created");
}

QJsonArray WzImageService::pseudoList() const
{
    // Read when first asked for: parsing every palette cost the window's start a few milliseconds.
    if (!m_pseudoListRead) {
        // The flag is set even when the scan finds nothing, so a missing palette folder is not
        // scanned again.
        m_pseudoList = WzPalettes::scanPalettePath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                                   + QStringLiteral("/palette"));
        m_pseudoListRead = true;
    }
    return m_pseudoList;
}

WzImageService::~WzImageService() = default;

void WzImageService::setCommandLine(const WzCommandLine &commandLine) { storedCommandLine() = commandLine; }

void WzImageService::prefetchCommandImage()
{
    const WzCommandLine &line = storedCommandLine();
    // This makes the same choice as openImageByCommand(), so the later take() finds a matching
    // file name.
    const QString file = commandImage(line);
    // A command-line open shows the picture inverted exactly when the command line says so.
    if (!file.isEmpty())
        WzImagePrefetch::start(file, line.imageInvert);
}

void WzImageService::openImage(const QString &fileName, const QJsonObject &openParams)
{
    const QString path = WzFileUrl::toLocalPathOrSelf(fileName);
    // Reopening the current file emits no imageOpened at all. An empty path never takes this
    // shortcut.
    if (!path.isEmpty() && path == m_imageBuffer->imageFile)
        return; // already open
    WzEnum::ErrorCode code = WzEnum::Success;
    WzImagePrefetch::Ahead ahead;
    // The prefetch is used up here whether or not it matched this path.
    const bool prefetched = WzImagePrefetch::take(path, *m_imageBuffer, code, ahead);
    if (!prefetched)
        code = WzAnalysisImageFile::readImage(path, *m_imageBuffer);
    if (code != WzEnum::Success) {
        qCWarning(wzLogAnalysisShell).noquote() << "openImage failed:" << path << "code" << int(code);
        emit imageOpened(code, fileName, QJsonObject());
        return;
    }
    // rasterChanged() clears the extras through forgetAhead(), which is why the prefetch's extras
    // are stored only after it runs.
    rasterChanged();
    if (prefetched) {
        m_ahead = std::move(ahead);
        m_aheadValid = true;
    }
    emit imageOpened(WzEnum::Success, fileName, openParams);
}

void WzImageService::rasterChanged()
{
    forgetAhead();
    const ImageBuffer &b = *m_imageBuffer;
    // Without a raster the last depth is kept, so a close does not announce a depth change.
    const int depth = b.hasRaster() ? int(b.bitDepth) : m_imageBitDepth;
    if (depth != m_imageBitDepth) {
        m_imageBitDepth = depth;
        emit imageBitDepthChanged(depth);
    }
    QVariantMap info;
    if (b.hasRaster()) {
        info.insert(QStringLiteral("imageWidth"), int(b.width));
        info.insert(QStringLiteral("imageHeight"), int(b.height));
    }
    // Size signals fire only when width or height differ from the last ones. Opening a second
    // picture of the same size emits nothing here, but a close emits an empty map and the buffer's
    // size.
    if (info != m_imageInfo) {
        m_imageInfo = info;
        emit imageInfoChanged(info);
        emit imageSizeChanged(int(b.width), int(b.height));
    }
}

void WzImageService::forgetAhead()
{
    m_aheadValid = false;
    // Assigning a fresh Ahead frees the held gray bytes and picture.
    m_ahead = WzImagePrefetch::Ahead();
}

void WzImageService::updateLowHigh(int low, int high)
{
    const WzGrayTable::Result result = WzGrayTable::build(m_grayTable.get(), low, high);
    // updateView() compares this with the prefetch's minimum/maximum; a refused build can never
    // match them.
    m_tableWindow = result == WzGrayTable::Result::Applied ? QPoint(low, high) : QPoint(-1, -1);
    switch (result) {
    // When the build is refused, the buffer's low and high keep their earlier values.
    case WzGrayTable::Result::Degenerate:
        qCWarning(wzLogAnalysisShell) << QString::fromUtf8("updateLowHigh, low与high相同");
        return;
    case WzGrayTable::Result::OneApart:
        qCWarning(wzLogAnalysisShell) << QString::fromUtf8("updateLowHigh, low与high只相差了1");
        return;
    case WzGrayTable::Result::Applied:
        m_imageBuffer->low = low;
        m_imageBuffer->high = high;
        return;
    }
}

void WzImageService::calculateLowHigh()
{
    if (m_imageBuffer->bufferSize == 0) {
        qCWarning(wzLogAnalysisShell) << QString::fromUtf8("calculateLowHigh, 图片缓冲区无内容");
        emit lowHighCalculated(WzEnum::NullBuffer, 0, 0);
        return;
    }
    int min = 0, max = 0;
    // While the prefetch's extras are valid, its minimum and maximum spare a scan of the whole
    // raster.
    if (m_aheadValid) {
        min = m_ahead.minimum;
        max = m_ahead.maximum;
    } else {
        m_imageBuffer->getMinMax(min, max);
    }
    emit lowHighCalculated(WzEnum::Success, min, max);
}

void WzImageService::updateView()
{
    ImageBuffer &b = *m_imageBuffer;
    // The checks require a single-sample raster that the buffer fully holds, since the drawing
    // below indexes every pixel.
    if (!b.hasRaster() || b.samplesPerPixel != 1 || b.expectedBytes() > b.bufferSize) {
        qCWarning(wzLogAnalysisShell, "updateView, no image");
        return;
    }
    const int w = int(b.width), h = int(b.height);
    const size_t pixels = size_t(w) * size_t(h);
    // The picture as the worker that read it already drew it, when this redraw asks for the same.
    const bool markerShown = m_showMarker && !m_markerPicture.isNull();
    // The prefetched drawing is used only when it matches exactly: same pixel count, no marker,
    // same inversion and a table built for the automatic window. Example: with minimum 120 and
    // maximum 40000, only an applied updateLowHigh(120, 40000) matches.
    if (m_aheadValid && m_ahead.shown && m_ahead.shownSize == pixels && !markerShown && m_ahead.inverted == m_invert &&
        m_tableWindow == QPoint(m_ahead.minimum, m_ahead.maximum)) {
        m_displayGray = std::move(m_ahead.shown);
        m_displayGraySize = pixels;
        // Once moved, `shown` is null, so a later redraw takes the normal path. m_aheadValid stays
        // true, so calculateLowHigh() keeps using the prefetch's minimum and maximum.
        m_ahead.shownSize = 0;
        qCInfo(wzLogAnalysisShell, "updateView, the picture drawn while it was read");
        QImage picture = std::move(m_ahead.picture); // the worker's drawing, taken once
        if (WzImageView *view = currentView()) {
            // If the prefetched picture's size is off or the view declines it, the view gets the
            // gray bytes instead.
            if (picture.size() != QSize(w, h) || !view->takeAnalysisPicture(std::move(picture), m_imageBuffer.get()))
                view->setAnalysisImage(m_displayGray.get(), w, h, m_imageBuffer.get());
        }
        return;
    }
    // Every byte is written below: a new picture size allocates without clearing.
    if (m_displayGraySize != pixels) {
        m_displayGray = WzPixelMemory::allocate(pixels);
        // After a failed allocation the size stays 0, so the next redraw tries again.
        m_displayGraySize = m_displayGray ? pixels : 0;
        if (!m_displayGray) {
            qCWarning(wzLogAnalysisShell, "updateView, out of memory");
            return;
        }
    }
    const uint8_t *table = m_grayTable.get();
    // A 16-bit sample indexes data16 and any other depth indexes data8, each through the same
    // table.
    const auto windowed = [&](size_t i) { return b.bitDepth == 16 ? table[b.data16[i]] : table[b.data8[i]]; };

    // The marker is stretched to the raster's size without keeping its proportions, and m_invert
    // is not applied on this path.
    if (markerShown) {
        const QImage marker = m_markerPicture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                  .convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y) {
            const uint8_t *p = marker.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                // With chemi shown, each byte is the marker minus the windowed sample, floored at
                // 0: marker 200 with sample 150 gives 50, and marker 100 with sample 150 gives 0.
                m_displayGray[i] = m_showChemi ? uint8_t(std::max(int(p[x]) - int(windowed(i)), 0)) : p[x];
            }
        }
    } else {
        WzGrayTable::draw(b, table, m_invert, m_displayGray.get());
    }
    // With no view the bytes are still kept for displayGray() and the "tiff8" save.
    if (WzImageView *view = currentView())
        view->setAnalysisImage(m_displayGray.get(), w, h, m_imageBuffer.get());
}

void WzImageService::setMarkerImageName(const QString &name)
{
    if (name == m_markerImageName)
        return;
    m_markerImageName = name;
    // An unreadable file leaves a null picture, so updateView() then draws the raster as if no
    // marker were shown.
    m_markerPicture = QImage(WzFileUrl::toLocalPathOrSelf(name));
    qCInfo(wzLogAnalysisShell, "Format of the marker image: %d", int(m_markerPicture.format()));
    emit markerImageNameChanged(name);
}

void WzImageService::setInvert(bool invert)
{
    // The invert, marker and chemi setters only store and notify; the picture changes at the next
    // updateView().
    if (invert != m_invert) {
        m_invert = invert;
        emit invertChanged(invert);
    }
}

void WzImageService::setShowMarker(bool showMarker)
{
    if (showMarker != m_showMarker) {
        m_showMarker = showMarker;
        emit showMarkerChanged(showMarker);
    }
}

void WzImageService::setShowChemi(bool showChemi)
{
    if (showChemi != m_showChemi) {
        m_showChemi = showChemi;
        emit showChemiChanged(showChemi);
    }
}

QVariantMap WzImageService::getActiveImageInfo() const
{
    QVariantMap info;
    // Without an open file the map is empty.
    if (m_imageBuffer->imageFile.isEmpty())
        return info;
    info.insert(QStringLiteral("imageFile"), m_imageBuffer->imageFile);
    info.insert(QStringLiteral("imageThumbFile"), m_imageBuffer->imageThumbFile);
    return info;
}

void WzImageService::deleteImage(const QVariantMap &) {}

void WzImageService::closeActiveImage()
{
    // The image is gone from the service too, so the same file can be opened again and nothing
    // unseen can be saved.
    m_imageBuffer->clear();
    m_imageBuffer->imageFile.clear();
    m_imageBuffer->imageThumbFile.clear();
    m_displayGray.reset();
    m_displayGraySize = 0;
    rasterChanged();
    if (WzImageView *view = currentView())
        view->setAnalysisImage(nullptr, 800, 600, nullptr);
}

bool WzImageService::canSaveAsImage() const
{
    return m_imageBuffer->hasRaster() && m_imageBuffer->width != 0 && m_imageBuffer->height != 0;
}

bool WzImageService::saveAsImage(const QString &fileName, const QString &format)
{
    const QString path = WzFileUrl::toLocalPathOrSelf(fileName);
    if (path.isEmpty()) {
        qCWarning(wzLogAnalysisShell, "saveAsImage, no file name");
        return false;
    }
    // "tiff16" writes the raw buffer and needs no view; every other format needs the view.
    if (format == QLatin1String("tiff16")) {
        if (!canSaveAsImage()) {
            qCWarning(wzLogAnalysisShell, "saveAsImage, no image");
            return false;
        }
        return WzAnalysisImageFile::writeTiff(*m_imageBuffer, path);
    }
    WzImageView *view = currentView();
    if (!view) {
        qCWarning(wzLogAnalysisShell, "g_imageView == nullptr");
        return false;
    }
    const QImage *picture = view->image();
    if (!picture) {
        qCWarning(wzLogAnalysisShell, "g_imageView->image() == nullptr");
        return false;
    }
    if (format == QLatin1String("jpeg") || format == QLatin1String("png")) {
        QSaveFile file(path);
        const char *kind = format == QLatin1String("jpeg") ? "JPEG" : "PNG";
        // QSaveFile replaces the target only on commit(), so a failed encode or write leaves any
        // existing file untouched. Both encoders are asked for quality 100.
        if (!file.open(QIODevice::WriteOnly) || !picture->save(&file, kind, 100) || !file.commit()) {
            qCWarning(wzLogAnalysisShell).noquote() << "saveAsImage failed:" << path << file.errorString();
            file.cancelWriting();
            return false;
        }
        qCInfo(wzLogAnalysisShell).noquote() << "saveAsImage:" << path;
        return true;
    }
    if (format == QLatin1String("tiff8")) {
        const ImageBuffer &b = *m_imageBuffer;
        const size_t pixels = size_t(b.width) * size_t(b.height);
        // The display bytes must have been drawn for the current pixel count, as a crop or rotate
        // could have changed it.
        if (!b.hasRaster() || m_displayGraySize != pixels) {
            qCWarning(wzLogAnalysisShell, "saveAsImage, tiff8: nothing drawn for the open image");
            return false;
        }
        ImageBuffer gray;
        if (!gray.allocate(b.width, b.height, 8)) {
            qCWarning(wzLogAnalysisShell, "saveAsImage, tiff8: out of memory");
            return false;
        }
        const bool asShown = view->colorTableInvert();
        for (size_t i = 0; i < pixels; ++i)
            gray.data8[i] = asShown ? m_displayGray[i] : uint8_t(255 - m_displayGray[i]);
        return WzAnalysisImageFile::writeTiff(gray, path);
    }
    qCWarning(wzLogAnalysisShell).noquote() << "saveAsImage, unknown format:" << format;
    return false;
}

QImage WzImageService::printPicture() const
{
    WzImageView *view = currentView();
    if (!view) {
        qCWarning(wzLogAnalysisShell, "imageView == nullptr");
        return QImage();
    }
    if (!view->image()) {
        qCWarning(wzLogAnalysisShell, "image == nullptr");
        return QImage();
    }
    // The result is null when there is no view or no picture.
    return view->renderFullResolution();
}

bool WzImageService::printImage()
{
    qCInfo(wzLogAnalysisShell, "printImage");
    // The picture is kept in a member because the dialog asks printPreview() to paint again for
    // each preview redraw and for the print itself.
    m_printCopy = printPicture();
    if (m_printCopy.isNull())
        return false;
    QPrintPreviewDialog dialog;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, &WzImageService::printPreview);
    // Chinese tool-bar texts are used only when the language is "zh".
    if (WzAnalysisI18N().language() == QLatin1String("zh"))
        WzImagePrinter::useChineseTexts(dialog);
    dialog.setWindowState(Qt::WindowMaximized);
    return dialog.exec() == QDialog::Accepted;
}

bool WzImageService::printImageToPdf(const QString &fileName)
{
    const QString path = WzFileUrl::toLocalPathOrSelf(fileName);
    const QImage picture = printPicture();
    if (picture.isNull() || path.isEmpty())
        return false;
    if (!WzImagePrinter::printToPdf(picture, path)) {
        qCWarning(wzLogAnalysisShell).noquote() << "printImageToPdf failed:" << path;
        return false;
    }
    qCInfo(wzLogAnalysisShell).noquote() << "printImageToPdf:" << path;
    return true;
}

void WzImageService::printPreview(QPrinter *printer) { WzImagePrinter::paint(m_printCopy, printer); }

bool WzImageService::imageRotate(double angle, bool blackBackground)
{
    // Only the prefetch's extras are dropped here; bit depth and size are not announced again
    // after a rotation.
    if (!WzRasterEdit::rotate(*m_imageBuffer, angle, blackBackground)) {
        qCWarning(wzLogAnalysisShell) << "imageRotate refused, angle" << angle;
        return false;
    }
    forgetAhead();
    updateView();
    return true;
}

bool WzImageService::resetImage()
{
    // The name is copied first, so the path handed to readImage() is not a member of the buffer
    // being read into.
    const QString file = m_imageBuffer->imageFile;
    if (file.isEmpty())
        return false;
    // The file is read anew from disk, so earlier crops and rotations are lost.
    const WzEnum::ErrorCode code = WzAnalysisImageFile::readImage(file, *m_imageBuffer);
    if (code != WzEnum::Success) {
        qCWarning(wzLogAnalysisShell).noquote() << "resetImage failed:" << file << "code" << int(code);
        return false;
    }
    rasterChanged();
    updateView();
    return true;
}

bool WzImageService::cropImage(const QRect &rect)
{
    const QRect region = WzRasterEdit::cropRegion(rect, int(m_imageBuffer->width), int(m_imageBuffer->height));
    // cropRegion() clamps the selection to the raster; an empty result is refused before any pixel
    // changes.
    if (region.isEmpty() || !WzRasterEdit::crop(*m_imageBuffer, region)) {
        qCWarning(wzLogAnalysisShell) << "cropImage refused:" << rect;
        return false;
    }
    rasterChanged();
    updateView();
    return true;
}

void WzImageService::reportOpenFailure(int code)
{
    QJsonObject message;
    // The message has the shape {"action": "imageOpenFailed", "code": code}.
    message.insert(QStringLiteral("action"), QStringLiteral("imageOpenFailed"));
    message.insert(QStringLiteral("code"), code);
    sendMsgToCapture(message);
}

QJsonObject WzImageService::openImageByCommand()
{
    const WzCommandLine &line = storedCommandLine();
    // Stored for every later sendMsgToCapture(); it is empty until this has run.
    m_serverName = line.serverName;
    QJsonObject result{{QStringLiteral("code"), -1}};
    const QString file = commandImage(line);
    if (file.isEmpty()) {
        qCInfo(wzLogAnalysisShell).noquote() << "openImageByCommand, no image to open:" << line.images;
        // The capture program is told only when something was asked for, meaning images were given
        // or a server was named.
        if (!line.images.isEmpty() || !line.serverName.isEmpty())
            reportOpenFailure(WzEnum::FileNotFound);
        return result;
    }
    result.insert(QStringLiteral("code"), 0);
    result.insert(QStringLiteral("imageInvert"), line.imageInvert);
    // A window whose top is not above its bottom shows a black picture; a fresh capture's catalogue
    // row still holds 0/0. Such a window counts as none given, and the picture opens on its own.
    const bool emptyWindow = line.grayLow && line.grayHigh && *line.grayHigh <= *line.grayLow;
    if (emptyWindow)
        qCInfo(wzLogAnalysisShell).noquote() << "openImageByCommand, empty gray window ignored:" << *line.grayLow << *line.grayHigh;
    m_commandLow = emptyWindow ? 0 : line.grayLow.value_or(0);
    m_commandHigh = emptyWindow ? 65535 : line.grayHigh.value_or(65535);
    if (line.grayLow && !emptyWindow)
        result.insert(QStringLiteral("grayLow"), *line.grayLow);
    if (line.grayHigh && !emptyWindow)
        result.insert(QStringLiteral("grayHigh"), *line.grayHigh);
    result.insert(QStringLiteral("openByCommand"), true);

    WzEnum::ErrorCode code = WzEnum::Success;
    // openImage() emits on this same object and thread, so the lambda has stored the result before
    // the disconnect. The "already open" shortcut emits nothing and leaves `code` as Success.
    const auto connection = connect(this, &WzImageService::imageOpened, this,
                                    [&code](WzEnum::ErrorCode c, const QString &, const QJsonObject &) { code = c; });
    // `result` doubles as the open parameters that imageOpened passes on to its listeners.
    openImage(file, result);
    disconnect(connection);
    if (code != WzEnum::Success)
        reportOpenFailure(code);
    return result;
}

bool WzImageService::sendMsgToCapture(const QJsonObject &jsonObject)
{
    return WzCaptureLink::send(m_serverName, jsonObject);
}
