// The analysis image view on a real window (software Quick backend, offscreen): picture and
// overlays in register at high zoom, the rotation, background and crop tools, the gray readout,
// undo and redo of an edit, and what a new raster does to the analysis objects.
#include "ImageBuffer.h"
#include "SyntheticGel.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzBand.h"
#include "WzImageView.h"
#include "WzLane.h"
#include "WzViewRegistry.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The picture as the image service hands it over: one byte per pixel, rows back to back.
QByteArray grayOf(const ImageBuffer &buffer)
{
    // One zeroed byte per pixel, filled row by row at index r × width + c.
    QByteArray gray(int(buffer.width * buffer.height), 0);
    for (uint32_t r = 0; r < buffer.height; ++r) {
        for (uint32_t c = 0; c < buffer.width; ++c) {
            int v = 0;
            // rawGrayAt is not const, hence the cast. The value is shifted right by 8 and clamped
            // to 0–255, so, for example, a raw 51200 becomes 200.
            const_cast<ImageBuffer &>(buffer).rawGrayAt(r, c, v);
            gray[int(r * buffer.width + c)] = char(qBound(0, v >> 8, 255));
        }
    }
    return gray;
}

// Gray amounts of every band in the first area, lane by lane and band by band, so two lists can be
// compared position by position; empty when there is no area.
QList<quint64> amounts(const WzAnalysisAreaList *list)
{
    QList<quint64> all;
    if (!list->firstArea())
        return all;
    for (const WzLane *lane : list->firstArea()->lanes())
        for (const WzBand *band : lane->bands())
            all.append(band->grayAmount());
    return all;
}

} // namespace

// Fixture on an 800 × 600 window. m_buffer and m_gray hold the sample data and display bytes the
// view points into, so both stay alive for the whole test.
class TestAnalysisImageView : public QObject {
    Q_OBJECT
public:
    static void initMain() { qputenv("QT_QUICK_BACKEND", "software"); }

private slots:
    void init();
    void cleanup();
    void zoomClampsAndFit();
    void colourTableInversionAndBarReachThePicture();
    void wheelStepsByTenPercent();
    void highZoomPictureAndLaneEdgeShareAPixel();
    void rotationNeedsARealLine();
    void backgroundClickMeasuresAtThePressPoint();
    void cropIsNormalisedClippedAndAtLeastTwoPixels();
    void readoutInTheMarginIsGrayZero();
    void undoAfterLaneDeleteRestoresTheAmounts();
    void newRasterRemeasuresOrClears();

private:
    void openGel(const SyntheticGel::Gel &gel);
    void click(QPoint itemPoint, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void dragOnWindow(QPoint from, QPoint to);

    std::unique_ptr<QQuickWindow> m_window;
    WzImageView *m_view = nullptr;
    ImageBuffer m_buffer;
    QByteArray m_gray;
};

void TestAnalysisImageView::init()
{
    m_window.reset(new QQuickWindow);
    m_window->resize(800, 600);
    m_view = new WzImageView(m_window->contentItem());
    m_view->setSize(QSizeF(800, 600));
    m_window->show();
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The view is expected to register itself as current when it is constructed, and cleanup
    // checks that it is removed again when destroyed.
    QCOMPARE(WzViewRegistry<WzImageView>::current(), m_view);
}

void TestAnalysisImageView::cleanup()
{
    m_window.reset();
    QVERIFY(!WzViewRegistry<WzImageView>::current());
}

void TestAnalysisImageView::openGel(const SyntheticGel::Gel &gel)
{
    // The display bytes are derived from the same rendered buffer that is passed for measuring, so
    // the picture shown and the values measured come from one gel.
    SyntheticGel::render(gel, m_buffer);
    m_gray = grayOf(m_buffer);
    m_view->setAnalysisImage(reinterpret_cast<const uchar *>(m_gray.constData()), int(m_buffer.width),
                             int(m_buffer.height), &m_buffer);
}

// The pointer is moved first, so the view has a hover position at the click point before the press
// arrives.
void TestAnalysisImageView::click(QPoint itemPoint, Qt::KeyboardModifiers mods)
{
    const QPoint p = m_view->mapToScene(itemPoint).toPoint();
    QTest::mouseMove(m_window.get(), p);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, mods, p);
}

