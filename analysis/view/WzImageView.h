// Stand-in until the analysis view lands.
#pragma once
#include <QImage>
#include <QQuickPaintedItem>

class ImageBuffer;

// Registers itself as the current analysis view and keeps the last picture handed to it.
class WzImageView : public QQuickPaintedItem {
    Q_OBJECT
public:
    explicit WzImageView(QQuickItem *parent = nullptr);
    ~WzImageView() override;

    // Copies width × height gray bytes; a null `gray` shows 800 × 600 of uniform 127.
    // `buffer` is not owned.
    void setAnalysisImage(const uchar *gray, int width, int height, ImageBuffer *buffer);
    // The view's picture; null when none. Owned by the view.
    QImage *image() { return m_image.isNull() ? nullptr : &m_image; }
    bool colorTableInvert() const { return false; }

    void paint(QPainter *painter) override;

private:
    QImage m_image;
};
