// Annotations of the analysis image view, and undo and redo of the view's edits.
#include "WzImageView.h"

#include "WzAnalysisAreaList.h"
#include "WzAnalysisUndoCommand.h"
#include "WzAnnotationArrow.h"
#include "WzAnnotationEllipse.h"
#include "WzAnnotationRect.h"
#include "WzAnnotationText.h"

#include <QCursor>

// Rebuilt on every call from the view's direct children that cast to WzPaintedItem, in child
// order; items made here are parented to the view, so a deleted item drops out of the next list.
QList<WzPaintedItem *> WzImageView::annotations() const
{
    QList<WzPaintedItem *> items;
    for (QObject *child : children()) {
        if (auto *item = qobject_cast<WzPaintedItem *>(child))
            items.append(item);
    }
    return items;
}

WzEnum::PaintedItemType WzImageView::activePaintedItemType() const
{
    // With no active item the answer is ItemTypeNone.
    return m_activeItem ? WzEnum::PaintedItemType(m_activeItem->itemType()) : WzEnum::ItemTypeNone;
}

void WzImageView::adoptAnnotation(WzPaintedItem *item)
{
    // Repaint requests of the item go to the view, and text items also reach the view's text
    // editor; the item is then placed at the view origin so its display coordinates line up with
    // the view.
    connect(item, &WzPaintedItem::updateRequested, this, [this](QRect rect) { updateViewRect(rect); });
    if (auto *text = qobject_cast<WzAnnotationText *>(item)) {
        connect(text, &WzAnnotationText::showTextEditor, this, &WzImageView::showTextEditor);
        connect(text, &WzAnnotationText::moveTextEditor, this, &WzImageView::moveTextEditor);
    }
    item->setItemPos(viewOrigin());
}

void WzImageView::createAnnotation(const WzAnalysisEvent &e)
{
    const QPoint p = e.pos;
    // An arrow starts as a zero-length line at the press point, and the press is handed on to it
    // so the same drag goes on to set its end.
    if (m_action == WzEnum::AddArrow) {
        setCursor(Qt::CrossCursor);
        auto *arrow = new WzAnnotationArrow(this);
        adoptAnnotation(arrow);
        m_activeItem = arrow;
        arrow->setColor(m_annotationColor);
        arrow->setPoints(p, p);
        arrow->updateImageRect(m_zoom);
        arrow->beginCreating(p);
        arrow->setFocus(true);
        arrow->setZoom(m_zoom);
        arrow->mousePressEvent(e);
        return;
    }
    WzAnnotationRect *item = nullptr;
    // Any action other than AddText, AddArrow and AddEllipse makes a plain rectangle.
    if (m_action == WzEnum::AddText) {
        auto *text = new WzAnnotationText(this);
        text->setFont(m_annotationFont);
        item = text;
    } else if (m_action == WzEnum::AddEllipse) {
        item = new WzAnnotationEllipse(this);
    } else {
        item = new WzAnnotationRect(this);
    }
    adoptAnnotation(item);
    m_activeItem = item;
    item->setZoom(m_zoom);
    // Text takes the font colour, every other shape the annotation colour.
    if (auto *text = qobject_cast<WzAnnotationText *>(item)) {
        text->setColor(m_annotationFontColor);
        text->setText(tr("双击此处输入文字"));
        text->setFont(m_annotationFont);
    } else {
        item->setColor(m_annotationColor);
    }
    // A small seed rectangle around the press point: a press at (50, 40) gives corners (49, 39)
    // and (52, 42).
    item->setDisplayRect(QRect(QPoint(p.x() - 1, p.y() - 1), QPoint(p.x() + 2, p.y() + 2)));
    item->beginCreating(p);
    item->setFocus(true);
    // Derives the image rectangle from the display rectangle at the current zoom, so the new item
    // is stored in image pixels from the start.
    item->updateImageRect(m_zoom);
    item->update(item->boundingRect());
}

void WzImageView::deleteAnnotation(WzPaintedItem *item)
{
    if (!item)
        return;
    // A text being edited closes its editor first.
    item->setFocus(false);
    // The repaint is asked for before deleting, while the item can still give its bounding
    // rectangle.
    updateViewRect(item->boundingRect());
    // Clearing the active pointer keeps later calls from reaching the deleted item.
    if (m_activeItem == item)
        m_activeItem = nullptr;
    delete item;
}

void WzImageView::deleteActivePaintedItem()
{
    if (!m_activeItem)
        return;
    // The deletion is taken between two snapshots so it becomes one undo step.
    beginEdit();
    deleteAnnotation(m_activeItem);
    endEdit(tr("删除标注"));
}

void WzImageView::deleteAllAnnotations()
{
    beginEdit();
    // Cleared before the loop so no call reaches a deleted item through the active pointer.
    m_activeItem = nullptr;
    for (WzPaintedItem *item : annotations()) {
        item->setFocus(false);
        delete item;
    }
    update();
    endEdit(tr("删除标注"));
}

void WzImageView::textEditingFinished(const QString &text)
{
    // Only an active text item takes the editor's text, and the change becomes one undo step.
    if (auto *item = qobject_cast<WzAnnotationText *>(m_activeItem.data())) {
        beginEdit();
        item->finishEditing(text);
        endEdit(tr("编辑文字"));
    }
}

void WzImageView::updateAnnotationColor(const QColor &color)
{
    // The colour is kept as the default for later shapes even when nothing is active; an active
    // text item keeps its font colour.
    m_annotationColor = color;
    if (m_activeItem && !qobject_cast<WzAnnotationText *>(m_activeItem.data())) {
        beginEdit();
        m_activeItem->setColor(color);
        endEdit(tr("标注颜色"));
    }
}

