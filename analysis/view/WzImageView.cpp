/*
 * Implements the analysis image view. It keeps the whole image as an 8-bit indexed picture whose
 * colour table is the user's table, padded with the gray ramp and optionally reversed. It draws
 * only the part visible in the scrolling container, then paints the model's lanes and bands, the
 * annotations, the colour bar and the tool outlines over it. Every new picture goes through
 * pictureReplaced, which clears or remeasures the areas and may clear the undo stack. Setters that
 * affect results recompute them through areasAnalysisDataChanged, and model commands run between
 * beginEdit and endEdit.
 */
#include "WzImageView.h"

#include "ImageBuffer.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisMath.h"
#include "WzAnalysisPainter.h"
#include "WzColorBar.h"
#include "WzGrayRamp.h"
#include "WzLogAnalysisView.h"
#include "WzPixelMemory.h"
#include "WzPaintedItem.h"
#include "WzViewRegistry.h"

#include <QCursor>
#include <QDebug>
#include <QPainter>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Zoom bounds in percent: 10 is one tenth of full size, 10000 is a hundredfold.
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 10000;
} // namespace

// Starts with a 400 × 300 picture filled with index 234, matching the default shown size at zoom
// 100. The model's signals drive repaints, results and the tool, and undo-stack changes drive
// canUndo and canRedo.
WzImageView::WzImageView(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_picture(400, 300, QImage::Format_Indexed8), m_appliedTable(WzGrayRamp::table()),
      m_sourceTable(m_appliedTable), m_model(new WzAnalysisAreaList)
{
    m_picture.setColorTable(m_appliedTable);
    m_picture.fill(234);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setKeepMouseGrab(true);
    setFlag(ItemAcceptsInputMethod, true);
    setFlag(ItemIsFocusScope, true);
    setFlag(ItemHasContents, true);
    connect(m_model, &WzAnalysisAreaList::update, this, &WzImageView::areasUpdate);
    connect(m_model, &WzAnalysisAreaList::analysisDataChanged, this, &WzImageView::areasAnalysisDataChanged);
    connect(m_model, &WzAnalysisAreaList::actionChanged, this, &WzImageView::areasActionChanged);
    connect(m_model, &WzAnalysisAreaList::popupLaneMenu, this, &WzImageView::popupLaneMenu);
    connect(&m_undo, &QUndoStack::canUndoChanged, this, &WzImageView::undoStateChanged);
    connect(&m_undo, &QUndoStack::canRedoChanged, this, &WzImageView::undoStateChanged);
    m_model->setManualAddAreaLaneCount(m_laneCount);
    m_model->setManualAddAreaLanePercent(m_lanePercent);
    WzViewRegistry<WzImageView>::enroll(this);
}

WzImageView::~WzImageView()
{
    WzViewRegistry<WzImageView>::withdraw(this);
    // The stack is emptied while the model still exists; the model is owned here and freed next.
    m_undo.clear();
    delete m_model;
    m_model = nullptr;
}

void WzImageView::classBegin() { QQuickPaintedItem::classBegin(); }

void WzImageView::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    WzViewRegistry<WzImageView>::enroll(this);
}

QImage *WzImageView::image()
{
    // The caller may write into the picture: the coloured copy is rebuilt at the next paint.
    m_rgbPicture = QImage();
    return m_picture.isNull() ? nullptr : &m_picture;
}

void WzImageView::updateShowSize()
{
    // Integer division truncates: a 1001-pixel-wide image at zoom 33 shows 330 pixels.
    m_showWidth = m_picture.width() * m_zoom / 100;
    m_showHeight = m_picture.height() * m_zoom / 100;
    emit showWidthChanged(m_showWidth);
    emit showHeightChanged(m_showHeight);
}

void WzImageView::setAnalysisImage(const uchar *gray, int width, int height, ImageBuffer *buffer)
{
    QByteArray placeholder;
    // Null data or a non-positive size falls back to 800 × 600 of gray 127. The bytes are owned by
    // placeholder and stay alive until the copy below is done.
    if (!gray || width <= 0 || height <= 0) {
        width = 800;
        height = 600;
        placeholder = QByteArray(width * height, char(127));
        gray = reinterpret_cast<const uchar *>(placeholder.constData());
    }
    const bool hadPicture = !m_picture.isNull();
    const bool sizeChanged = !hadPicture || m_picture.width() != width || m_picture.height() != height;
    // The picture is reallocated only for a new size; a picture of the same size is overwritten in
    // place.
    if (sizeChanged) {
        m_picture = QImage(width, height, QImage::Format_Indexed8);
        WzPixelMemory::adviseLarge(m_picture.bits(), size_t(m_picture.sizeInBytes()));
    }
    // Copied one row at a time because the source rows are packed at width bytes while QImage pads
    // each scan line to 4 bytes, so a width of 801 has 804-byte lines.
    for (int row = 0; row < height; ++row)
        std::memcpy(m_picture.scanLine(row), gray + size_t(row) * size_t(width), size_t(width));
    pictureReplaced(hadPicture, sizeChanged, buffer);
}

