#pragma once
// Base of the marks drawn over the analysed image (annotations). A painted item keeps its
// rectangle in view coordinates and in image pixels, so it stays on the image when the zoom
// changes; it takes pointer events as plain records in view coordinates and answers with whether
// it took them and which cursor to show.
//
// Ownership: the analysis view creates items with itself as QObject parent; they die with it or
// when the view deletes them. GUI thread only.
#include "WzAnalysisEvent.h"
#include "WzEnum.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>

class QPainter;

class WzPaintedItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(int itemType READ itemType WRITE setItemType)
public:
    explicit WzPaintedItem(QObject *parent = nullptr);
    ~WzPaintedItem() override;

    virtual void paint(QPainter *painter) = 0;
    // Derives imageRect from displayRect at the given zoom.
    virtual void updateImageRect(double zoom);
    // The repaint region in view coordinates.
    virtual QRect boundingRect() const;
    virtual WzAnalysisReply hoverMoveEvent(const WzAnalysisEvent &e);
    virtual WzAnalysisReply mousePressEvent(const WzAnalysisEvent &e);
    virtual WzAnalysisReply mouseMoveEvent(const WzAnalysisEvent &e);
    virtual WzAnalysisReply mouseReleaseEvent(const WzAnalysisEvent &e);
    virtual WzAnalysisReply mouseDoubleClickEvent(const WzAnalysisEvent &e);
    virtual void setZoom(const double &zoom);
    virtual void setFocus(bool focus);
    virtual void setColor(const QColor &color);
    virtual int handleSize() const = 0;
    virtual int hitTest(const QPoint &p) const = 0;

    // Asks the view to repaint a rectangle given in view coordinates.
    void update(const QRect &viewRect);

    qint64 id() const { return m_id; }
    QColor color() const { return m_color; }
    bool isCreating() const { return m_creating; }
    QRect displayRect() const { return m_displayRect; }
    void setDisplayRect(const QRect &rect) { m_displayRect = rect; }
    QRect imageRect() const { return m_imageRect; }
    // Places the item exactly on image pixels (restoring a saved state).
    virtual void setImageRect(const QRect &rect);
    QPoint itemPos() const { return m_itemPos; }
    void setItemPos(const QPoint &pos) { m_itemPos = pos; }
    bool isFocused() const { return m_focused; }
    int itemType() const { return m_itemType; }
    void setItemType(int type) { m_itemType = type; }
    double zoom() const { return m_zoom; }
    int dragRegion() const { return m_dragRegion; }
    void beginCreating(const QPoint &pressPos);

signals:
    void updateRequested(QRect viewRect);

protected:
    qint64 m_id;
    QColor m_color;
    bool m_creating = true;
    QRect m_displayRect;
    QPoint m_itemPos;
    bool m_focused = false;
    int m_itemType = WzEnum::ItemTypeNone;
    double m_zoom = 100.0;
    QRect m_imageRect;
    QPoint m_pressPos;
    QRect m_pressRect;
    int m_dragRegion = 4;
};
