// Pointer, wheel and key handling of the analysis image view.
#include "WzImageView.h"
#include "WzLogAnalysisView.h"

#include "ImageBuffer.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzBand.h"
#include "WzLane.h"
#include "WzAnalysisMath.h"
#include "WzPaintedItem.h"

#include <QCursor>
#include <QDebug>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// A rotation line shorter than this (view pixels) is a click or a jitter, not a line.
constexpr double kMinRotationLine = 10.0;

// The four tools that draw a new annotation on press.
bool isAnnotationTool(WzEnum::AnalysisAction a)
{
    return a == WzEnum::AddRectangle || a == WzEnum::AddEllipse || a == WzEnum::AddArrow || a == WzEnum::AddText;
}

// Tools that keep their own cursor, so hovering leaves it as it is.
bool isDeleteCursorTool(WzEnum::AnalysisAction a)
{
    return a == WzEnum::RemoveLane || a == WzEnum::RemoveBand || a == WzEnum::DeleteAnnotation;
}

// The angle of the line from p to q, folded into ±π/2.
double rotationAngle(const QPoint &p, const QPoint &q)
{
    // A vertical line returns +π/2 without calling atan2. Folding makes the direction of drawing
    // irrelevant: from (0,0) to (10,-10) gives -π/4, and to (-10,10) gives 3π/4, which folds to
    // -π/4 as well.
    if (q.x() == p.x())
        return 1.5707963;
    double angle = std::atan2(double(q.y() - p.y()), double(q.x() - p.x()));
    if (angle > 1.5707963)
        angle -= 3.1415926;
    else if (angle < -1.5707963)
        angle += 3.1415926;
    return angle;
}

} // namespace

// Item positions are floored and shifted by the view origin: (12.7, 3.2) with origin (100, 50)
// gives (112, 53).
WzAnalysisEvent WzImageView::toEvent(const QPointF &itemPos, Qt::MouseButton button, Qt::MouseButtons buttons,
                                     Qt::KeyboardModifiers modifiers) const
{
    WzAnalysisEvent e;
    e.pos = QPoint(int(std::floor(itemPos.x())), int(std::floor(itemPos.y()))) + viewOrigin();
    e.button = button;
    e.buttons = buttons;
    e.modifiers = modifiers;
    return e;
}

void WzImageView::applyCursor(const WzAnalysisReply &reply)
{
    // Only a reply that sets a cursor changes it.
    if (reply.setsCursor)
        setCursor(reply.cursor);
}

void WzImageView::hoverEnterEvent(QHoverEvent *event)
{
    // Entering only sets the cursor, as a hover move over the same point would.
    if (m_action != WzEnum::CropImage && !isDeleteCursorTool(m_action) && !isAnnotationTool(m_action) &&
        m_action != WzEnum::SelectBackground)
        applyCursor(m_model->hoverMoveEvent(toEvent(event->posF(), Qt::NoButton, Qt::NoButton, event->modifiers())));
    event->accept();
}

void WzImageView::hoverLeaveEvent(QHoverEvent *event) { event->accept(); }

void WzImageView::mouseUngrabEvent()
{
    // The press lost its release (another item took the mouse): end the drag where it stands.
    if (!m_pressed)
        return;
    m_pressed = false;
    m_selectingBackground = false;
    WzAnalysisEvent e;
    // The model gets its release at the last point seen during the drag, which closes the edit
    // opened at the press.
    e.pos = m_currentPoint;
    m_model->mouseReleaseEvent(e);
    endEdit(tr("编辑"));
    update();
}