// Both ends are mapped before the press, and the midpoint is taken in window coordinates.
void TestAnalysisImageView::dragOnWindow(QPoint from, QPoint to)
{
    const QPoint a = m_view->mapToScene(from).toPoint();
    const QPoint b = m_view->mapToScene(to).toPoint();
    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(m_window.get(), (a + b) / 2);
    QTest::mouseMove(m_window.get(), b);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, b);
}

void TestAnalysisImageView::zoomClampsAndFit()
{
    QByteArray gray(2000 * 1000, char(50));
    m_view->setAnalysisImage(reinterpret_cast<const uchar *>(gray.constData()), 2000, 1000, nullptr);
    // Zoom is clamped to the range 10 to 10000, in percent.
    m_view->setZoom(20000);
    QCOMPARE(m_view->zoom(), 10000);
    m_view->setZoom(5);
    QCOMPARE(m_view->zoom(), 10);
    // Fitting the 2000-wide picture gives zoom 49 and a shown width of 2000 × 49 / 100 = 980.
    m_view->fit(1000, 500);
    QCOMPARE(m_view->zoom(), 49);
    QCOMPARE(m_view->showWidth(), 980);
    // Without a picture handed over the placeholder is 800 × 600 of gray 127.
    m_view->setAnalysisImage(nullptr, 0, 0, nullptr);
    QCOMPARE(m_view->image()->size(), QSize(800, 600));
    QCOMPARE(m_view->image()->pixelIndex(400, 300), 127);
}

void TestAnalysisImageView::colourTableInversionAndBarReachThePicture()
{
    // Every pixel is 10, so each rendered pixel shows table entry 10.
    QByteArray gray(100 * 100, char(10));
    m_view->setSize(QSizeF(100, 100));
    m_view->setAnalysisImage(reinterpret_cast<const uchar *>(gray.constData()), 100, 100, nullptr);
    QVariantList table;
    for (int i = 0; i < 256; ++i)
        table.append(QVariantMap{{"R", i}, {"G", 0}, {"B", 255 - i}});
    m_view->setColorTable(table);
    QCOMPARE(m_view->renderToImage().pixel(20, 20), qRgb(10, 0, 245));
    // With inversion, value 10 shows entry 255 − 10 = 245, which is (245, 0, 10). The table the
    // view reports is itself reversed, so its first entry has R 255.
    m_view->setColorTableInvert(true);
    QCOMPARE(m_view->renderToImage().pixel(20, 20), qRgb(245, 0, 10));
    QCOMPARE(m_view->colorTable().toList().first().toMap().value("R").toInt(), 255);
    // The bar sits in the lower right corner, half the item high.
    m_view->setShowColorBar(true);
    const QImage withBar = m_view->renderToImage();
    // On the 100 × 100 item, 98,60 is in the lower half, where the bar is drawn, while 98,30 above
    // it still shows the picture.
    QVERIFY(withBar.pixel(98, 60) != qRgb(245, 0, 10));
    QCOMPARE(withBar.pixel(98, 30), qRgb(245, 0, 10));
}

void TestAnalysisImageView::wheelStepsByTenPercent()
{
    openGel(SyntheticGel::evenLanes(2, 40, 20, 30, {{80, 3.0, 8000}}));
    // Sends one wheel event at item point 50,50 with a vertical angle delta (120 is one notch) and
    // returns the zoom that results.
    auto wheel = [this](int delta) {
        const QPointF at = m_view->mapToScene(QPointF(50, 50));
        QWheelEvent event(at, m_window->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window.get(), &event);
        return m_view->zoom();
    };
    // Each notch multiplies the zoom by 1.1 and rounds down: 100 → 110 → 121 → 133, since 121 ×
    // 1.1 = 133.1.
    QCOMPARE(wheel(120), 110);
    QCOMPARE(wheel(120), 121);
    QCOMPARE(wheel(120), 133);
    m_view->setZoom(100);
    // Each notch down multiplies by 0.9: 100 → 90 → 81. At the minimum of 10 the zoom stays at 10.
    QCOMPARE(wheel(-120), 90);
    QCOMPARE(wheel(-120), 81);
    m_view->setZoom(10);
    QCOMPARE(wheel(-120), 10);
}

