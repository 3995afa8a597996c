/*
 * Opens image files into an ImageBuffer, builds the window lookup tables that the composer reads,
 * and composes the displayed picture into the image view. It also manages an optional marker image
 * and three colour-channel files, and hands the open image to the analysis program. m_open gates
 * every use of the open image. m_drawn records what last reached the view. m_composed and m_spare
 * take turns as frame buffers that the view reads without a copy. A caller opens an image and
 * calls updateLowHigh before updateView, because updateView composes with the current gray table,
 * marker, palette and display flags.
 */
#include "WzImageService.h"

#include "WzAnalysisLauncher.h"
#include "WzExif.h"
#include "WzFileUrl.h"
#include "WzGrayTable.h"
#include "WzImagePaths.h"
#include "WzImageReader.h"
#include "WzImageView.h"
#include "WzLogCaptureImage.h"
#include "WzPalettes.h"
#include "WzThumbnail.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLocalServer>
#include <QStandardPaths>

#include <cmath>
#include <unistd.h>

namespace {

// The neutral picture is a uniform 8-bit gray frame of this size, shown after a close and when no
// colour channel could be read.
constexpr int kNeutralWidth = 800;
constexpr int kNeutralHeight = 600;
constexpr uint8_t kNeutralGray = 127;

// A function-local static, so it exists before any service is built. Until setLocalServerLookup
// stores a function it stays empty.
WzImageService::LocalServerLookup &localServerLookup()
{
    static WzImageService::LocalServerLookup lookup;
    return lookup;
}

// Returns nullptr while no lookup is set; otherwise returns whatever the lookup returns, which may
// itself be null.
QLocalServer *localServer()
{
    const WzImageService::LocalServerLookup &lookup = localServerLookup();
    return lookup ? lookup() : nullptr;
}

// Exposure and capture date as the capture wrote them into the file's EXIF (none when absent).
void readCaptureFacts(const QString &path, ImageBuffer &buffer)
{
    // Both facts are reset first, so a file without EXIF does not keep the previous image's
    // exposure or date.
    buffer.exposureMs = 0;
    buffer.captureDate = QDateTime();
    WzExif::Fields fields;
    if (!WzExif::readFields(path, fields, nullptr))
        return;
    // Exposure in ms is numerator*1000/denominator, rounded and capped at the uint32 maximum; for
    // example 1/2 s gives 500 and 3/1000 s gives 3. A zero denominator leaves the value at 0.
    if (fields.hasExposure && fields.exposureDenominator != 0)
        buffer.exposureMs = uint32_t(std::min<double>(
            std::llround(double(fields.exposureNumerator) * 1000.0 / fields.exposureDenominator), 4294967295.0));
    // An unparsable EXIF date string yields an invalid QDateTime, the same as an absent one.
    if (!fields.dateTimeOriginal.isEmpty())
        buffer.captureDate = QDateTime::fromString(fields.dateTimeOriginal, QStringLiteral("yyyy:MM:dd hh:mm:ss"));
}

} // namespace

// Delegates to the private constructor, then clears m_privateView so view() fetches the current
// page view lazily. Only this constructor listens to the local server, and only if one is found
// now.
WzImageService::WzImageService(QObject *parent) : WzImageService(nullptr, parent)
{
    m_privateView = false;
    if (QLocalServer *server = localServer())
        connect(server, SIGNAL(action(QJsonDocument)), this, SLOT(localServerAction(QJsonDocument)));
}

// Both lookup tables get kTableSize entries filled as identity, so a redraw before any
// updateLowHigh has a table to read. All four channel slots are allocated, including the unused
// slot 0.
WzImageService::WzImageService(WzImageView *view, QObject *parent)
    : QObject(parent), m_imageView(view), m_privateView(true), m_grayTable(ImageBuffer::kTableSize),
      m_markerGrayTable(ImageBuffer::kTableSize)
{
    WzGrayTable::buildIdentity(m_grayTable.data());
    WzGrayTable::buildIdentity(m_markerGrayTable.data());
    for (auto &c : m_channels)
        c = std::make_unique<WzColorChannel>();
}

WzImageService::~WzImageService() = default;

void WzImageService::setLocalServerLookup(LocalServerLookup lookup) { localServerLookup() = std::move(lookup); }