void WzImageView::updateAnnotationFont(const QString &fontFamily, int fontPointSize, const QString &fontColor)
{
    m_annotationFont.setFamily(fontFamily);
    // A point size of zero or less leaves the size as it was, here and for the active text.
    if (fontPointSize > 0)
        m_annotationFont.setPointSize(fontPointSize);
    m_annotationFontColor = QColor(fontColor);
    if (auto *text = qobject_cast<WzAnnotationText *>(m_activeItem.data())) {
        beginEdit();
        QFont f = text->font();
        f.setFamily(fontFamily);
        if (fontPointSize > 0)
            f.setPointSize(fontPointSize);
        text->setColor(QColor(fontColor));
        text->setFont(f);
        // The new font changes the text's extent, so the image rectangle is derived again at the
        // current zoom.
        text->updateImageRect(m_zoom);
        endEdit(tr("标注字体"));
    }
}

QJsonObject WzImageView::getAnnotationFont() const
{
    QJsonObject o;
    // With no active text item the answer is an empty object.
    if (auto *text = qobject_cast<WzAnnotationText *>(m_activeItem.data())) {
        const QFont f = text->font();
        o.insert("fontFamily", f.family());
        o.insert("fontPointSize", f.pointSizeF());
        o.insert("fontColor", text->color().name());
    }
    return o;
}

// Undo and redo --------------------------------------------------------------------------------

bool WzImageView::AnnotationState::operator==(const AnnotationState &o) const
{
    // Compares every stored field, so restoreState can tell whether the annotations need
    // rebuilding at all.
    return type == o.type && imageRect == o.imageRect && imageStart == o.imageStart && imageEnd == o.imageEnd &&
           text == o.text && font == o.font && color == o.color;
}

// Snapshots the model's analysis data and, for each annotation, its type, image rectangle and
// colour; arrow end points and text and font are filled only for those types and stay default
// otherwise, so two snapshots compare field by field.
WzImageView::State WzImageView::takeState() const
{
    State s;
    s.analysis = WzAnalysisSnapshot::take(m_model);
    for (WzPaintedItem *item : annotations()) {
        AnnotationState a;
        a.type = item->itemType();
        a.imageRect = item->imageRect();
        a.color = item->color();
        if (auto *arrow = qobject_cast<WzAnnotationArrow *>(item)) {
            a.imageStart = arrow->imageStart();
            a.imageEnd = arrow->imageEnd();
        }
        if (auto *text = qobject_cast<WzAnnotationText *>(item)) {
            a.text = text->text();
            a.font = text->font();
        }
        s.annotations.append(a);
    }
    return s;
}

void WzImageView::restoreState(const State &state)
{
    // A restore ends any press in progress, so a following release is not taken as part of a drag.
    m_pressed = false;
    WzAnalysisSnapshot::restore(m_model, state.analysis);
    // The annotations are rebuilt only when they differ from the current ones, so an undo of a
    // model-only edit keeps the same items and the active one.
    if (state.annotations != takeState().annotations) {
        m_activeItem = nullptr;
        for (WzPaintedItem *item : annotations()) {
            item->setFocus(false);
            delete item;
        }
        for (const AnnotationState &a : state.annotations) {
            WzPaintedItem *item = nullptr;
            switch (a.type) {
            case WzEnum::ItemTypeArrow: {
                auto *arrow = new WzAnnotationArrow(this);
                arrow->setZoom(m_zoom);
                arrow->setImagePoints(a.imageStart, a.imageEnd);
                item = arrow;
                break;
            }
            case WzEnum::ItemTypeText: {
                auto *text = new WzAnnotationText(this);
                text->setZoom(m_zoom);
                text->setFont(a.font);
                text->setText(a.text);
                item = text;
                break;
            }
            case WzEnum::ItemTypeEllipse:
                item = new WzAnnotationEllipse(this);
                break;
            default:
                item = new WzAnnotationRect(this);
                break;
            }
            adoptAnnotation(item);
            item->setColor(a.color);
            // Arrows take their geometry from the start and end points set above, so only the
            // other shapes get an image rectangle.
            if (a.type != WzEnum::ItemTypeArrow)
                item->setImageRect(a.imageRect);
            item->mouseReleaseEvent(WzAnalysisEvent()); // a restored item is no longer being created
        }
    }
    // The model was restored above whether or not the annotations changed, so listeners of the
    // analysis data are told in either case.
    areasAnalysisDataChanged();
    update();
}

void WzImageView::beginEdit()
{
    // Nested calls are ignored and the first snapshot stands, so a press, the moves and the
    // release, or a deletion inside a press, end up as one undo step.
    if (m_editOpen)
        return;
    m_editBefore = takeState();
    m_editOpen = true;
}

void WzImageView::endEdit(const QString &text)
{
    // While the model is dragging the edit stays open and is closed by a later endEdit; an edit
    // that changed nothing pushes no command.
    if (!m_editOpen || m_model->isDragging())
        return;
    m_editOpen = false;
    const State after = takeState();
    if (after != m_editBefore)
        m_undo.push(new WzAnalysisUndoCommand(this, m_editBefore, after, text));
}

void WzImageView::undo()
{
    // Ignored while the mouse is pressed, since the open edit's before-state would no longer match
    // the view.
    if (m_pressed)
        return;
    m_undo.undo();
}

void WzImageView::redo()
{
    if (m_pressed)
        return;
    m_undo.redo();
}

void WzImageView::clearUndoStack()
{
    m_undo.clear();
    // Also drops an open edit, so the next beginEdit takes a fresh snapshot.
    m_editOpen = false;
}