void TestAnalysisImageView::highZoomPictureAndLaneEdgeShareAPixel()
{
    // A dark picture with one bright column near the right end.
    const int w = 200, h = 40, column = 190;
    QByteArray gray(w * h, char(0));
    for (int r = 0; r < h; ++r)
        gray[r * w + column] = char(255);
    // An 8-bit buffer of the same size is allocated so the view has a sample buffer. Its contents
    // are not read here.
    m_buffer.allocate(w, h, 8);
    m_view->setAnalysisImage(reinterpret_cast<const uchar *>(gray.constData()), w, h, &m_buffer);
    // At zoom 7000 each image pixel covers 70 view pixels, so the 200-pixel row is 14000 view
    // pixels wide.
    m_view->setZoom(7000);
    m_view->setSize(QSizeF(700, 300));
    // Scrolled far right: the canvas from 13000 on is visible.
    m_view->setX(13000);
    QCOMPARE(m_view->viewOrigin(), QPoint(13000, 0));
    // Column 190 starts at canvas x 190 × 70 = 13300, which is item x 300 once the view is
    // scrolled to 13000.
    const int edge = column * 70 - 13000; // item column of the bright column's first pixel

    const QImage picture = m_view->renderToImage();
    // The bright column must fill item pixels 300 to 369 exactly, with dark pixels at 299 and 370,
    // so no pixel is lost or shifted at this zoom.
    QCOMPARE(qGray(picture.pixel(edge - 1, 150)), 0);
    QCOMPARE(qGray(picture.pixel(edge, 150)), 255);
    QCOMPARE(qGray(picture.pixel(edge + 69, 150)), 255);
    QCOMPARE(qGray(picture.pixel(edge + 70, 150)), 0);

    // The area is given in view coordinates and covers the whole zoomed canvas, 14000 × 2800. The
    // lane is given in image columns 190 to 193.
    WzAnalysisArea *area = m_view->model()->addArea(QRect(QPoint(0, 0), QPoint(w * 70 - 1, h * 70 - 1)));
    WzLane *lane = area->addDetectedLane(QRect(QPoint(column, 0), QPoint(column + 3, h - 1)));
    QVERIFY(lane);
    const QImage withLane = m_view->renderToImage();
    // The lane's left edge is drawn on the same item pixel where the bright column starts, and the
    // next pixel still shows the picture.
    QCOMPARE(withLane.pixel(edge, 150), QColor(Qt::cyan).rgb());
    QCOMPARE(qGray(withLane.pixel(edge + 1, 150)), 255);
    QCOMPARE(qGray(withLane.pixel(edge - 1, 150)), 0);
}

void TestAnalysisImageView::rotationNeedsARealLine()
{
    openGel(SyntheticGel::evenLanes(3, 40, 20, 30, {{80, 3.0, 8000}}));
    m_view->setSize(QSizeF(400, 300));
    QSignalSpy rotate(m_view, &WzImageView::imageRotate);
    m_view->setAction(WzEnum::HorizontalRotate);
    // Neither a click nor a one-pixel drag in either direction counts as a line, so no rotation is
    // emitted and the tool stays on.
    click(QPoint(100, 100));
    dragOnWindow(QPoint(100, 100), QPoint(101, 100));
    dragOnWindow(QPoint(100, 100), QPoint(100, 101));
    QCOMPARE(rotate.count(), 0);
    QCOMPARE(m_view->action(), WzEnum::HorizontalRotate);
    // The drag goes 100 right and 50 up, and atan2(−50, 100) ≈ −0.4636 radians is the expected
    // angle. After it, the tool turns itself off.
    dragOnWindow(QPoint(100, 100), QPoint(200, 50));
    QCOMPARE(rotate.count(), 1);
    QVERIFY(qAbs(rotate.first().at(0).toDouble() - (-0.4636)) < 1e-3);
    QCOMPARE(m_view->action(), WzEnum::AnalysisActionNone);
}