WzImageView *WzImageService::view()
{
    // The page's view is taken at the first redraw; a private service keeps the view it was given.
    if (!m_privateView && !m_imageView)
        m_imageView = WzImageView::current();
    // When the guarded view has been destroyed this returns null; for a non-private service the
    // next call fetches the current view again.
    return m_imageView.data();
}

// ---- open and close ----

void WzImageService::openImage(const QString &filename)
{
    const QString path = WzFileUrl::toLocalPathOrSelf(filename);
    // A repeat open of the same file returns early without emitting imageOpened, so the page's
    // open handler does not run again.
    if (m_open && filename == m_image.imageFile)
        return;
    WzImageReader reader;
    // On failure m_open, the file names and the last drawing are left as they were; only the
    // warning and the signal carry the code.
    const WzEnum::ErrorCode code = reader.read(path, m_image);
    if (code == WzEnum::Success) {
        // The buffer's views are refreshed before the thumbnail and later readers such as grayAt
        // use data8 or data16.
        m_image.refreshViews();
        m_image.imageFile = path;
        readCaptureFacts(path, m_image);
        m_image.imageThumbFile = WzThumbnail::getThumbFile(path, m_image, true);
        m_open = true;
        // Resetting m_drawn keeps lastDrawIsImageGray false until the new image is redrawn, and
        // dropping the scaled marker makes updateView rescale it to the new image's size.
        m_drawn = Drawn::Nothing;
        m_scaledMarker = QImage();
    } else {
        qCWarning(wzLogCaptureImage, "openImage error: %d", int(code));
    }
    emit imageOpened(code);
}

void WzImageService::closeActiveImage()
{
    // Nothing of the closed image can be saved or reopened as "already open" until the next open.
    m_open = false;
    m_image.clear();
    m_image.imageFile.clear();
    m_image.imageThumbFile.clear();
    // Marking the last composition as None also keeps lastDrawIsImageGray false until the next
    // gray redraw.
    if (m_composed)
        m_composed->mode = WzComposer::Mode::None;
    showNeutralPicture();
}

void WzImageService::showNeutralPicture()
{
    // m_drawn is set even without a view, so later checks treat the state as neutral.
    m_drawn = Drawn::Neutral;
    if (WzImageView *v = view()) {
        const std::vector<uint8_t> gray(size_t(kNeutralWidth) * kNeutralHeight, kNeutralGray);
        v->setImage8(gray.data(), kNeutralWidth, kNeutralHeight);
    }
}

bool WzImageService::canSaveAsImage() const { return m_open && m_image.width != 0 && m_image.height != 0; }

bool WzImageService::fileExists(const QString &path) const
{
    return !path.isEmpty() && QFileInfo(WzFileUrl::toLocalPathOrSelf(path)).isFile();
}

int WzImageService::grayAt(int x, int y) const
{
    if (!m_open || !m_image.hasRaster() || x < 0 || y < 0 || uint32_t(x) >= m_image.width ||
        uint32_t(y) >= m_image.height)
        return -1;
    // Sample index of (x, y): for a 1000-wide single-sample image, (3, 2) gives 2003. A 16-bit
    // read then needs at least (2003+1)*2 = 4008 bytes in bufferSize, which guards against a
    // buffer shorter than width*height.
    const quint64 at = (quint64(y) * m_image.width + quint64(x)) * m_image.samplesPerPixel;
    if (m_image.bitDepth == 16 && m_image.data16 && (at + 1) * 2 <= m_image.bufferSize)
        return m_image.data16[at];
    if (m_image.bitDepth == 8 && m_image.data8 && at + 1 <= m_image.bufferSize)
        return m_image.data8[at];
    return -1;
}

// ---- windows ----

void WzImageService::updateLowHigh(int low, int high)
{
    // Degenerate (low equal to high) and OneApart leave the stored window and both properties
    // unchanged and emit no signal.
    switch (WzGrayTable::build(m_grayTable.data(), low, high)) {
    case WzGrayTable::Result::Degenerate:
        qCWarning(wzLogCaptureImage) << "updateLowHigh, low与high相同";
        return;
    case WzGrayTable::Result::OneApart:
        qCWarning(wzLogCaptureImage) << "updateLowHigh, low与high只相差了1";
        return;
    case WzGrayTable::Result::Applied:
        break;
    }
    // The window is stored both in the image buffer and in the low and high properties, and both
    // notifications fire.
    m_image.low = low;
    m_image.high = high;
    m_low = low;
    m_high = high;
    emit lowChanged();
    emit highChanged();
}