bool WzImageView::takeAnalysisPicture(QImage picture, ImageBuffer *buffer)
{
    // Rejects null pictures as well as other formats. The two flags are taken before the move, so
    // they describe the old picture.
    if (picture.format() != QImage::Format_Indexed8 || picture.isNull())
        return false;
    const bool hadPicture = !m_picture.isNull();
    const bool sizeChanged = !hadPicture || m_picture.size() != picture.size();
    m_picture = std::move(picture);
    pictureReplaced(hadPicture, sizeChanged, buffer);
    return true;
}

void WzImageView::pictureReplaced(bool hadPicture, bool sizeChanged, ImageBuffer *buffer)
{
    if (sizeChanged)
        updateShowSize();
    // The incoming picture may carry its own table, so the view's applied table replaces it.
    m_picture.setColorTable(m_appliedTable);
    qCDebug(wzLogAnalysisView) << "m_image->sizeInBytes:" << m_picture.sizeInBytes();
    // Both derived images show the old pixels; drawPicture builds them again when needed.
    m_visible = QImage();
    m_rgbPicture = QImage();
    // Compared before m_buffer is overwritten.
    const bool otherBuffer = buffer != m_buffer;
    m_buffer = buffer;
    m_model->setScale(1.0);
    m_model->setImageBuffer(buffer);
    if (sizeChanged && hadPicture) {
        // The old lanes and bands lie on pixels that no longer exist, and so do the choices of
        // the standard band and the marker lane.
        m_model->resetInteraction();
        m_model->clearAreas();
        m_quantifier.contentLaneIndex = -1;
        m_quantifier.contentBandIndex = -1;
        m_quantifier.molecularLaneIndex = -1;
        m_quantifier.molecularNumbers.clear();
        m_quantifier.calibration.clear();
        m_cropSelected = false;
    } else {
        // Same size, new pixels (rotation, reset): every band is measured again.
        m_model->remeasure();
    }
    // The undo snapshots hold image rectangles, which no longer match after a resize or a change
    // of buffer.
    if (sizeChanged || otherBuffer)
        clearUndoStack();
    // Results are recomputed for every new picture, including one whose areas were only
    // remeasured.
    areasAnalysisDataChanged();
    update();
}

QVariant WzImageView::colorTable() const
{
    QVariantList list;
    // Each entry goes out as a map with R, G and B; alpha is not included.
    for (QRgb c : m_appliedTable) {
        QVariantMap m;
        m.insert("R", qRed(c));
        m.insert("G", qGreen(c));
        m.insert("B", qBlue(c));
        list.append(m);
    }
    return list;
}

void WzImageView::setColorTable(const QVariant &table)
{
    // A value that is not a list gives no entries, so the whole ramp is used. A missing R, G or B
    // key reads as 0.
    const QVariantList list = table.toList();
    m_sourceTable.clear();
    for (const QVariant &entry : list) {
        const QVariantMap m = entry.toMap();
        m_sourceTable.append(qRgb(m.value("R").toInt(), m.value("G").toInt(), m.value("B").toInt()));
    }
    rebuildAppliedTable();
    update();
}

void WzImageView::rebuildAppliedTable()
{
    QVector<QRgb> table = m_sourceTable;
    // A short table keeps the ramp for the indices it does not cover.
    const QVector<QRgb> ramp = WzGrayRamp::table();
    // A 10-entry source table keeps its 10 colours and takes ramp entries 10 to 255; a 300-entry
    // table is cut to 256 by the resize.
    for (int i = table.size(); i < 256; ++i)
        table.append(ramp.at(i));
    table.resize(256);
    if (m_colorTableInvert)
        std::reverse(table.begin(), table.end());
    m_appliedTable = table;
    m_picture.setColorTable(m_appliedTable);
    m_rgbPicture = QImage();
}

