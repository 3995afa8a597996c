#pragma once
// A text annotation: word-wrapped text in a rectangle. A double click opens the QML editor
// (showTextEditor), drags and zoom changes while editing move it (moveTextEditor), and the editor
// hands the text back through finishEditing. The size at zoom 100 comes only from setFont, so
// drags and zoom changes never change the text's size.
#include "WzAnnotationRect.h"

#include <QFont>
#include <QJsonObject>

class WzAnnotationText : public WzAnnotationRect {
    Q_OBJECT
public:
    explicit WzAnnotationText(QObject *parent = nullptr);

    void paint(QPainter *painter) override;
    WzAnalysisReply mouseDoubleClickEvent(const WzAnalysisEvent &e) override;
    void setZoom(const double &zoom) override;
    void setFocus(bool focus) override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The font at zoom 100.
    QFont font() const;
    // The font as drawn at the current zoom.
    QFont zoomedFont() const { return m_font; }
    void setFont(const QFont &font);
    double fontSizeAt100() const { return m_fontSizeAt100; }
    bool isEditing() const { return m_editing; }
    void finishEditing(const QString &text);

signals:
    void showTextEditor(QJsonObject params);
    void moveTextEditor(QJsonObject params);

protected:
    void dragged() override;

private:
    QJsonObject editorGeometry() const;

    QString m_text;
    QFont m_font;
    double m_fontSizeAt100 = 0.0;
    bool m_editing = false;
};
