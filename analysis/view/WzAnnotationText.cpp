/*
 * Implements the text annotation. paint draws the word-wrapped text, moved into the painter's
 * frame, unless the editor is open, and the rectangle handles in every case. A double click inside
 * the rectangle focuses the item, marks it as editing, and sends the editor its geometry, text,
 * font and colour. While editing, zoom changes and drag steps resend only the geometry. Losing
 * focus hides the editor, and finishEditing stores the text that comes back. m_fontSizeAt100 holds
 * the size given to setFont, and m_font holds that size scaled by zoom / 100.
 */
#include "WzAnnotationText.h"

#include "WzLogAnalysisView.h"

#include <QDebug>
#include <QPainter>

WzAnnotationText::WzAnnotationText(QObject *parent) : WzAnnotationRect(parent) { m_itemType = WzEnum::ItemTypeText; }

void WzAnnotationText::paint(QPainter *painter)
{
    qCDebug(wzLogAnalysisView).noquote() << "AnnotationText::paint, id:" << m_id << m_font << m_color << m_editing << m_text << m_focused;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (!m_editing) {
        painter->setFont(m_font);
        painter->setPen(m_color);
        // The display rectangle is in view coordinates. Translating it by -m_itemPos puts it in
        // the painter's frame, whose origin is the view position set through setItemPos.
        painter->drawText(m_displayRect.translated(-m_itemPos), Qt::TextWordWrap, m_text);
    }
    painter->restore();
    // Handles are drawn after restore, so they do not take the text's font or pen, and they still
    // show while the editor is open.
    paintHandles(painter);
}

QJsonObject WzAnnotationText::editorGeometry() const
{
    QJsonObject o;
    o.insert("x", m_displayRect.x());
    o.insert("y", m_displayRect.y());
    o.insert("width", m_displayRect.width());
    o.insert("height", m_displayRect.height());
    o.insert("fontPointSize", m_font.pointSizeF());
    o.insert("id", QString::number(m_id));
    return o;
}

WzAnalysisReply WzAnnotationText::mouseDoubleClickEvent(const WzAnalysisEvent &e)
{
    qCInfo(wzLogAnalysisView).noquote() << "AnnotationText::mouseDoubleClickEvent\tx:" << e.pos.x() << ", y:" << e.pos.y()
                      << "\timageOffset:" << m_itemPos;
    WzAnalysisReply reply;
    if (!m_displayRect.contains(e.pos))
        return reply;
    reply.accepted = true;
    WzPaintedItem::setFocus(true);
    QJsonObject o = editorGeometry();
    o.insert("isShow", true);
    o.insert("text", m_text);
    o.insert("fontFamily", m_font.family());
    o.insert("fontColor", m_color.name(QColor::HexRgb));
    emit showTextEditor(o);
    m_editing = true;
    update(boundingRect());
    return reply;
}

void WzAnnotationText::setZoom(const double &zoom)
{
    WzAnnotationRect::setZoom(zoom);
    // Before any setFont the size at 100 is 0, so the font keeps its size. Size 12 at zoom 200
    // draws at 24 points.
    if (m_fontSizeAt100 > 0)
        m_font.setPointSizeF(m_fontSizeAt100 * zoom / 100.0);
    if (m_editing)
        emit moveTextEditor(editorGeometry());
}

void WzAnnotationText::setFocus(bool focus)
{
    // An unchanged focus returns before the editor or the base class is touched.
    if (focus == m_focused)
        return;
    // Losing focus while editing hides the editor by id and clears the editing flag; m_text keeps
    // the value it had.
    if (!focus && m_editing) {
        QJsonObject o;
        o.insert("isShow", false);
        o.insert("id", QString::number(m_id));
        emit showTextEditor(o);
        m_editing = false;
    }
    WzAnnotationRect::setFocus(focus);
}

void WzAnnotationText::setText(const QString &text)
{
    m_text = text;
    update(m_displayRect);
}

QFont WzAnnotationText::font() const
{
    QFont f = m_font;
    // The copy carries the zoom-100 size, the same value setFont takes back, so callers see a size
    // that does not depend on the zoom.
    if (m_fontSizeAt100 > 0)
        f.setPointSizeF(m_fontSizeAt100);
    qCInfo(wzLogAnalysisView).noquote() << "AnnotationText::font," << f;
    return f;
}

void WzAnnotationText::setFont(const QFont &font)
{
    m_font = font;
    m_fontSizeAt100 = font.pointSizeF();
    // 12 points at zoom 50 gives 6. A font with no point size reports -1, which gives a negative
    // size that is replaced by 1.
    const double size = m_fontSizeAt100 * m_zoom / 100.0;
    m_font.setPointSizeF(size > 0 ? size : 1.0);
    update(boundingRect());
}

void WzAnnotationText::finishEditing(const QString &text)
{
    m_editing = false;
    m_text = text;
    update(m_displayRect);
    update(boundingRect());
}

void WzAnnotationText::dragged()
{
    // Runs after each drag step, so an open editor follows the rectangle.
    if (m_editing)
        emit moveTextEditor(editorGeometry());
}