void WzImageView::setShowColorBar(bool show)
{
    if (m_showColorBar == show)
        return;
    m_showColorBar = show;
    emit showColorBarChanged(show);
    update();
}

void WzImageView::setColorTableInvert(bool invert)
{
    if (m_colorTableInvert == invert)
        return;
    m_colorTableInvert = invert;
    rebuildAppliedTable();
}

void WzImageView::setZoom(int zoom)
{
    // Out-of-range values are clamped, so 5 becomes 10. A clamped value equal to the current zoom
    // emits nothing.
    zoom = qBound(kMinZoom, zoom, kMaxZoom);
    if (zoom == m_zoom)
        return;
    // zoomChanging fires while m_zoom still holds the old value; zoomChanged fires only after the
    // model, the annotations and the shown size are updated.
    emit zoomChanging(zoom);
    m_zoom = zoom;
    m_model->setZoom(zoom);
    for (WzPaintedItem *item : annotations())
        item->setZoom(zoom);
    // The view points are rebuilt from their image-pixel copies so a selection keeps covering the
    // same pixels: image (50, 20) at zoom 300 becomes view (150, 60).
    m_pressPoint = QPoint(m_pressImage.x() * zoom / 100, m_pressImage.y() * zoom / 100);
    m_currentPoint = QPoint(m_currentImage.x() * zoom / 100, m_currentImage.y() * zoom / 100);
    updateShowSize();
    update();
    emit zoomChanged(zoom);
}

void WzImageView::fit(int destWidth, int destHeight)
{
    if (m_picture.isNull())
        return;
    // The factor that fits both sides: 1000 × 500 into 800 × 600 gives min(0.8, 1.2) = 0.8.
    const double f = qMin(double(destWidth) / m_picture.width(), double(destHeight) / m_picture.height());
    // Subtracting 0.1 before truncating turns 0.8 into int(79.9) = 79, so an exact fit is taken
    // one percent lower.
    setZoom(int(f * 100.0 - 0.1));
}

void WzImageView::setAction(WzEnum::AnalysisAction action)
{
    if (m_action == action)
        return;
    m_action = action;
    switch (action) {
    case WzEnum::RemoveLane:
    case WzEnum::RemoveBand:
    case WzEnum::DeleteAnnotation: {
        // The red delete icon, with its hotspot in the middle; the forbidden cursor is used when
        // the resource cannot be loaded.
        const QPixmap pixmap(":/images/delete-16x16-red.png");
        if (!pixmap.isNull())
            setCursor(QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2));
        else
            setCursor(Qt::ForbiddenCursor);
        break;
    }
    case WzEnum::AddRectangle:
    case WzEnum::AddEllipse:
    case WzEnum::AddArrow:
    case WzEnum::AddText:
        setCursor(Qt::CrossCursor);
        break;
    // Other tools keep whichever cursor was set last.
    default:
        break;
    }
    emit actionChanged(action);
    m_model->setAction(action);
}

// The model changed its own tool, so the view follows it without calling back into the model.
void WzImageView::areasActionChanged(WzEnum::AnalysisAction action)
{
    m_action = action;
    emit actionChanged(action);
}

void WzImageView::setManualAddAreaLaneCount(int count)
{
    m_laneCount = count;
    m_model->setManualAddAreaLaneCount(count);
}

void WzImageView::setManualAddAreaLanePercent(int percent)
{
    if (m_lanePercent == percent)
        return;
    m_lanePercent = percent;
    m_model->setManualAddAreaLanePercent(percent);
}

void WzImageView::setPaintRect(const QRect &rect)
{
    if (m_paintRect == rect)
        return;
    m_paintRect = rect;
    emit paintRectChanged(rect);
}

QRect WzImageView::targetRect() const
{
    const int w = int(width());
    const int h = int(height());
    QRect t;
    // On each axis, a canvas smaller than the item is centred: item width 1000 and shown width 600
    // give left 200 and width 600. A larger canvas fills the item from 0.
    if (w > m_showWidth) {
        t.setLeft(int((w - m_showWidth) * 0.5));
        t.setWidth(m_showWidth);
    } else {
        t.setLeft(0);
        t.setWidth(w);
    }
    if (h > m_showHeight) {
        t.setTop(int((h - m_showHeight) * 0.5));
        t.setHeight(m_showHeight);
    } else {
        t.setTop(0);
        t.setHeight(h);
    }
    return t;
}

