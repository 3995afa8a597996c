#pragma once
// The analysis program's image view: shows the visible part of the open picture at the current
// zoom with a colour table and an optional colour bar, reports the gray value under the pointer,
// and acts on the pointer and keys by the current tool: crop selection, rotation line, background
// rectangle, annotations, or the gel analysis objects of its model. Undo and redo restore the
// analysis objects and annotations from snapshots of their image rectangles.
//
// Coordinates: the item sits in a scrolling container with its position equal to the scroll
// offset into the zoomed canvas. View coordinates (canvas pixels) = item position + viewOrigin();
// image pixels = view × 100 / zoom, truncated. Nothing computed while painting is read by the
// event handlers: both derive the geometry from the item's size, position and zoom.
//
// Ownership: owns its model, its pictures, its undo stack and (as QObject children) its
// annotations. The image buffer handed in by the image service is not owned. It enrolls itself in
// WzViewRegistry<WzImageView> when constructed and when QML completes it, and withdraws when
// destroyed. GUI thread only.
#include "WzAnalysisEvent.h"
#include "WzAnalysisQuantifier.h"
#include "WzAnalysisSnapshot.h"
#include "WzEnum.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUndoStack>
#include <QVariant>
#include <QVector>

class ImageBuffer;
class WzAnalysisAreaList;
class WzAnnotationText;
class WzPaintedItem;

class WzImageView : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QVariant colorTable READ colorTable WRITE setColorTable)
    Q_PROPERTY(bool showColorBar READ showColorBar WRITE setShowColorBar NOTIFY showColorBarChanged)
    Q_PROPERTY(bool colorTableInvert READ colorTableInvert WRITE setColorTableInvert)
    Q_PROPERTY(int grayLow READ grayLow WRITE setGrayLow)
    Q_PROPERTY(int grayHigh READ grayHigh WRITE setGrayHigh)
    Q_PROPERTY(int zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(int imageWidth READ imageWidth NOTIFY imageWidthChanged)
    Q_PROPERTY(int imageHeight READ imageHeight NOTIFY imageHeightChanged)
    Q_PROPERTY(int showWidth READ showWidth NOTIFY showWidthChanged)
    Q_PROPERTY(int showHeight READ showHeight NOTIFY showHeightChanged)
    Q_PROPERTY(WzEnum::AnalysisAction action READ action WRITE setAction NOTIFY actionChanged)
    Q_PROPERTY(int manualAddAreaLaneCount READ manualAddAreaLaneCount WRITE setManualAddAreaLaneCount)
    Q_PROPERTY(int manualAddAreaLanePercent READ manualAddAreaLanePercent WRITE setManualAddAreaLanePercent)
    Q_PROPERTY(QVariantList analysisResults READ analysisResults NOTIFY analysisResultsChanged)
    Q_PROPERTY(QVariantMap analysisOptions READ analysisOptions NOTIFY analysisOptionsChanged)
    Q_PROPERTY(bool subtractBackground READ subtractBackground WRITE setSubtractBackground)
    // Which detector the next automatic detection uses: the enhanced one, or the classic one.
    Q_PROPERTY(bool enhancedDetection READ enhancedDetection WRITE setEnhancedDetection NOTIFY enhancedDetectionChanged)
    Q_PROPERTY(bool molecularQuantityEnabled READ molecularQuantityEnabled WRITE setMolecularQuantityEnabled)
    Q_PROPERTY(bool showGrayPercent READ showGrayPercent WRITE setShowGrayPercent)
    Q_PROPERTY(bool showContent READ showContent WRITE setShowContent)
    Q_PROPERTY(double content READ content WRITE setContent)
    Q_PROPERTY(int contentLaneIndex READ contentLaneIndex WRITE setContentLaneIndex)
    Q_PROPERTY(int contentBandIndex READ contentBandIndex WRITE setContentBandIndex)
    Q_PROPERTY(QRect selectedRect READ selectedRect)
    Q_PROPERTY(QRect selectedRectNoZoom READ selectedRectNoZoom)
    Q_PROPERTY(QRect paintRect READ paintRect WRITE setPaintRect NOTIFY paintRectChanged)
    Q_PROPERTY(WzEnum::PaintedItemType activePaintedItemType READ activePaintedItemType)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY undoStateChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY undoStateChanged)