void TestAnalysisImageView::backgroundClickMeasuresAtThePressPoint()
{
    const int w = 100, h = 80;
    // Each 16-bit sample is r × 100 + c, so a measured value tells which pixel it came from; the
    // display bytes are a flat 10.
    m_buffer.allocate(w, h, 16);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            m_buffer.lines(uint32_t(r))[c] = uint16_t(r * 100 + c);
    QByteArray gray(w * h, char(10));
    m_view->setSize(QSizeF(w, h));
    m_view->setAnalysisImage(reinterpret_cast<const uchar *>(gray.constData()), w, h, &m_buffer);
    // A rectangle first, then a click: the click measures only the pixel under it.
    m_view->setAction(WzEnum::SelectBackground);
    // A rectangle drag turns background subtraction on and ends the tool, so the tool is set again
    // before the click.
    dragOnWindow(QPoint(10, 10), QPoint(20, 20));
    QVERIFY(m_view->model()->subtractBackground());
    QCOMPARE(m_view->action(), WzEnum::AnalysisActionNone);
    m_view->setAction(WzEnum::SelectBackground);
    click(QPoint(60, 50));
    // The click at column 60, row 50 must read exactly that pixel's sample, 50 × 100 + 60 = 5060.
    QCOMPARE(m_view->model()->backgroundValue(), 50 * 100 + 60);
}

void TestAnalysisImageView::cropIsNormalisedClippedAndAtLeastTwoPixels()
{
    QByteArray gray(300 * 200, char(90));
    m_buffer.allocate(300, 200, 8);
    m_view->setSize(QSizeF(300, 200));
    m_view->setAnalysisImage(reinterpret_cast<const uchar *>(gray.constData()), 300, 200, &m_buffer);
    // At zoom 200 the canvas is 600 × 400; scrolled by 100, item x maps to canvas x + 100.
    m_view->setZoom(200);
    m_view->setX(100); // scrolled: canvas 100…399 × 0…199 visible
    QSignalSpy selected(m_view, &WzImageView::cropImageSelected);
    m_view->setAction(WzEnum::CropImage);
    // Up and to the left, past the canvas's top edge.
    dragOnWindow(QPoint(250, 150), QPoint(20, -30));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(m_view->selectedRect(), QRect(QPoint(120, 0), QPoint(350, 150)));
    QCOMPARE(m_view->selectedRectNoZoom(), QRect(QPoint(60, 0), QPoint(175, 75)));
    QCOMPARE(selected.first().at(0).toRect(), QRect(QPoint(20, 0), QPoint(250, 150)));
    // One image pixel wide (two view pixels at zoom 200): nothing to confirm.
    dragOnWindow(QPoint(50, 50), QPoint(51, 90));
    QCOMPARE(selected.count(), 1);
    // A click selects nothing either.
    click(QPoint(70, 70));
    QCOMPARE(selected.count(), 1);
}

void TestAnalysisImageView::readoutInTheMarginIsGrayZero()
{
    openGel(SyntheticGel::evenLanes(2, 40, 20, 30, {{80, 3.0, 8000}}));
    // The item is wider than the picture: the picture is centred with a gray margin left.
    m_view->setSize(QSizeF(800, 600));
    QVERIFY(m_view->targetRect().left() > 0);
    QSignalSpy gray(m_view, &WzImageView::currentGrayChanged);
    // Two moves, so the second one is a real change of position at item x 5 and 6, in the margin.
    QTest::mouseMove(m_window.get(), m_view->mapToScene(QPointF(5, 100)).toPoint());
    QTest::mouseMove(m_window.get(), m_view->mapToScene(QPointF(6, 100)).toPoint());
    QVERIFY(!gray.isEmpty());
    // Argument 0 is the picture column, which is negative in the margin, and argument 2 is the raw
    // sample, which is 0 there.
    QVERIFY(gray.last().at(0).toInt() < 0);
    QCOMPARE(gray.last().at(2).toInt(), 0);
    // Over the picture the raw sample is reported.
    const QPoint inside = m_view->targetRect().topLeft() + QPoint(30, 40);
    QTest::mouseMove(m_window.get(), m_view->mapToScene(inside).toPoint());
    int raw = 0;
    // rawGrayAt takes row then column: row 40, column 30 is the pixel under the pointer.
    m_buffer.rawGrayAt(40, 30, raw);
    QCOMPARE(gray.last().at(0).toInt(), 30);
    QCOMPARE(gray.last().at(2).toInt(), raw);
}