QPoint WzImageView::viewOrigin() const
{
    const QRect t = targetRect();
    // Centred on an axis: view 0 sits at the target's start. Scrolled: the item's position is the
    // scroll offset, kept inside the canvas.
    int ox = -t.left();
    int oy = -t.top();
    // Item width 800, shown width 2000 and x 1500 give an overhang of 1200, so ox becomes 1200.
    if (t.left() == 0)
        ox = qBound(0, int(std::floor(x())), qMax(0, m_showWidth - t.width()));
    if (t.top() == 0)
        oy = qBound(0, int(std::floor(y())), qMax(0, m_showHeight - t.height()));
    return QPoint(ox, oy);
}

void WzImageView::drawPicture(QPainter *painter, const QRect &t, const QPoint &first)
{
    const int vx0 = first.x();
    const int vy0 = first.y();
    // s is the number of image pixels per view pixel: zoom 25 gives s = 4, so a 200-pixel-wide
    // target reads 800 image pixels starting at view x × 4.
    if (m_zoom < 100) {
        // Reduced: smooth, from a floating-point source rectangle at exactly zoom / 100. The
        // painter reads the indexed picture through its colour table only where it samples, so
        // a large picture is never converted as a whole (the first frame after an open).
        const double s = 100.0 / m_zoom;
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(QRectF(t), m_picture, QRectF(vx0 * s, vy0 * s, t.width() * s, t.height() * s));
        painter->restore();
    } else {
        // The picture through the colour table once, so a repaint only copies or picks pixels.
        if (m_rgbPicture.isNull())
            m_rgbPicture = m_picture.convertToFormat(QImage::Format_RGB32);
        drawEnlarged(painter, t, first);
    }
    // The image pixels the target covers, by the same truncating map, clipped to the picture.
    m_sourceRect = QRect(QPoint(WzAnalysisMath::imageFromView(vx0, m_zoom), WzAnalysisMath::imageFromView(vy0, m_zoom)),
                         QPoint(WzAnalysisMath::imageFromView(vx0 + t.width() - 1, m_zoom),
                                WzAnalysisMath::imageFromView(vy0 + t.height() - 1, m_zoom)))
                       .intersected(m_picture.rect());
}

// At 100 % or more: pixels copied or picked from the coloured copy.
void WzImageView::drawEnlarged(QPainter *painter, const QRect &t, const QPoint &first)
{
    const int vx0 = first.x();
    const int vy0 = first.y();
    const int pw = m_picture.width();
    const int ph = m_picture.height();
    if (m_zoom == 100) {
        // At exactly 100 %, view and image pixels coincide, so the target is copied directly from
        // view (vx0, vy0).
        painter->drawImage(t.topLeft(), m_rgbPicture, QRect(vx0, vy0, t.width(), t.height()));
    } else {
        // Each canvas pixel shows the image pixel that view → image truncation gives, exactly as
        // the analysis objects map their edges, so picture and overlays never drift apart.
        if (m_visible.size() != t.size() || m_visible.format() != QImage::Format_ARGB32_Premultiplied)
            m_visible = QImage(t.size(), QImage::Format_ARGB32_Premultiplied);
        QVector<int> columns(t.width());
        // The image column for each target column, clamped to the last picture column; computed
        // once and shared by every row.
        for (int i = 0; i < t.width(); ++i)
            columns[i] = qMin(pw - 1, WzAnalysisMath::imageFromView(vx0 + i, m_zoom));
        int previousRow = -1;
        const size_t rowBytes = size_t(t.width()) * sizeof(QRgb);
        for (int j = 0; j < t.height(); ++j) {
            const int row = qMin(ph - 1, WzAnalysisMath::imageFromView(vy0 + j, m_zoom));
            auto *dst = reinterpret_cast<QRgb *>(m_visible.scanLine(j));
            // At zoom 400, four target rows map to one image row, so three of them are copies of
            // the line above.
            if (row == previousRow) {
                std::memcpy(dst, m_visible.constScanLine(j - 1), rowBytes);
                continue;
            }
            const auto *src = reinterpret_cast<const QRgb *>(m_rgbPicture.constScanLine(row));
            const int *col = columns.constData();
            for (int i = 0; i < t.width(); ++i)
                dst[i] = src[col[i]];
            previousRow = row;
        }
        painter->drawImage(t.topLeft(), m_visible);
    }
}