void WzImageService::updateLowHighMarker(int low, int high)
{
    switch (WzGrayTable::build(m_markerGrayTable.data(), low, high)) {
    case WzGrayTable::Result::Degenerate:
        qCWarning(wzLogCaptureImage) << "updateLowHighMarker, low与high相同";
        return;
    case WzGrayTable::Result::OneApart:
        qCWarning(wzLogCaptureImage) << "updateLowHighMarker, low与high只相差了1";
        return;
    case WzGrayTable::Result::Applied:
        break;
    }
    m_marker.low = low;
    m_marker.high = high;
    m_lowMarker = low;
    m_highMarker = high;
    emit lowMarkerChanged();
    emit highMarkerChanged();
}

// This sets the low and high properties to the image's min and max but does not rebuild the gray
// table; only updateLowHigh applies a window to the drawing. An empty buffer reports NullBuffer
// with 0, 0.
void WzImageService::calculateLowHigh()
{
    if (m_image.bufferSize == 0) {
        qCWarning(wzLogCaptureImage) << "calculateLowHigh, 图片缓冲区无内容";
        emit lowHighCalculated(WzEnum::NullBuffer, 0, 0);
        return;
    }
    int min = 0, max = 0;
    m_image.refreshViews();
    m_image.getMinMax(min, max);
    m_low = min;
    m_high = max;
    emit lowChanged();
    emit highChanged();
    emit lowHighCalculated(WzEnum::Success, min, max);
}

void WzImageService::calculateLowHighMarker()
{
    if (m_marker.bufferSize == 0) {
        qCWarning(wzLogCaptureImage) << "calculateLowHighMarker, Marker 缓冲区无内容";
        emit lowHighMarkerCalculated(WzEnum::NullBuffer, 0, 0);
        return;
    }
    int min = 0, max = 0;
    m_marker.refreshViews();
    m_marker.getMinMax(min, max);
    m_lowMarker = min;
    m_highMarker = max;
    emit lowMarkerChanged();
    emit highMarkerChanged();
    emit lowHighMarkerCalculated(WzEnum::Success, min, max);
}

// The channel's min and max are only reported through the signal; the channel's own low and high
// are not changed.
void WzImageService::calculateLowHighRGB(int colorChannel)
{
    WzColorChannel *c = channel(colorChannel);
    if (!c || !c->buffer.hasRaster()) {
        qCWarning(wzLogCaptureImage) << "calculateLowHighRGB, imageBuffer == nullptr";
        emit lowHighRGBCalculated(WzEnum::NullBuffer, 0, 0);
        return;
    }
    int min = 0, max = 0;
    c->buffer.refreshViews();
    c->buffer.getMinMax(min, max);
    emit lowHighRGBCalculated(WzEnum::Success, min, max);
}

// ---- redraw ----

void WzImageService::loadPalette()
{
    // Without a view the palette falls back to the default. With one, up to 256 entries of the
    // view's applied colour table are copied, and entries past a shorter table keep their earlier
    // values.
    WzImageView *v = view();
    if (!v) {
        m_palette = WzComposer::Palette();
        return;
    }
    const QVector<QRgb> &table = v->appliedColorTable();
    const int n = std::min(table.size(), 256);
    for (int i = 0; i < n; ++i) {
        m_palette.r[i] = uint8_t(qRed(table[i]));
        m_palette.g[i] = uint8_t(qGreen(table[i]));
        m_palette.b[i] = uint8_t(qBlue(table[i]));
    }
}

// The state points into the service's own tables and palette, so it stays valid only while the
// service lives and the tables keep their size. An unset hint colour is passed as black.
WzComposer::DisplayState WzImageService::displayState() const
{
    WzComposer::DisplayState st;
    st.grayTable = m_grayTable.data();
    st.markerGrayTable = m_markerGrayTable.data();
    st.palette = &m_palette;
    st.invert = m_invert;
    st.showMarker = m_showMarker;
    st.showChemi = m_showChemi;
    st.isPseudoColor = m_isPseudoColor;
    st.overExposureHint = m_overExposureHint;
    st.overExposureHintValue = m_overExposureHintValue;
    st.overExposureHintColor = m_overExposureHintColor.isValid() ? m_overExposureHintColor.rgb() : qRgb(0, 0, 0);
    st.low = m_low;
    return st;
}