void TestAnalysisImageView::undoAfterLaneDeleteRestoresTheAmounts()
{
    openGel(SyntheticGel::evenLanes(3, 40, 20, 30, {{80, 3.0, 8000}, {150, 3.0, 6000}}));
    // The item is the picture's size, so the picture sits at 0,0 and item points are picture
    // points.
    m_view->setSize(QSizeF(m_buffer.width, m_buffer.height));
    QCOMPARE(m_view->targetRect().topLeft(), QPoint(0, 0));
    m_view->setAction(WzEnum::AutoLane);
    // An auto-lane drag over the gel detects one area with three lanes, which becomes the first
    // undoable step.
    dragOnWindow(QPoint(5, 5), QPoint(200, 250));
    WzAnalysisAreaList *model = m_view->model();
    QVERIFY(model->firstArea());
    QCOMPARE(model->firstArea()->lanes().size(), 3);
    const QList<quint64> before = amounts(model);
    const QVariantList resultsBefore = m_view->analysisResults();
    QVERIFY(!before.isEmpty());

    // Select the middle lane away from its bands and delete it with the key.
    const QRect mid = model->firstArea()->lanes().at(1)->displayRect();
    click(QPoint(mid.center().x(), 230)); // below the bands, inside the lane
    QVERIFY(model->firstArea()->lanes().at(1)->isActive());
    // The Delete key removes the active lane and makes the removal undoable.
    QTest::keyClick(m_window.get(), Qt::Key_Delete);
    QCOMPARE(model->firstArea()->lanes().size(), 2);
    QVERIFY(m_view->canUndo());

    // Ctrl+Z must restore the lane with the same band amounts and the same results list, not just
    // the lane count.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(model->firstArea()->lanes().size(), 3);
    QCOMPARE(amounts(model), before);
    QCOMPARE(m_view->analysisResults(), resultsBefore);

    // Ctrl+Shift+Z redoes the delete. The two Ctrl+Z after it undo first the delete and then the
    // detection.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(model->firstArea()->lanes().size(), 2);
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    // Back before the detection: no area; Ctrl+Y brings the detection back.
    QVERIFY(!model->firstArea());
    QTest::keyClick(m_window.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(amounts(model), before);
}

void TestAnalysisImageView::newRasterRemeasuresOrClears()
{
    openGel(SyntheticGel::evenLanes(3, 40, 20, 30, {{80, 3.0, 8000}, {150, 3.0, 6000}}));
    m_view->setSize(QSizeF(m_buffer.width, m_buffer.height));
    m_view->setAction(WzEnum::AutoLane);
    dragOnWindow(QPoint(5, 5), QPoint(200, 250));
    WzAnalysisAreaList *model = m_view->model();
    const QList<quint64> before = amounts(model);
    QVERIFY(!before.isEmpty());
    // A standard lane and band are chosen so the raster change below can be shown to reset them.
    m_view->setContentLaneIndex(0);
    m_view->setContentBandIndex(0);

    // Same size, brighter pixels: every band is measured again.
    for (uint32_t r = 0; r < m_buffer.height; ++r)
        for (uint32_t c = 0; c < m_buffer.width; ++c)
            m_buffer.lines(r)[c] = uint16_t(qMin(65535, m_buffer.lines(r)[c] * 2));
    m_view->setAnalysisImage(reinterpret_cast<const uchar *>(m_gray.constData()), int(m_buffer.width),
                             int(m_buffer.height), &m_buffer);
    const QList<quint64> after = amounts(model);
    // A raster of the same size keeps every band and measures it again, so the count is the same
    // and the first amount grows.
    QCOMPARE(after.size(), before.size());
    QVERIFY(after.first() > before.first());

    // Another size (a crop): the areas and the standard band choice are gone, and so is the undo.
    QVERIFY(m_view->canUndo());
    QByteArray smaller(100 * 100, char(20));
    ImageBuffer cropped;
    cropped.allocate(100, 100, 8);
    // A 100 × 100 raster differs in size from the gel. It is expected to drop the areas, reset
    // both choices to −1, clear the undo history and empty the results.
    m_view->setAnalysisImage(reinterpret_cast<const uchar *>(smaller.constData()), 100, 100, &cropped);
    QVERIFY(!model->firstArea());
    QCOMPARE(m_view->contentLaneIndex(), -1);
    QCOMPARE(m_view->contentBandIndex(), -1);
    QVERIFY(!m_view->canUndo());
    QVERIFY(m_view->analysisResults().isEmpty());
}

QTEST_MAIN(TestAnalysisImageView)
#include "tst_analysis_image_view.moc"