public:
    explicit WzImageView(QQuickItem *parent = nullptr);
    ~WzImageView() override;

    void classBegin() override;
    void componentComplete() override;
    void paint(QPainter *painter) override;

    // From the image service. gray == nullptr shows the 800 × 600 placeholder of gray 127.
    void setAnalysisImage(const uchar *gray, int width, int height, ImageBuffer *buffer);
    // The same with a picture drawn elsewhere (8-bit indexed), taken without copying its pixels;
    // false, and nothing changed, for another format.
    bool takeAnalysisPicture(QImage picture, ImageBuffer *buffer);
    // The picture (8-bit indexed); null before the first picture. A caller may change its pixels
    // and then call update().
    QImage *image();
    bool colorTableInvert() const { return m_colorTableInvert; }
    WzAnalysisAreaList *model() const { return m_model; }

    QVariant colorTable() const;
    void setColorTable(const QVariant &table);
    bool showColorBar() const { return m_showColorBar; }
    void setShowColorBar(bool show);
    void setColorTableInvert(bool invert);
    int grayLow() const { return m_grayLow; }
    void setGrayLow(int v) { m_grayLow = v; }
    int grayHigh() const { return m_grayHigh; }
    void setGrayHigh(int v) { m_grayHigh = v; }
    int zoom() const { return m_zoom; }
    void setZoom(int zoom);
    int imageWidth() const { return m_picture.width(); }
    int imageHeight() const { return m_picture.height(); }
    int showWidth() const { return m_showWidth; }
    int showHeight() const { return m_showHeight; }
    WzEnum::AnalysisAction action() const { return m_action; }
    void setAction(WzEnum::AnalysisAction action);
    int manualAddAreaLaneCount() const { return m_laneCount; }
    void setManualAddAreaLaneCount(int count);
    int manualAddAreaLanePercent() const { return m_lanePercent; }
    void setManualAddAreaLanePercent(int percent);
    QVariantList analysisResults() const { return m_results; }
    QVariantMap analysisOptions() const { return m_options; }
    bool subtractBackground() const { return m_subtractBackground; }
    bool enhancedDetection() const;
    void setEnhancedDetection(bool on);
    void setSubtractBackground(bool on);
    bool molecularQuantityEnabled() const { return m_quantifier.molecularQuantityEnabled; }
    void setMolecularQuantityEnabled(bool on);
    bool showGrayPercent() const { return m_quantifier.showGrayPercent; }
    void setShowGrayPercent(bool on);
    bool showContent() const { return m_quantifier.showContent; }
    void setShowContent(bool on);
    double content() const { return m_quantifier.content; }
    void setContent(double value);
    int contentLaneIndex() const { return m_quantifier.contentLaneIndex; }
    void setContentLaneIndex(int index);
    int contentBandIndex() const { return m_quantifier.contentBandIndex; }
    void setContentBandIndex(int index);
    // Normalised and clipped to the canvas.
    QRect selectedRect() const;
    QRect selectedRectNoZoom() const;
    QRect paintRect() const { return m_paintRect; }
    void setPaintRect(const QRect &rect);
    WzEnum::PaintedItemType activePaintedItemType() const;
    bool canUndo() const { return m_undo.canUndo(); }
    bool canRedo() const { return m_undo.canRedo(); }

    // Where the visible part lands in the item, and view coordinates = item position + origin.
    QRect targetRect() const;
    QPoint viewOrigin() const;
    // Renders what paint() draws into a picture of the item's size (for printing and checks).
    QImage renderToImage();
    // The whole picture at one screen pixel per image pixel with the lanes, bands, annotations
    // and colour bar drawn over it; a null image when no picture is shown.
    QImage renderFullResolution();
    // Writes renderFullResolution() in the format its suffix names; false when nothing was written.
    Q_INVOKABLE bool saveAnnotatedImage(const QString &fileName);
    // The profile of the active lane and the molecular-weight standard curve (see WzAnalysisCharts).
    Q_INVOKABLE QVariantMap laneProfile(int laneIndex) const;
    Q_INVOKABLE QVariantMap standardCurve() const;
    // Makes band `bandIndex` of lane `laneIndex` (first area, 0-based) the one active band, as a
    // click on it would; -1 for either leaves nothing active. Announces nothing.
    Q_INVOKABLE void selectBand(int laneIndex, int bandIndex);
    // (lane, band) of the first active band of the first area, (-1, -1) when none is.
    QPoint activeBand() const;
    QList<WzPaintedItem *> annotations() const;
    QUndoStack *undoStack() { return &m_undo; }

    Q_INVOKABLE void fit(int destWidth, int destHeight);
    Q_INVOKABLE void activeLaneAutoBands();
    Q_INVOKABLE void deleteActiveLanes();
    Q_INVOKABLE void deleteActiveBands();
    Q_INVOKABLE void deleteActiveAreas();
    Q_INVOKABLE bool analysisResultsToCsv(const QString &fileName);
    Q_INVOKABLE void setMolecularOption(int laneIndex, const QVariantList &numbers);
    Q_INVOKABLE bool getBlackBand() const { return m_blackBand; }
    Q_INVOKABLE void setBlackBand(bool blackBand);
    Q_INVOKABLE void cropImageApply();
    Q_INVOKABLE void cropImageCancel();
    Q_INVOKABLE void cropImageReselect();
    Q_INVOKABLE void deleteActivePaintedItem();
    Q_INVOKABLE void deleteAllAnnotations();
    Q_INVOKABLE void textEditingFinished(const QString &text);
    Q_INVOKABLE void updateAnnotationFont(const QString &fontFamily, int fontPointSize, const QString &fontColor);
    Q_INVOKABLE void updateAnnotationColor(const QColor &color);
    Q_INVOKABLE QJsonObject getAnnotationFont() const;
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void clearUndoStack();

    // What undo and redo restore: the analysis tree and the annotations, in image pixels.
    struct AnnotationState {
        int type = 0;
        QRect imageRect;
        QPointF imageStart, imageEnd;
        QString text;
        QFont font; // at zoom 100
        QColor color;
        bool operator==(const AnnotationState &o) const;
    };
    struct State {
        WzAnalysisSnapshot analysis;
        QList<AnnotationState> annotations;
        bool operator==(const State &o) const { return analysis == o.analysis && annotations == o.annotations; }
        bool operator!=(const State &o) const { return !(*this == o); }
    };
    State takeState() const;
    void restoreState(const State &state);

