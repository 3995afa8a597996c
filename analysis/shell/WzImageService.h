#pragma once
// The analysis program's image service (QML type "WzImageService"): opens one gray image (8 or
// 16 bits), windows it into 8-bit gray for the registered analysis view, crops, rotates, resets,
// saves and prints it, and takes the image handed over on the command line, telling the capture
// program when it is open or could not be opened.
//
// Ownership: QML creates the service; it owns `imageBuffer` (handed to the view and the model as
// a plain pointer that stays valid while the service lives), the display gray bytes, the marker
// picture and the print copy. The view is reached through WzViewRegistry and never owned.
// Everything runs on the GUI thread, except the prefetch of the command line's picture
// (WzImagePrefetch), which the first open takes over.
#include "WzCommandLine.h"
#include "WzEnum.h"
#include "WzImagePrefetch.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <memory>

class ImageBuffer;
class QPrinter;

class WzImageService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool invert READ invert WRITE setInvert NOTIFY invertChanged)
    Q_PROPERTY(bool showMarker READ showMarker WRITE setShowMarker NOTIFY showMarkerChanged)
    Q_PROPERTY(bool showChemi READ showChemi WRITE setShowChemi NOTIFY showChemiChanged)
    Q_PROPERTY(QString markerImageName READ markerImageName WRITE setMarkerImageName NOTIFY markerImageNameChanged)
    Q_PROPERTY(QJsonArray pseudoList READ pseudoList NOTIFY pseudoListChanged)
    Q_PROPERTY(int imageBitDepth READ imageBitDepth NOTIFY imageBitDepthChanged)
    Q_PROPERTY(QVariantMap imageInfo READ imageInfo NOTIFY imageInfoChanged)
public:
    explicit WzImageService(QObject *parent = nullptr);
    ~WzImageService() override;

    // The command line that main() read; openImageByCommand() works on it.
    static void setCommandLine(const WzCommandLine &commandLine);
    // Starts reading the picture that openImageByCommand() will open on a worker thread, so the
    // read overlaps the building of the window.
    static void prefetchCommandImage();

    Q_INVOKABLE void openImage(const QString &fileName, const QJsonObject &openParams);
    Q_INVOKABLE void openImage(const QString &fileName) { openImage(fileName, QJsonObject()); }
    Q_INVOKABLE void updateLowHigh(int low, int high);
    Q_INVOKABLE void updateView();
    Q_INVOKABLE void calculateLowHigh();
    Q_INVOKABLE QVariantMap getActiveImageInfo() const;
    Q_INVOKABLE void deleteImage(const QVariantMap &imageInfo);
    Q_INVOKABLE void closeActiveImage();
    Q_INVOKABLE bool canSaveAsImage() const;
    // "tiff16", "tiff8", "jpeg" or "png". True only when the whole file was written; an existing
    // file of that name is replaced only then.
    Q_INVOKABLE bool saveAsImage(const QString &fileName, const QString &format);
    // The print preview of printPicture(); true when the user printed.
    Q_INVOKABLE bool printImage();
    // One page with printPicture() written as a PDF file; false when nothing was written.
    Q_INVOKABLE bool printImageToPdf(const QString &fileName);
    // What is printed: the view's picture at full resolution with its lanes, bands, remarks and
    // colour bar drawn in, as the annotated export writes it; null when no picture is shown.
    QImage printPicture() const;
    // True when the image changed.
    Q_INVOKABLE bool imageRotate(double angle, bool blackBackground);
    Q_INVOKABLE bool resetImage();
    // True when the image was cropped (see WzRasterEdit::cropRegion for the selection rule).
    Q_INVOKABLE bool cropImage(const QRect &rect);
    Q_INVOKABLE QJsonObject openImageByCommand();
    // True when a message was started towards a capture program.
    Q_INVOKABLE bool sendMsgToCapture(const QJsonObject &jsonObject);

    bool invert() const { return m_invert; }
    void setInvert(bool invert);
    bool showMarker() const { return m_showMarker; }
    void setShowMarker(bool showMarker);
    bool showChemi() const { return m_showChemi; }
    void setShowChemi(bool showChemi);
    QString markerImageName() const { return m_markerImageName; }
    void setMarkerImageName(const QString &name);
    // The colour palettes: the gray ramp, the built-in ones and the user's .nvpal files.
    QJsonArray pseudoList() const;
    int imageBitDepth() const { return m_imageBitDepth; }
    QVariantMap imageInfo() const { return m_imageInfo; }

    // For tests and the batch mode: the open image and the last redraw.
    ImageBuffer *imageBuffer() const { return m_imageBuffer.get(); }
    // The shown gray bytes, one per pixel (null before the first redraw and after a close).
    const uint8_t *displayGray() const { return m_displayGray.get(); }

public slots:
    void printPreview(QPrinter *printer);

signals:
    void imageOpened(WzEnum::ErrorCode errorCode, const QString &fileName, const QJsonObject &openParams);
    void lowHighCalculated(WzEnum::ErrorCode errorCode, int low, int high);
    void pseudoListChanged(const QJsonArray &pseudoList);
    void invertChanged(bool invert);
    void showMarkerChanged(bool showMarker);
    void showChemiChanged(bool showChemi);
    void markerImageNameChanged(const QString &markerImageName);
    void imageBitDepthChanged(int imageBitDepth);
    void imageInfoChanged(const QVariantMap &imageInfo);
    // The raster now has another size (after an open, crop, reset or close): areas drawn on the
    // old one no longer fit it.
    void imageSizeChanged(int width, int height);

private:
    // Bit depth and size facts after the raster changed; announces what changed.
    void rasterChanged();
    void reportOpenFailure(int code);
    // The prefetch's extras describe the raster as it was read: gone once it changes.
    void forgetAhead();

    std::unique_ptr<ImageBuffer> m_imageBuffer;
    std::unique_ptr<uint8_t[]> m_grayTable;
    std::unique_ptr<uint8_t[]> m_displayGray;
    size_t m_displayGraySize = 0;
    // From the prefetch of the command line's picture, while the raster is as read.
    WzImagePrefetch::Ahead m_ahead;
    bool m_aheadValid = false;
    // The window the gray table was last built for; (-1, -1) when that build was refused.
    QPoint m_tableWindow{-1, -1};
    int m_commandLow = 0;
    int m_commandHigh = 65535;
    bool m_invert = true;
    bool m_showMarker = false;
    bool m_showChemi = true;
    QString m_markerImageName;
    QImage m_markerPicture;
    mutable QJsonArray m_pseudoList;
    mutable bool m_pseudoListRead = false;
    QImage m_printCopy;
    int m_imageBitDepth = 16;
    QVariantMap m_imageInfo;
    QString m_serverName;
};