void WzImageView::paintOverlays(QPainter &p, const QPoint &origin, const QSize &size)
{
    // The drawing order sets the stacking: analysis objects, then annotations, the colour bar, and
    // the tool outlines on top.
    WzAnalysisPainter::paint(&p, m_model, origin);
    for (WzPaintedItem *item : annotations()) {
        // Each annotation is given the visible part's view origin, which it subtracts from its
        // view rectangle.
        item->setItemPos(origin);
        item->paint(&p);
    }
    if (m_showColorBar) {
        const int a = int(height() * 0.5);
        WzColorBar::draw(p, size.width(), size.height(), a, m_appliedTable, m_grayLow, m_grayHigh);
    }
    p.setBrush(Qt::NoBrush);
    // The crop rectangle stays drawn after release while m_cropSelected is set; the rotation line
    // shows only while the button is down.
    if (m_action == WzEnum::CropImage && (m_pressed || m_cropSelected)) {
        p.setPen(QPen(Qt::red, 1, Qt::DotLine));
        // Selections are in view coordinates; subtracting the origin moves them into the target
        // frame.
        p.drawRect(selectionRect().translated(-origin));
    } else if (m_action == WzEnum::HorizontalRotate && m_pressed) {
        p.setPen(QPen(Qt::red, 1, Qt::DotLine));
        p.drawLine(m_pressPoint - origin, m_currentPoint - origin);
    } else if (m_action == WzEnum::SelectBackground && m_selectingBackground) {
        p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
        p.drawRect(selectionRect().translated(-origin));
    }
}

void WzImageView::paint(QPainter *painter)
{
    const QRect t = targetRect();
    // Published before the early return, so paintRect follows the item even when no picture is
    // drawn.
    setPaintRect(t);
    if (m_picture.isNull() || t.isEmpty())
        return;
    // View coordinates of the target's first pixel.
    const QPoint first = t.topLeft() + viewOrigin();
    drawPicture(painter, t, first);
    painter->save();
    // Overlays are clipped to the target and drawn with its top-left as origin, so on a centred
    // picture they stay on the picture.
    painter->setClipRect(t);
    painter->translate(t.topLeft());
    paintOverlays(*painter, first, t.size());
    painter->restore();
}

QImage WzImageView::renderToImage()
{
    // At least 1 × 1, because a zero-sized item would give a null image that the painter cannot
    // draw into.
    QImage out(qMax(1, int(width())), qMax(1, int(height())), QImage::Format_ARGB32);
    // Transparent outside the target, where paint draws nothing.
    out.fill(Qt::transparent);
    QPainter p(&out);
    paint(&p);
    return out;
}

void WzImageView::updateViewRect(const QRect &viewRect)
{
    // A null or empty rectangle repaints the whole item.
    if (viewRect.isNull() || viewRect.isEmpty()) {
        update();
        return;
    }
    // Converts view to item coordinates and grows the rectangle by 1 on the left and top and 2 on
    // the right and bottom. View (100, 50, 10 × 10) with origin (80, 0) repaints item (19, 49, 13
    // × 13).
    update(viewRect.normalized().translated(-viewOrigin()).adjusted(-1, -1, 2, 2));
}

void WzImageView::areasUpdate(QRect rect) { updateViewRect(rect); }

// A rectangle from a later point back to an earlier one is empty until normalised.
QRect WzImageView::selectionRect() const { return QRect(m_pressPoint, m_currentPoint).normalized(); }

QRect WzImageView::selectedRect() const
{
    // Clipped to the zoomed canvas, so a drag past the picture's edge stops at that edge.
    return selectionRect().intersected(QRect(0, 0, m_showWidth, m_showHeight));
}

QRect WzImageView::selectedRectNoZoom() const
{
    const QRect v = selectedRect();
    if (v.isEmpty())
        return QRect();
    // Each corner is mapped through the truncating view → image map and the result is clipped to
    // the picture. At zoom 200, view (10, 10)–(29, 29) gives image (5, 5)–(14, 14).
    return QRect(QPoint(WzAnalysisMath::imageFromView(v.left(), m_zoom), WzAnalysisMath::imageFromView(v.top(), m_zoom)),
                 QPoint(WzAnalysisMath::imageFromView(v.right(), m_zoom),
                        WzAnalysisMath::imageFromView(v.bottom(), m_zoom)))
        .intersected(m_picture.rect());
}