void WzImageService::updateView()
{
    loadPalette();
    bool composite = false;
    // Composite mode needs the colour-channel flag and at least one file in slots 1..3. For
    // example, with only green set, red and blue go to the composer with hasFile false.
    if (m_isColorChannel)
        for (int c = 1; c <= 3; ++c)
            composite = composite || !m_channels[c]->imageFile().isEmpty();
    if (composite) {
        WzComposer::ColorChannel channels[3];
        // Composer index c maps to m_channels[c + 1], because slot 0 is unused.
        for (int c = 0; c < 3; ++c) {
            WzColorChannel *ch = m_channels[c + 1].get();
            channels[c].buffer = &ch->buffer;
            channels[c].hasFile = !ch->imageFile().isEmpty();
            channels[c].low = ch->low;
            channels[c].high = ch->high;
        }
        std::shared_ptr<WzComposer::ComposedPicture> target = freePicture();
        target->mode = WzComposer::Mode::None;
        WzComposer::composeColorChannels(channels, *target);
        if (target->width <= 0 || target->height <= 0) {
            // No channel could be read: the neutral picture, never the previous one.
            showNeutralPicture();
            return;
        }
        m_drawn = Drawn::Composite;
        show(std::move(target));
        return;
    }
    // Without a raster the view keeps whatever it showed before and m_drawn is unchanged.
    if (!m_image.hasRaster())
        return;
    const QImage *picture = nullptr;
    if (m_markerPicture) {
        // The marker picture is rescaled only when it is missing or its size differs from the
        // image's, so slider redraws reuse the same copy.
        if (m_scaledMarker.isNull() || m_scaledMarker.width() != int(m_image.width) ||
            m_scaledMarker.height() != int(m_image.height))
            m_scaledMarker = WzComposer::scaledMarkerPicture(*m_markerPicture, int(m_image.width), int(m_image.height));
        picture = &m_scaledMarker;
    }
    std::shared_ptr<WzComposer::ComposedPicture> target = freePicture();
    // When the composer yields Mode::None nothing new is shown and m_drawn stays as it was.
    if (WzComposer::compose(m_image, &m_marker, picture, displayState(), *target) == WzComposer::Mode::None)
        return;
    m_drawn = Drawn::ImageGray;
    show(std::move(target));
}

// A use_count of 1 means the view no longer holds that picture. During a drag the view holds
// m_composed (count 2), so the redraw goes into m_spare, and show() then swaps the two.
std::shared_ptr<WzComposer::ComposedPicture> WzImageService::freePicture()
{
    if (m_composed && m_composed.use_count() == 1)
        return m_composed;
    if (m_spare && m_spare.use_count() == 1)
        return m_spare;
    return std::make_shared<WzComposer::ComposedPicture>();
}

void WzImageService::show(std::shared_ptr<WzComposer::ComposedPicture> picture)
{
    // The previous picture becomes the spare only when a different one is shown; reusing
    // m_composed keeps both pointers as they are.
    if (picture != m_composed) {
        m_spare = std::move(m_composed);
        m_composed = std::move(picture);
    }
    WzImageView *v = view();
    if (!v)
        return;
    // The picture keeps its composed words alive for as long as the view (or a copy) holds it.
    using Hold = std::shared_ptr<WzComposer::ComposedPicture>;
    // A heap copy of the shared pointer rides with the QImage as its cleanup data. When the last
    // QImage copy goes, the cleanup function deletes it, the use count drops, and freePicture can
    // reuse the buffer. Each line is width*4 bytes, one RGB32 word per pixel.
    auto *hold = new Hold(m_composed);
    const QImage shown(reinterpret_cast<uchar *>(m_composed->argb.data()), m_composed->width, m_composed->height,
                       m_composed->width * 4, QImage::Format_RGB32, [](void *h) { delete static_cast<Hold *>(h); },
                       hold);
    if (shown.isNull()) {
        // The image was not created, so the hold is deleted here and the buffer's count drops
        // again.
        delete hold;
        return;
    }
    v->setPicture(shown);
}