void WzImageView::hoverMoveEvent(QHoverEvent *event)
{
    // Without a buffer there is no pixel to report, so the event goes on to others.
    if (!m_buffer) {
        event->ignore();
        return;
    }
    const WzAnalysisEvent e = toEvent(event->posF(), Qt::NoButton, Qt::NoButton, event->modifiers());
    const int col = WzAnalysisMath::imageFromView(e.pos.x(), m_zoom);
    const int row = WzAnalysisMath::imageFromView(e.pos.y(), m_zoom);
    int gray = 0;
    // Both the view position and the image cell are checked; outside the picture, or when the
    // buffer cannot give a value, gray is reported as 0 with the column and row as they are.
    const bool inside = e.pos.x() >= 0 && e.pos.y() >= 0 && col >= 0 && row >= 0 && col < int(m_buffer->width) &&
                        row < int(m_buffer->height);
    if (!inside || !m_buffer->rawGrayAt(uint32_t(row), uint32_t(col), gray))
        gray = 0;
    emit currentGrayChanged(col, row, gray);
    event->accept();
    // Cropping and background selection always show a cross.
    if (m_action == WzEnum::SelectBackground || m_action == WzEnum::CropImage) {
        setCursor(Qt::CrossCursor);
        return;
    }
    if (isDeleteCursorTool(m_action))
        return;
    // The first annotation under the pointer sets the cursor; the drawing tools then show a cross,
    // and only then does the model choose.
    for (WzPaintedItem *item : annotations()) {
        const WzAnalysisReply reply = item->hoverMoveEvent(e);
        if (reply.accepted) {
            applyCursor(reply);
            return;
        }
    }
    if (isAnnotationTool(m_action)) {
        setCursor(Qt::CrossCursor);
        return;
    }
    applyCursor(m_model->hoverMoveEvent(e));
}

void WzImageView::mousePressEvent(QMouseEvent *event)
{
    // Taking focus lets the undo and redo keys and the model's key handling reach the view.
    forceActiveFocus();
    m_pressed = true;
    m_pressAction = m_action;
    const WzAnalysisEvent e = toEvent(event->localPos(), event->button(), event->buttons(), event->modifiers());
    m_pressPoint = e.pos;
    // Every tool keeps its own points from its press on; nothing is taken over from painting.
    m_currentPoint = e.pos;
    // Press point in image pixels, view × 100 / zoom: a press at x = 150 at zoom 150 gives 100.
    m_pressImage = QPoint(m_pressPoint.x() * 100 / m_zoom, m_pressPoint.y() * 100 / m_zoom);
    m_currentImage = m_pressImage;
    event->accept();
    // Cropping, rotating and background selection keep only their points and open no edit; every
    // other tool starts an edit and the press goes to the annotations or the model.
    switch (m_action) {
    case WzEnum::CropImage:
        m_cropSelected = false;
        emit cropImageUnselect();
        update();
        return;
    case WzEnum::HorizontalRotate:
        m_rotationAngle = 0.0;
        return;
    case WzEnum::SelectBackground:
        m_selectingBackground = true;
        return;
    default:
        break;
    }
    beginEdit();
    pressAnnotationsOrModel(e);
}

void WzImageView::pressAnnotationsOrModel(const WzAnalysisEvent &e)
{
    // The first annotation that accepts the press takes it and every other loses focus; with the
    // delete tool the taken one is removed instead of becoming active.
    m_activeItem = nullptr;
    WzPaintedItem *taken = nullptr;
    for (WzPaintedItem *item : annotations()) {
        // Each item is placed at the view origin again before its hit test, since
        // renderFullResolution moves the annotations to (0, 0).
        item->setItemPos(viewOrigin());
        if (!taken && item->mousePressEvent(e).accepted)
            taken = item;
        else
            item->setFocus(false);
    }
    if (taken) {
        if (m_action == WzEnum::DeleteAnnotation)
            deleteAnnotation(taken);
        else
            m_activeItem = taken;
        return;
    }
    // A press on no annotation with a drawing tool starts a new one; otherwise the model gets it,
    // and if it refuses, its areas are deactivated.
    if (isAnnotationTool(m_action)) {
        createAnnotation(e);
        return;
    }
    if (!m_model->mousePressEvent(e).accepted)
        m_model->setAreasActive(false);
}

