#pragma once
// The image page's back end: opens a 16-bit TIFF, keeps it and an optional marker (TIFF or
// picture) and three colour channels, holds the display state (windows, inversion, pseudo colour,
// overlay, over-exposure hint), composes the picture into the image view, saves, prints and hands
// the image to the analysis program. QML makes one per image page; the exporter makes private
// ones. GUI thread only.
//
// Ownership: the service owns its buffers, tables, channels, marker picture and print copy. The
// view is not owned: it is the registered current view (or the exporter's private view), held
// through a guarded pointer because the page may destroy it first.
#include "ImageBuffer.h"
#include "WzColorChannel.h"
#include "WzComposer.h"
#include "WzEnum.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QLocalServer;
class QPrinter;
class QPrintPreviewDialog;
class WzImageView;

class WzImageService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool invert READ invert WRITE setInvert)
    Q_PROPERTY(bool showMarker READ showMarker WRITE setShowMarker)
    Q_PROPERTY(bool showChemi READ showChemi WRITE setShowChemi)
    Q_PROPERTY(QString markerImageName READ markerImageName WRITE setMarkerImageName)
    Q_PROPERTY(QJsonArray pseudoList READ pseudoList NOTIFY pseudoListChanged)
    Q_PROPERTY(int low READ low WRITE setLow NOTIFY lowChanged)
    Q_PROPERTY(int high READ high WRITE setHigh NOTIFY highChanged)
    Q_PROPERTY(int lowMarker READ lowMarker WRITE setLowMarker NOTIFY lowMarkerChanged)
    Q_PROPERTY(int highMarker READ highMarker WRITE setHighMarker NOTIFY highMarkerChanged)
    Q_PROPERTY(bool ChangedWhite READ changedWhite WRITE setChangedWhite NOTIFY ChangedWhiteChanged)
    Q_PROPERTY(bool isColorChannel READ isColorChannel WRITE setIsColorChannel NOTIFY isColorChannelChanged)
    Q_PROPERTY(bool isPseudoColor READ isPseudoColor WRITE setIsPseudoColor NOTIFY isPseudoColorChanged)
    Q_PROPERTY(bool isPseudoColorBarInImage READ isPseudoColorBarInImage WRITE setIsPseudoColorBarInImage NOTIFY
                   isPseudoColorBarInImageChanged)
    Q_PROPERTY(bool overExposureHint READ overExposureHint WRITE setOverExposureHint NOTIFY overExposureHintChanged)
    Q_PROPERTY(int overExposureHintValue READ overExposureHintValue WRITE setOverExposureHintValue NOTIFY
                   overExposureHintValueChanged)
    Q_PROPERTY(QColor overExposureHintColor READ overExposureHintColor WRITE setOverExposureHintColor NOTIFY
                   overExposureHintColorChanged)
public:
    explicit WzImageService(QObject *parent = nullptr);
    // A private service drawing into `view` (not the registered one) and not listening to the
    // analysis program: the exporter's.
    WzImageService(WzImageView *view, QObject *parent);
    ~WzImageService() override;

    // The shell tells the services where the local server is (it lives in the shell's library).
    using LocalServerLookup = std::function<QLocalServer *()>;
    static void setLocalServerLookup(LocalServerLookup lookup);

    Q_INVOKABLE void openImage(const QString &filename);
    Q_INVOKABLE void updateLowHigh(int low, int high);
    Q_INVOKABLE void updateLowHighMarker(int low, int high);
    Q_INVOKABLE void calculateLowHigh();
    Q_INVOKABLE void calculateLowHighMarker();
    Q_INVOKABLE void calculateLowHighRGB(int channel);
    Q_INVOKABLE void updateView();
    Q_INVOKABLE QVariantMap getActiveImageInfo(const QJsonObject &params);
    Q_INVOKABLE QVariantMap getActiveImageInfo() { return getActiveImageInfo(QJsonObject()); }
    Q_INVOKABLE void deleteImage(const QVariantMap &imageInfo) { Q_UNUSED(imageInfo) }
    Q_INVOKABLE void closeActiveImage();
    Q_INVOKABLE bool canSaveAsImage() const;
    Q_INVOKABLE void setColorChannelFile(const QString &fileName, int colorChannel);
    Q_INVOKABLE void setColorChannelLowHigh(int colorChannel, int low, int high);
    Q_INVOKABLE QString getColorChannelFile(int colorChannel) const;
    Q_INVOKABLE QVariantMap getPaletteByName(const QString &paletteName);
    // The stored value of the open image at pixel (x, y) (the first sample of a multi-sample
    // pixel); -1 outside the image or without one.
    Q_INVOKABLE int grayAt(int x, int y) const;
    // Whether `path` (a path or "file:" URL) names an existing file; the page asks before a Save
    // As replaces one the save dialog did not name.
    Q_INVOKABLE bool fileExists(const QString &path) const;

    // Saving (see the request keys in the source). True only when every requested file was written.
    Q_INVOKABLE bool saveAsImage(const QJsonObject &params);
    Q_INVOKABLE bool saveChemiMarker(const QString &fileName, const QString &format);
    Q_INVOKABLE bool copyTiff16Image(const QString &destFileName, const QString &suffix, const QString &srcFileName);
    Q_INVOKABLE bool printImage(const QString &language);

    // {"code": 0} when the analysis program was started, {"code": -1, "msg": text} otherwise.
    Q_INVOKABLE QJsonObject analysisImage(const QJsonObject &imageInfo);

    // The active file ("" after close or before the first successful open).
    QString activeFile() const { return m_open ? m_image.imageFile : QString(); }
    const ImageBuffer &imageBuffer() const { return m_image; }
    // Whether the last redraw drew the open image (its gray per pixel at its size is known).
    bool lastDrawIsImageGray() const;
    // Keeps a copy of the view's picture for printPreview; false without a view or picture.
    bool preparePrint();
    // Sets the tool tips and title of a print-preview dialog in Chinese (through the translator).
    static void setChineseTips(QPrintPreviewDialog &dialog);

    bool invert() const { return m_invert; }
    void setInvert(bool on) { m_invert = on; }
    bool showMarker() const { return m_showMarker; }
    void setShowMarker(bool on) { m_showMarker = on; }
    bool showChemi() const { return m_showChemi; }
    void setShowChemi(bool on) { m_showChemi = on; }
    QString markerImageName() const { return m_markerImageName; }
    void setMarkerImageName(const QString &name);
    QJsonArray pseudoList();
    int low() const { return m_low; }
    void setLow(int v);
    int high() const { return m_high; }
    void setHigh(int v);
    int lowMarker() const { return m_lowMarker; }
    void setLowMarker(int v);
    int highMarker() const { return m_highMarker; }
    void setHighMarker(int v);
    bool changedWhite() const { return m_changedWhite; }
    void setChangedWhite(bool on);
    bool isColorChannel() const { return m_isColorChannel; }
    void setIsColorChannel(bool on);
    bool isPseudoColor() const { return m_isPseudoColor; }
    void setIsPseudoColor(bool on);
    bool isPseudoColorBarInImage() const { return m_isPseudoColorBarInImage; }
    void setIsPseudoColorBarInImage(bool on);
    bool overExposureHint() const { return m_overExposureHint; }
    void setOverExposureHint(bool on);
    int overExposureHintValue() const { return m_overExposureHintValue; }
    void setOverExposureHintValue(int v);
    QColor overExposureHintColor() const { return m_overExposureHintColor; }
    void setOverExposureHintColor(const QColor &c);

