#pragma once
// The image page's painted view (a painted item, so it also has the QML parser-status hooks): shows the picture the image service composed, with zoom, a
// colour table set by the page and an optional colour bar. GUI thread only.
// Registers itself as the current image view unless made with register = false (the exporter's
// private views).
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QVector>

class WzImageView : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QVariant colorTable READ colorTable WRITE setColorTable NOTIFY colorTableChanged)
    Q_PROPERTY(bool showColorBar READ showColorBar WRITE setShowColorBar NOTIFY showColorBarChanged)
    Q_PROPERTY(bool colorTableInvert READ colorTableInvert WRITE setColorTableInvert NOTIFY colorTableInvertChanged)
    Q_PROPERTY(int grayLow READ grayLow WRITE setGrayLow NOTIFY grayLowChanged)
    Q_PROPERTY(int grayHigh READ grayHigh WRITE setGrayHigh NOTIFY grayHighChanged)
    Q_PROPERTY(int zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
public:
    explicit WzImageView(QQuickItem *parent = nullptr) : WzImageView(parent, true) {}
    WzImageView(QQuickItem *parent, bool registerAsCurrent);
    ~WzImageView() override;

    static WzImageView *current();

    Q_INVOKABLE void fit(int destWidth, int destHeight);

    QVariant colorTable() const;
    void setColorTable(const QVariant &table);
    bool showColorBar() const { return m_showColorBar; }
    void setShowColorBar(bool on);
    bool colorTableInvert() const { return m_colorTableInvert; }
    void setColorTableInvert(bool on);
    int grayLow() const { return m_grayLow; }
    void setGrayLow(int v);
    int grayHigh() const { return m_grayHigh; }
    void setGrayHigh(int v);
    int zoom() const { return m_zoom; }
    void setZoom(int z);

    // For the image service: pictures are copied.
    void setImage8(const uchar *gray, int width, int height);
    void setImageArgb(const uint *argb, int width, int height);
    // Shows a 32-bit RGB picture without copying it. The view only reads it; the picture's owner
    // keeps its memory alive through the picture's own clean-up (implicit sharing).
    void setPicture(const QImage &picture);
    // The applied table as ARGB words (the service copies its pseudo-colour tables from it).
    const QVector<QRgb> &appliedColorTable() const { return m_applied; }
    const QImage &sourcePicture() const { return m_source; }
    bool sourceIs8Bit() const { return m_source8; }

    void paint(QPainter *painter) override;

    // The picture as painted (source plus colour bar) at source size; used by export and tests.
    QImage renderDisplayPicture() const;

signals:
    void colorTableChanged();
    void showColorBarChanged(bool showColorBar);
    void colorTableInvertChanged();
    void grayLowChanged();
    void grayHighChanged();
    void zoomChanging(int zoom);
    void zoomChanged(int zoom);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void rebuildApplied();
    void applyItemSize();

    QImage m_source;
    QVector<QRgb> m_applied, m_sourceTable;
    bool m_showColorBar = false;
    bool m_colorTableInvert = false;
    int m_grayLow = 0;
    int m_grayHigh = 65535;
    int m_zoom = 100;
    bool m_source8 = true;
    bool m_sharedSource = false; // m_source came through setPicture: never written in place
    bool m_registered = false;
    // renderDisplayPicture() as last painted with the colour bar; null when stale. Every input of
    // the picture but the item's height clears it; the height is kept beside it.
    QImage m_display;
    qreal m_displayHeight = 0;
};