void WzImageView::mouseMoveEvent(QMouseEvent *event)
{
    const WzAnalysisEvent e = toEvent(event->localPos(), Qt::NoButton, event->buttons(), event->modifiers());
    event->accept();
    switch (m_action) {
    case WzEnum::CropImage:
        // The old and the new selection are both repainted, with 2 pixels to spare on the right
        // and bottom.
        m_cropSelected = false;
        updateViewRect(selectionRect().adjusted(0, 0, 2, 2));
        m_currentPoint = e.pos;
        m_currentImage = QPoint(e.pos.x() * 100 / m_zoom, e.pos.y() * 100 / m_zoom);
        updateViewRect(selectionRect().adjusted(0, 0, 2, 2));
        return;
    case WzEnum::HorizontalRotate:
    case WzEnum::SelectBackground:
        updateViewRect(selectionRect().adjusted(-1, -1, 1, 1));
        m_currentPoint = e.pos;
        updateViewRect(selectionRect().adjusted(-1, -1, 1, 1));
        return;
    default:
        break;
    }
    // Everything below acts only during a press: the first annotation that accepts the move takes
    // it, otherwise the model does.
    if (!m_pressed)
        return;
    for (WzPaintedItem *item : annotations()) {
        if (item->mouseMoveEvent(e).accepted)
            return;
    }
    m_model->mouseMoveEvent(e);
}

void WzImageView::mouseReleaseEvent(QMouseEvent *event)
{
    const WzAnalysisEvent e = toEvent(event->localPos(), event->button(), event->buttons(), event->modifiers());
    m_pressed = false;
    event->accept();
    switch (m_action) {
    case WzEnum::CropImage: {
        // A press without movement selects nothing.
        if (m_currentPoint == m_pressPoint)
            return;
        // The selection is normalised and clipped to the picture; under 2 × 2 image pixels
        // there is nothing to crop.
        const QRect image = selectedRectNoZoom();
        if (image.width() < 2 || image.height() < 2) {
            update();
            return;
        }
        m_cropSelected = true;
        // The selection goes out shifted by minus the view origin.
        emit cropImageSelected(selectedRect().translated(-viewOrigin()));
        update();
        return;
    }
    case WzEnum::HorizontalRotate: {
        const QPoint d = m_currentPoint - m_pressPoint;
        update();
        // Short lines are dropped: a drag of (6, 7) is about 9.2 pixels and does nothing, (6, 8)
        // is exactly 10 and counts.
        if (std::hypot(double(d.x()), double(d.y())) < kMinRotationLine)
            return;
        m_rotationAngle = rotationAngle(m_pressPoint, m_currentPoint);
        qCDebug(wzLogAnalysisView) << "angle:" << m_rotationAngle;
        // A horizontal line gives an angle of 0, so nothing is emitted and the rotate tool stays
        // on.
        if (m_rotationAngle != 0.0) {
            emit imageRotate(m_rotationAngle);
            setAction(WzEnum::AnalysisActionNone);
        }
        return;
    }
    case WzEnum::SelectBackground: {
        // The tool bar keeps its button checked as the sign that subtraction is on.
        m_action = WzEnum::AnalysisActionNone;
        m_selectingBackground = false;
        update();
        // The background value is computed from the buffer under the selection at the current
        // zoom.
        const int value = WzAnalysisQuantifier::calcBackgroundValue(m_buffer, selectionRect(), m_zoom);
        m_model->setSubtractBackground(true);
        m_model->setBackgroundValue(value);
        areasAnalysisDataChanged();
        return;
    }
    default:
        break;
    }
    // A drawing tool goes back to no action after each shape unless Shift is held, which keeps it
    // for the next one.
    if (isAnnotationTool(m_action) && !(e.modifiers & Qt::ShiftModifier))
        setAction(WzEnum::AnalysisActionNone);
    bool taken = false;
    for (WzPaintedItem *item : annotations()) {
        if (item->mouseReleaseEvent(e).accepted) {
            taken = true;
            break;
        }
    }
    // The model only gets the release when no annotation took it.
    if (!taken)
        m_model->mouseReleaseEvent(e);
    endEdit(tr("编辑"));
    // Only a click that chooses (no drawing tool) changes the band chosen elsewhere.
    const QPoint band = activeBand();
    // Reported only after a press with no tool, when a band is chosen or the choice went back to
    // none; a second click on empty space after that sends nothing, since (-1, -1) is already
    // reported.
    if (m_pressAction == WzEnum::AnalysisActionNone && (band.x() >= 0 || band != m_reportedBand)) {
        m_reportedBand = band;
        emit activeBandChanged(band.x(), band.y());
    }
}