public slots:
    void printPreview(QPrinter *printer);
    void localServerAction(const QJsonDocument &jsonDocument);

signals:
    void imageOpened(WzEnum::ErrorCode code);
    void lowHighCalculated(WzEnum::ErrorCode code, int low, int high);
    void lowHighMarkerCalculated(WzEnum::ErrorCode code, int low, int high);
    void lowHighRGBCalculated(WzEnum::ErrorCode code, int low, int high);
    void analysisImageOpened();
    // The analysis program could not open the image handed over.
    void analysisImageOpenFailed();
    void pseudoListChanged(QJsonArray pseudoList);
    void lowChanged();
    void highChanged();
    void lowMarkerChanged();
    void highMarkerChanged();
    void ChangedWhiteChanged();
    void isColorChannelChanged();
    void isPseudoColorChanged();
    void isPseudoColorBarInImageChanged();
    void overExposureHintChanged();
    void overExposureHintValueChanged();
    void overExposureHintColorChanged();

private:
    enum class Drawn { Nothing, ImageGray, Composite, Neutral };

    WzImageView *view();
    void showNeutralPicture();
    // A composed picture that only this service holds, to compose the next redraw into.
    std::shared_ptr<WzComposer::ComposedPicture> freePicture();
    // Makes `picture` the last composed one and shows it in the view.
    void show(std::shared_ptr<WzComposer::ComposedPicture> picture);
    void loadPalette();
    WzComposer::DisplayState displayState() const;
    WzColorChannel *channel(int colorChannel) const;
    // The picture the view shows, with the colour bar drawn into a copy when asked.
    QImage pictureToSave(bool *ok);
    bool saveTiff16(const QJsonObject &params, const QString &path, int dpi);
    bool saveTiff8(const QJsonObject &params, const QString &path, int dpi);

    QPointer<WzImageView> m_imageView;
    bool m_privateView = false;
    ImageBuffer m_image;
    bool m_open = false; // m_image holds the active file (cleared by closeActiveImage)
    std::vector<uint8_t> m_grayTable, m_markerGrayTable;
    // The last composed picture. The view shows its ARGB words without a copy and holds a
    // reference until it shows another picture; a redraw composes into a picture nobody else
    // holds (the spare one once the view let it go), so two frame buffers serve a slider drag.
    std::shared_ptr<WzComposer::ComposedPicture> m_composed, m_spare;
    Drawn m_drawn = Drawn::Nothing;
    int m_low = 0, m_high = 65535, m_lowMarker = 0, m_highMarker = 65535;
    bool m_invert = true, m_showMarker = false, m_showChemi = true, m_changedWhite = false;
    WzComposer::Palette m_palette;
    QString m_markerImageName;
    std::unique_ptr<QImage> m_markerPicture;
    QImage m_scaledMarker; // m_markerPicture as 8-bit gray at the image's size, made at redraw
    ImageBuffer m_marker;
    QJsonArray m_pseudoList;
    bool m_pseudoListScanned = false;
    QImage m_printCopy;
    std::unique_ptr<WzColorChannel> m_channels[4]; // 0 unused; 1 red, 2 green, 3 blue
    bool m_isColorChannel = false, m_overExposureHint = false;
    int m_overExposureHintValue = 60000;
    QColor m_overExposureHintColor;
    bool m_isPseudoColorBarInImage = false, m_isPseudoColor = false;
};