bool WzImageService::lastDrawIsImageGray() const
{
    // All conditions must hold. For a 1000x800 image, displayGray must have exactly 800000
    // entries, and an empty image (n = 0) never counts as drawn.
    const quint64 n = quint64(m_image.width) * m_image.height;
    return m_open && m_composed && m_drawn == Drawn::ImageGray && m_composed->mode != WzComposer::Mode::None &&
           m_composed->width == int(m_image.width) && m_composed->height == int(m_image.height) && n > 0 &&
           m_composed->displayGray.size() == n;
}

// ---- marker ----

void WzImageService::setMarkerImageName(const QString &name)
{
    // Setting the same name again does not reload it. Old marker state is cleared first, so a
    // failed load leaves no marker.
    if (name == m_markerImageName)
        return;
    m_markerPicture.reset();
    m_scaledMarker = QImage();
    m_marker.clear();
    m_markerImageName = name;
    qCInfo(wzLogCaptureImage).noquote() << "marker file:" << name;
    // Only a name ending in lowercase ".tif" is read as raw data into m_marker, using the name as
    // given. Any other name is loaded as a QImage from its local path and scaled at the next
    // redraw.
    if (name.endsWith(QLatin1String(".tif"))) {
        WzImageReader reader;
        const WzEnum::ErrorCode code = reader.read(name, m_marker);
        if (code != WzEnum::Success) {
            qCWarning(wzLogCaptureImage, "load marker error: %d", int(code));
        } else {
            m_marker.refreshViews();
            qCInfo(wzLogCaptureImage) << "load tiff marker success";
        }
        return;
    }
    m_markerPicture = std::make_unique<QImage>(WzFileUrl::toLocalPathOrSelf(name));
}

// ---- colour channels ----

WzColorChannel *WzImageService::channel(int colorChannel) const
{
    // The number is used directly as an index into m_channels, whose slots 1..3 hold the colour
    // channels. Out-of-range values give null, which every caller checks.
    if (colorChannel < WzEnum::Red || colorChannel > WzEnum::Blue) {
        qCWarning(wzLogCaptureImage) << "colour channel out of range:" << colorChannel;
        return nullptr;
    }
    return m_channels[colorChannel].get();
}

void WzImageService::setColorChannelFile(const QString &fileName, int colorChannel)
{
    if (WzColorChannel *c = channel(colorChannel))
        c->setImageFile(fileName);
}

void WzImageService::setColorChannelLowHigh(int colorChannel, int low, int high)
{
    if (WzColorChannel *c = channel(colorChannel)) {
        c->low = low;
        c->high = high;
    }
}

QString WzImageService::getColorChannelFile(int colorChannel) const
{
    const WzColorChannel *c = channel(colorChannel);
    return c ? c->imageFile() : QString();
}

// ---- information and palettes ----

QVariantMap WzImageService::getActiveImageInfo(const QJsonObject &params)
{
    // An empty map when no image is open. The marker file is included only when it exists on disk.
    QVariantMap info;
    if (!m_open)
        return info;
    info.insert(QStringLiteral("imageFile"), m_image.imageFile);
    info.insert(QStringLiteral("imageThumbFile"), m_image.imageThumbFile);
    info.insert(QStringLiteral("openedLight"), QString());
    info.insert(QStringLiteral("colorChannel"), 0);
    const QString marker = WzImagePaths::getMarkerFilename(m_image.imageFile);
    if (!marker.isEmpty() && QFileInfo::exists(marker))
        info.insert(QStringLiteral("imageWhiteFile"), marker);
    // Only the presence of "generateImageInfo" matters, not its value. The gray range is reported
    // twice, with low equal to min and high equal to max.
    if (params.contains(QStringLiteral("generateImageInfo"))) {
        int min = 0, max = 0;
        m_image.refreshViews();
        m_image.getMinMax(min, max);
        info.insert(QStringLiteral("grayLow"), min);
        info.insert(QStringLiteral("grayMin"), min);
        info.insert(QStringLiteral("grayHigh"), max);
        info.insert(QStringLiteral("grayMax"), max);
        info.insert(QStringLiteral("imageInvert"), 0);
    }
    return info;
}