QPoint WzImageView::activeBand() const
{
    // Only the first area is searched, lane by lane, and the first active band found wins; with
    // none the answer is (-1, -1).
    const WzAnalysisArea *area = m_model ? m_model->firstArea() : nullptr;
    if (!area)
        return QPoint(-1, -1);
    for (int l = 0; l < area->lanes().size(); ++l) {
        const QList<WzBand *> &bands = area->lanes().at(l)->bands();
        for (int b = 0; b < bands.size(); ++b) {
            if (bands.at(b)->isActive())
                return QPoint(l, b);
        }
    }
    return QPoint(-1, -1);
}

void WzImageView::selectBand(int laneIndex, int bandIndex)
{
    const WzAnalysisArea *area = m_model ? m_model->firstArea() : nullptr;
    if (!area)
        return;
    for (int l = 0; l < area->lanes().size(); ++l) {
        WzLane *lane = area->lanes().at(l);
        // A band index out of range leaves every lane and band of the area inactive.
        const bool laneChosen = l == laneIndex && bandIndex >= 0 && bandIndex < lane->bands().size();
        lane->setActive(laneChosen);
        for (int b = 0; b < lane->bands().size(); ++b)
            lane->bands().at(b)->setActive(laneChosen && b == bandIndex);
    }
    // Stored so the next release does not report this choice again.
    m_reportedBand = activeBand();
    update();
}

void WzImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const WzAnalysisEvent e = toEvent(event->localPos(), event->button(), event->buttons(), event->modifiers());
    // The first annotation that accepts the double click becomes the active one.
    for (WzPaintedItem *item : annotations()) {
        if (item->mouseDoubleClickEvent(e).accepted) {
            m_activeItem = item;
            break;
        }
    }
    event->accept();
}

void WzImageView::wheelEvent(QWheelEvent *event)
{
    if (m_picture.isNull() || !m_buffer) {
        event->ignore();
        return;
    }
    // Zoom moves in 10% steps: 100 goes to 110 and then 121 up to the 10000 limit, and down while
    // above 10, so 11 goes to 9 and stops there.
    if (event->angleDelta().y() > 0) {
        if (m_zoom < 10000)
            setZoom(int(m_zoom * 1.1));
    } else if (m_zoom > 10) {
        setZoom(int(m_zoom * 0.9));
    }
    event->accept();
}

void WzImageView::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, and none of these reach the model.
    if (ctrl && event->key() == Qt::Key_Z) {
        shift ? redo() : undo();
        event->accept();
        return;
    }
    if (ctrl && event->key() == Qt::Key_Y) {
        redo();
        event->accept();
        return;
    }
    WzAnalysisEvent e;
    e.key = event->key();
    e.modifiers = event->modifiers();
    e.autoRepeat = event->isAutoRepeat();
    // Any other key goes to the model inside an edit, and becomes an undo step only when it
    // changed the state.
    beginEdit();
    const bool accepted = m_model->keyPressEvent(e).accepted;
    endEdit(tr("移动边缘"));
    event->setAccepted(accepted);
}

void WzImageView::keyReleaseEvent(QKeyEvent *event)
{
    WzAnalysisEvent e;
    e.key = event->key();
    e.modifiers = event->modifiers();
    e.autoRepeat = event->isAutoRepeat();
    // Key releases go to the model the same way, as an undo step only when they change the state.
    beginEdit();
    const bool accepted = m_model->keyReleaseEvent(e).accepted;
    endEdit(tr("删除"));
    event->setAccepted(accepted);
}