void WzImageView::cropImageApply()
{
    // Only the selection flag and the tool are reset here.
    m_cropSelected = false;
    setAction(WzEnum::AnalysisActionNone);
    update();
}

void WzImageView::cropImageCancel()
{
    cropImageReselect();
    setAction(WzEnum::AnalysisActionNone);
}

void WzImageView::cropImageReselect()
{
    // Moving the press point onto the current point leaves an empty selection in both view and
    // image coordinates.
    m_pressPoint = m_currentPoint;
    m_pressImage = m_currentImage;
    m_cropSelected = false;
    emit cropImageUnselect();
    update();
}

// Results and options ------------------------------------------------------------------------

void WzImageView::areasAnalysisDataChanged()
{
    // The quantifier builds the result rows again from the model's current areas.
    m_results = m_quantifier.refresh(m_model);
    emit analysisResultsChanged();
}

bool WzImageView::analysisResultsToCsv(const QString &fileName)
{
    return m_quantifier.analysisResultsToCsv(m_model, fileName);
}

void WzImageView::setMolecularOption(int laneIndex, const QVariantList &numbers)
{
    qCDebug(wzLogAnalysisView) << "ImageView::setMolecularOption, numbers:" << numbers;
    m_quantifier.setMolecularOption(laneIndex, numbers);
    areasAnalysisDataChanged();
}

void WzImageView::setBlackBand(bool blackBand)
{
    m_blackBand = blackBand;
    m_model->setBlackBand(blackBand);
    areasAnalysisDataChanged();
    update();
}

void WzImageView::setSubtractBackground(bool on)
{
    m_subtractBackground = on;
    m_model->setSubtractBackground(on);
    areasAnalysisDataChanged();
}

void WzImageView::setMolecularQuantityEnabled(bool on)
{
    // The display options update only the quantifier's flags and the options map; no results are
    // recomputed.
    m_quantifier.molecularQuantityEnabled = on;
    m_options.insert("molecularQuantityEnabled", on);
    emit analysisOptionsChanged();
}

void WzImageView::setShowGrayPercent(bool on)
{
    m_quantifier.showGrayPercent = on;
    m_options.insert("showGrayPercent", on);
    emit analysisOptionsChanged();
}

void WzImageView::setShowContent(bool on)
{
    m_quantifier.showContent = on;
    m_options.insert("showContent", on);
    emit analysisOptionsChanged();
}

void WzImageView::setContent(double value)
{
    // An exactly equal content skips the recomputation.
    if (m_quantifier.content == value)
        return;
    m_quantifier.content = value;
    areasAnalysisDataChanged();
}

void WzImageView::setContentLaneIndex(int index)
{
    m_quantifier.contentLaneIndex = index;
    areasAnalysisDataChanged();
}

void WzImageView::setContentBandIndex(int index)
{
    m_quantifier.contentBandIndex = index;
    areasAnalysisDataChanged();
}

// Model commands -----------------------------------------------------------------------------

void WzImageView::activeLaneAutoBands()
{
    // Each model command runs between beginEdit and endEdit, and endEdit receives the command's
    // translated name.
    beginEdit();
    m_model->activeLaneAutoBands();
    endEdit(tr("检测条带"));
}

void WzImageView::deleteActiveLanes()
{
    beginEdit();
    m_model->deleteActiveLanes();
    // Results are recomputed before endEdit runs.
    areasAnalysisDataChanged();
    endEdit(tr("删除泳道"));
}

void WzImageView::deleteActiveBands()
{
    beginEdit();
    m_model->deleteActiveBands();
    areasAnalysisDataChanged();
    endEdit(tr("删除条带"));
}

void WzImageView::deleteActiveAreas()
{
    beginEdit();
    // Interaction is reset before the areas are cleared, as in pictureReplaced. Results are then
    // emptied directly instead of being recomputed from an empty model.
    m_model->resetInteraction();
    m_model->clearAreas();
    update();
    m_results.clear();
    emit analysisResultsChanged();
    endEdit(tr("清除分析区域"));
}

bool WzImageView::enhancedDetection() const { return m_model->detectionMethod() == WzDetectionMethod::Enhanced; }

void WzImageView::setEnhancedDetection(bool on)
{
    // Compared with the model's current method, so only a real change emits
    // enhancedDetectionChanged.
    if (on == enhancedDetection())
        return;
    m_model->setDetectionMethod(on ? WzDetectionMethod::Enhanced : WzDetectionMethod::Classic);
    emit enhancedDetectionChanged(on);
}