QJsonArray WzImageService::pseudoList()
{
    // The palette folder is scanned once per service, so palette files added later are not listed,
    // and pseudoListChanged is not emitted here.
    if (!m_pseudoListScanned) {
        m_pseudoListScanned = true;
        m_pseudoList = WzPalettes::scanPalettePath(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/palette"));
    }
    return m_pseudoList;
}

QVariantMap WzImageService::getPaletteByName(const QString &paletteName)
{
    return WzPalettes::getPaletteByName(pseudoList(), paletteName);
}

// ---- properties ----

void WzImageService::setLow(int v)
{
    // This only stores and notifies; the gray table changes only through updateLowHigh.
    m_low = v;
    emit lowChanged();
}

void WzImageService::setHigh(int v)
{
    m_high = v;
    emit highChanged();
}

void WzImageService::setLowMarker(int v)
{
    m_lowMarker = v;
    emit lowMarkerChanged();
}

void WzImageService::setHighMarker(int v)
{
    m_highMarker = v;
    emit highMarkerChanged();
}

void WzImageService::setChangedWhite(bool on)
{
    m_changedWhite = on;
    emit ChangedWhiteChanged();
}

void WzImageService::setIsColorChannel(bool on)
{
    m_isColorChannel = on;
    emit isColorChannelChanged();
}

void WzImageService::setIsPseudoColor(bool on)
{
    m_isPseudoColor = on;
    emit isPseudoColorChanged();
}

void WzImageService::setIsPseudoColorBarInImage(bool on)
{
    m_isPseudoColorBarInImage = on;
    emit isPseudoColorBarInImageChanged();
}

void WzImageService::setOverExposureHint(bool on)
{
    // The value is logged before the equality check, so every call logs, but an unchanged value
    // causes no redraw.
    qCInfo(wzLogCaptureImage) << "overExposureHint:" << on;
    if (on == m_overExposureHint)
        return;
    m_overExposureHint = on;
    emit overExposureHintChanged();
    updateView();
}

void WzImageService::setOverExposureHintValue(int v)
{
    qCInfo(wzLogCaptureImage) << "overExposureHintValue:" << v;
    if (v == m_overExposureHintValue)
        return;
    m_overExposureHintValue = v;
    emit overExposureHintValueChanged();
    updateView();
}

void WzImageService::setOverExposureHintColor(const QColor &c)
{
    if (c == m_overExposureHintColor)
        return;
    m_overExposureHintColor = c;
    emit overExposureHintColorChanged();
    updateView();
}

// ---- hand-over to the analysis program ----

QJsonObject WzImageService::analysisImage(const QJsonObject &imageInfo)
{
    qCInfo(wzLogCaptureImage).noquote() << "analysisImage:" << QJsonDocument(imageInfo).toJson(QJsonDocument::Compact);
    // The shell's server name is passed to the analysis program so it can report back; without
    // one, a name built from this process id is used.
    const QLocalServer *server = localServer();
    const QString serverName = server && !server->serverName().isEmpty()
                                   ? server->serverName()
                                   : QStringLiteral("NivoCaptureLocalServer") + QString::number(qint64(::getpid()));
    const QString program = WzAnalysisLauncher::programPath();
    // Started maps to code 0. NotFound and StartFailed map to code -1 with different messages.
    switch (WzAnalysisLauncher::start(program, WzAnalysisLauncher::arguments(imageInfo, serverName))) {
    case WzAnalysisLauncher::StartResult::Started:
        return QJsonObject{{QStringLiteral("code"), 0}};
    case WzAnalysisLauncher::StartResult::NotFound:
        qCWarning(wzLogCaptureImage).noquote() << "analysisImage, program not found" << program;
        return QJsonObject{{QStringLiteral("code"), -1}, {QStringLiteral("msg"), tr("分析软件没有找到")}};
    case WzAnalysisLauncher::StartResult::StartFailed:
        break;
    }
    return QJsonObject{{QStringLiteral("code"), -1}, {QStringLiteral("msg"), tr("分析软件无法启动")}};
}

void WzImageService::localServerAction(const QJsonDocument &jsonDocument)
{
    qCInfo(wzLogCaptureImage).noquote() << "localServerAction, " + QString::fromUtf8(jsonDocument.toJson(QJsonDocument::Compact));
    // Only "imageOpened" and "imageOpenFailed" lead to a signal; any other action is only logged.
    const QString action = jsonDocument.object().value(QStringLiteral("action")).toString();
    if (action == QLatin1String("imageOpened"))
        emit analysisImageOpened();
    else if (action == QLatin1String("imageOpenFailed"))
        emit analysisImageOpenFailed();
}