signals:
    void enhancedDetectionChanged(bool enhancedDetection);
    void showColorBarChanged(bool show);
    void zoomChanged(int zoom);
    void zoomChanging(int zoom);
    void imageWidthChanged();
    void imageHeightChanged();
    void showWidthChanged(int width);
    void showHeightChanged(int height);
    void actionChanged(WzEnum::AnalysisAction action);
    void analysisResultsChanged();
    void analysisOptionsChanged();
    void paintRectChanged(QRect rect);
    void imageRotate(double angle);
    void cropImageSelected(QRect rect);
    void cropImageUnselect();
    void currentGrayChanged(int x, int y, int gray);
    void showTextEditor(QJsonObject params);
    void moveTextEditor(QJsonObject params);
    void popupLaneMenu(int x, int y);
    void undoStateChanged();
    // The user made another band the active one in the picture (-1, -1: none).
    void activeBandChanged(int laneIndex, int bandIndex);

protected:
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private slots:
    void areasUpdate(QRect rect);
    void areasActionChanged(WzEnum::AnalysisAction action);
    void areasAnalysisDataChanged();

private:
    WzAnalysisEvent toEvent(const QPointF &itemPos, Qt::MouseButton button, Qt::MouseButtons buttons,
                            Qt::KeyboardModifiers modifiers) const;
    void applyCursor(const WzAnalysisReply &reply);
    void rebuildAppliedTable();
    // Draws the visible part of the picture into the target rectangle; `first` is the view
    // coordinate of the target's top-left pixel.
    void drawPicture(QPainter *painter, const QRect &target, const QPoint &first);
    void drawEnlarged(QPainter *painter, const QRect &target, const QPoint &first);
    // Analysis objects, annotations, colour bar and tool lines over a target of `size`, with the
    // painter's origin at the target's top-left and `origin` its view coordinate.
    void paintOverlays(QPainter &p, const QPoint &origin, const QSize &size);
    void updateViewRect(const QRect &viewRect);
    void updateShowSize();
    // What a new picture in m_picture changes: shown size, colours, the areas on it, the undo stack.
    void pictureReplaced(bool hadPicture, bool sizeChanged, ImageBuffer *buffer);
    void pressAnnotationsOrModel(const WzAnalysisEvent &e);
    void createAnnotation(const WzAnalysisEvent &e);
    void adoptAnnotation(WzPaintedItem *item);
    void deleteAnnotation(WzPaintedItem *item);
    void beginEdit();
    void endEdit(const QString &text);
    QRect selectionRect() const; // press point to current point, normalised (view)

    QImage m_picture;                    // 8-bit indexed, the whole image
    QImage m_visible;                    // the last magnified part (zoom above 100)
    QImage m_rgbPicture;                 // the picture through the applied table, built on demand
    QVector<QRgb> m_appliedTable;
    QVector<QRgb> m_sourceTable;
    bool m_showColorBar = false;
    bool m_colorTableInvert = false;
    int m_grayLow = 0;
    int m_grayHigh = 65535;
    QRect m_sourceRect;
    QRect m_paintRect;
    int m_zoom = 100;
    int m_showWidth = 400;
    int m_showHeight = 300;
    WzAnalysisAreaList *m_model = nullptr;
    QPoint m_pressPoint;
    QPoint m_currentPoint;
    QPoint m_pressImage;
    QPoint m_currentImage;
    bool m_pressed = false;
    bool m_selectingBackground = false;
    WzEnum::AnalysisAction m_action = WzEnum::AnalysisActionNone;
    int m_laneCount = 5;
    int m_lanePercent = 90;
    ImageBuffer *m_buffer = nullptr;
    QVariantList m_results;
    QVariantMap m_options;
    WzAnalysisQuantifier m_quantifier;
    bool m_blackBand = false;
    QPoint m_reportedBand{-1, -1}; // the active band last announced or chosen from outside
    WzEnum::AnalysisAction m_pressAction = WzEnum::AnalysisActionNone; // the tool at the last press
    bool m_subtractBackground = false;
    double m_rotationAngle = 0.0;
    bool m_cropSelected = false;
    QColor m_annotationColor = Qt::blue;
    QPointer<WzPaintedItem> m_activeItem;
    QFont m_annotationFont;
    QColor m_annotationFontColor = Qt::blue;
    QUndoStack m_undo;
    State m_editBefore;
    bool m_editOpen = false;
};
