#pragma once
// The colour bar of a pseudo-colour palette: a painted item that stretches a 256 × 1 (horizontal)
// or 1 × 256 (vertical) picture over its area. Index 0 is at the left, or at the bottom when
// vertical. GUI thread only.
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>

class WzPseudoColor : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QVariant rgbList READ rgbList WRITE setRgbList NOTIFY rgbListChanged)
    Q_PROPERTY(bool vertical READ vertical WRITE setVertical NOTIFY verticalChanged)
public:
    explicit WzPseudoColor(QQuickItem *parent = nullptr);

    QVariant rgbList() const { return m_rgbList; }
    // A list of {"R", "G", "B"} maps (a variant list, JSON array or JS array). The first
    // min(n, 256) pixels take the list's colours; pixels beyond keep their previous colours.
    void setRgbList(const QVariant &rgbList);
    bool vertical() const { return m_vertical; }
    void setVertical(bool vertical);

    // The bar's picture as painted (also drawn into exported images).
    QImage picture() const { return m_picture; }

    void paint(QPainter *painter) override;

signals:
    void rgbListChanged();
    void verticalChanged(bool vertical);

private:
    void rebuild();

    QVariant m_rgbList;
    bool m_vertical = false;
    QImage m_picture;
};
