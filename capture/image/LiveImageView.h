#pragma once
// The capture page's live preview: an 8-bit picture the capture service pushes frame by frame,
// with its own zoom and the rectangle selection that auto focus reads. GUI thread only.
// Registers itself as the current live view on construction.
#include <QImage>
#include <QQuickPaintedItem>
#include <QRect>

class LiveImageView : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(int zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(bool zoomEnabled READ zoomEnabled WRITE setZoomEnabled NOTIFY zoomEnabledChanged)
    Q_PROPERTY(int imageWidth READ imageWidth NOTIFY imageWidthChanged)
    Q_PROPERTY(int imageHeight READ imageHeight NOTIFY imageHeightChanged)
    Q_PROPERTY(int showWidth READ showWidth NOTIFY showWidthChanged)
    Q_PROPERTY(int showHeight READ showHeight NOTIFY showHeightChanged)
public:
    explicit LiveImageView(QQuickItem *parent = nullptr);
    ~LiveImageView() override;

    static LiveImageView *current();

    // Copies the frame (width × height bytes, rows contiguous); the caller keeps its buffer.
    Q_INVOKABLE void updateImage(const uchar *imageData, QSize imageSize);
    Q_INVOKABLE void clearImage();
    Q_INVOKABLE void fit(int destWidth, int destHeight);
    Q_INVOKABLE bool debugCutImage(QRect rect);
    Q_INVOKABLE QRect selectRect(int x1, int x2, int y1, int y2);

    int zoom() const { return m_zoom; }
    void setZoom(int z);
    bool zoomEnabled() const { return m_zoomEnabled; }
    void setZoomEnabled(bool on);
    int imageWidth() const { return m_picture.width(); }
    int imageHeight() const { return m_picture.height(); }
    int showWidth() const { return m_showWidth; }
    int showHeight() const { return m_showHeight; }
    bool hasImage() const { return m_hasImage; }
    const QImage &picture() const { return m_picture; }

    // For auto focus: the last selection in picture pixels, clipped to the picture.
    QRect selectedRect() const { return m_selected; }
    QRect sourceRect() const { return m_sourceRect; }
    QRect targetRect() const { return m_targetRect; }

    void paint(QPainter *painter) override;

signals:
    void zoomEnabledChanged(bool zoomEnabled);
    void zoomChanging(int zoom);
    void zoomChanged(int zoom);
    void imageWidthChanged(int imageWidth);
    void imageHeightChanged(int imageHeight);
    void showWidthChanged(int showWidth);
    void showHeightChanged(int showHeight);

private:
    void updateShowSize();
    // Places the picture for the current item size and zoom mode (the paint rule), storing the
    // source and target rectangles.
    void layout();

    QImage m_picture;
    bool m_hasImage = false;
    QRect m_sourceRect, m_targetRect, m_selected;
    bool m_zoomEnabled = false;
    int m_zoom = 100;
    int m_showWidth = 800;
    int m_showHeight = 600;
};
