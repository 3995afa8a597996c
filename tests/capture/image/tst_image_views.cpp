// The painted views: zoom rules, colour table, colour bar, live frames, selection, registration.
#include "LiveImageView.h"
#include "WzImageView.h"

#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <vector>

// Checks the two painted views directly, without the image service.
class TestImageViews : public QObject {
    Q_OBJECT
private slots:
    void imageViewZoomAndFit();
    void colourTableInversion();
    void colourBarOnlyOverEightBitSource();
    void paintedPictureFollowsItsInputs();
    void liveZoomRangeAndFit();
    void liveFrameCopiedAndPictureReused();
    void liveSelectionIsOrderFreeAndClipped();
    void livePlacementWhenItemIsSmaller();
    void registrationIsGuarded();
    void sharedPictureIsNeverWritten();
};

// A 2000 × 1000 picture fitted into 1000 × 500 needs scale 0.5 but gets zoom 49, so its width is
// 2000 × 49 / 100 = 980.
void TestImageViews::imageViewZoomAndFit()
{
    WzImageView view;
    std::vector<uint> argb(2000 * 1000, 0xff112233);
    view.setImageArgb(argb.data(), 2000, 1000);
    QCOMPARE(view.width(), 2000.0);
    view.fit(1000, 500);
    QCOMPARE(view.zoom(), 49);
    QCOMPARE(view.width(), 980.0);
    QSignalSpy changing(&view, &WzImageView::zoomChanging);
    // Zoom is clamped to 10…500; the clamp to 500 still emits zoomChanging once.
    view.setZoom(600);
    QCOMPARE(view.zoom(), 500);
    QCOMPARE(changing.count(), 1);
    view.setZoom(3);
    QCOMPARE(view.zoom(), 10);
}

// Components are kept to their low 8 bits: 300 reads back as 44 and −1 as 255; inverting reverses
// the entry order, so entry 0 takes entry 2's red of 20.
void TestImageViews::colourTableInversion()
{
    WzImageView view;
    QVariantList table;
    for (int i = 0; i < 3; ++i)
        table.append(QVariantMap{{"R", i * 10}, {"G", 300}, {"B", -1}});
    view.setColorTable(table);
    QVariantList read = view.colorTable().toList();
    QCOMPARE(read.size(), 3);
    QCOMPARE(read[0].toMap()["R"].toInt(), 0);
    QCOMPARE(read[0].toMap()["G"].toInt(), 300 & 0xff);
    QCOMPARE(read[0].toMap()["B"].toInt(), 0xff);
    view.setColorTableInvert(true);
    read = view.colorTable().toList();
    QCOMPARE(read[0].toMap()["R"].toInt(), 20);
    QCOMPARE(read[2].toMap()["R"].toInt(), 0);
}

// A colour bar in the table's colour is drawn at the lower right over an 8-bit picture, but not
// over an ARGB one.
void TestImageViews::colourBarOnlyOverEightBitSource()
{
    WzImageView view;
    QVariantList red;
    for (int i = 0; i < 256; ++i)
        red.append(QVariantMap{{"R", 255}, {"G", 0}, {"B", 0}});
    view.setColorTable(red);
    view.setShowColorBar(true);
    const int w = 400, h = 400;
    std::vector<uchar> gray(size_t(w) * h, 50);
    view.setImage8(gray.data(), w, h); // item height 400: bar a = 200, b = 15
    QImage shown = view.renderDisplayPicture();
    QCOMPARE(shown.pixel(w - 5, h - 100), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(10, 10), qRgb(50, 50, 50));

    std::vector<uint> argb(size_t(w) * h, 0xff323232);
    view.setImageArgb(argb.data(), w, h);
    shown = view.renderDisplayPicture();
    // Over the ARGB picture the same point shows the source's 0x32, which is 50.
    QCOMPARE(shown.pixel(w - 5, h - 100), qRgb(50, 50, 50));
}

void TestImageViews::paintedPictureFollowsItsInputs()
{
    // The barred picture is kept between repaints: each input change must still show.
    auto table = [](int r, int g, int b) {
        QVariantList t;
        for (int i = 0; i < 256; ++i)
            t.append(QVariantMap{{"R", r}, {"G", g}, {"B", b}});
        return t;
    };
    const int w = 400, h = 400;
    // Paints the view into a black 400 × 400 picture, as a repaint would.
    auto painted = [&](WzImageView &v) {
        QImage out(w, h, QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        v.paint(&p);
        return out;
    };
    WzImageView view;
    view.setColorTable(table(255, 0, 0));
    view.setShowColorBar(true);
    std::vector<uchar> gray(size_t(w) * h, 50);
    view.setImage8(gray.data(), w, h);
    QCOMPARE(painted(view).pixel(w - 5, h - 100), qRgb(255, 0, 0));
    // Painting and renderDisplayPicture must yield the same picture.
    QCOMPARE(painted(view), view.renderDisplayPicture());

    view.setColorTable(table(0, 255, 0));
    // A new colour table alone must change the bar that is kept between repaints.
    QCOMPARE(painted(view).pixel(w - 5, h - 100), qRgb(0, 255, 0));

    std::fill(gray.begin(), gray.end(), uchar(80));
    // New 8-bit data must replace the kept picture too.
    view.setImage8(gray.data(), w, h);
    QCOMPARE(painted(view).pixel(10, 10), qRgb(80, 80, 80));

    view.setShowColorBar(false);
    QCOMPARE(painted(view).pixel(w - 5, h - 100), qRgb(80, 80, 80));
    view.setShowColorBar(true);
    QCOMPARE(painted(view).pixel(w - 5, h - 100), qRgb(0, 255, 0));

    // A zoom changes the bar's size with the item's height.
    view.setZoom(50); // height 200: the bar spans the lower 100 rows
    QCOMPARE(painted(view).pixel(w / 2 - 3, 150), qRgb(0, 255, 0));
    QCOMPARE(painted(view).pixel(w / 2 - 3, 120), qRgb(80, 80, 80)); // above the bar at this height
}

// The live view's zoom range is 10…10000, wider than the image view's.
void TestImageViews::liveZoomRangeAndFit()
{
    LiveImageView live;
    live.setZoom(600);
    QCOMPARE(live.zoom(), 600);
    live.setZoom(20000);
    QCOMPARE(live.zoom(), 10000);
    live.setZoom(0);
    QCOMPARE(live.zoom(), 10);
    live.fit(400, 400); // 800 × 600 picture: min(0.5, 0.667) → 49
    QCOMPARE(live.zoom(), 49);
    // 800 × 49 / 100 = 392.
    QCOMPARE(live.showWidth(), 800 * 49 / 100);
}

// Frames are copied into an 8-bit picture whose buffer is reused while the size stays the same.
void TestImageViews::liveFrameCopiedAndPictureReused()
{
    LiveImageView live;
    QSignalSpy widthSpy(&live, &LiveImageView::imageWidthChanged);
    std::vector<uchar> frame(40 * 30);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uchar(i % 251);
    live.updateImage(frame.data(), QSize(40, 30));
    QVERIFY(live.hasImage());
    QCOMPARE(live.imageWidth(), 40);
    QCOMPARE(widthSpy.count(), 1);
    // Pixel (5, 2) is frame byte 2 × 40 + 5.
    QCOMPARE(int(live.picture().pixelIndex(5, 2)), int(frame[2 * 40 + 5]));
    const uchar *bits = live.picture().constBits();
    frame[0] = 99;
    live.updateImage(frame.data(), QSize(40, 30));
    // A frame of the same size keeps the same buffer and emits no width change.
    QCOMPARE(live.picture().constBits(), bits); // same size: no new picture
    QCOMPARE(widthSpy.count(), 1);
    // The second update copied frame[0] = 99, so the frame is read anew on each update.
    QCOMPARE(int(live.picture().pixelIndex(0, 0)), 99);
    live.clearImage();
    QVERIFY(!live.hasImage());
    // Without a frame the width falls back to the 800-wide default picture.
    QCOMPARE(live.imageWidth(), 800);
}

void TestImageViews::liveSelectionIsOrderFreeAndClipped()
{
    LiveImageView live;
    live.setSize(QSizeF(800, 600)); // equal to the picture: scale 100, no offset
    // The first two arguments give x and the last two give y, each pair in either order: (5, 10,
    // 8, 20) is x 5…10 and y 8…20.
    QCOMPARE(live.selectRect(10, 5, 20, 8), live.selectRect(5, 10, 8, 20));
    QCOMPARE(live.selectRect(5, 10, 8, 20), QRect(QPoint(5, 8), QPoint(10, 20)));
    const QRect clipped = live.selectRect(-50, 5000, 590, 700);
    // Out-of-range values are clipped to the 800 × 600 picture: x −50…5000 becomes 0…799 and y
    // 590…700 becomes 590…599.
    QCOMPARE(clipped, QRect(QPoint(0, 590), QPoint(799, 599)));
    QCOMPARE(live.selectedRect(), clipped);
}

void TestImageViews::livePlacementWhenItemIsSmaller()
{
    LiveImageView live; // 800 × 600 picture
    live.setSize(QSizeF(400, 500)); // dx = -400 < dy = -100: width limits, scale 50
    live.selectRect(0, 0, 0, 0);
    QCOMPARE(live.zoom(), 50);
    // At scale 50 the 400 × 300 picture is centred in the 500-high item, (500 − 300) / 2 = 100
    // from the top.
    QCOMPARE(live.targetRect(), QRect(0, 100, 400, 300));
    // A tiny item never drives the zoom to 0.
    live.setSize(QSizeF(1, 1));
    live.selectRect(0, 1, 0, 1);
    QVERIFY(live.zoom() >= 1);
}

// The newest view is current; deleting an older view leaves it current, and a view made with false
// never registers.
void TestImageViews::registrationIsGuarded()
{
    auto *older = new WzImageView;
    QCOMPARE(WzImageView::current(), older);
    auto *newer = new WzImageView;
    QCOMPARE(WzImageView::current(), newer);
    delete older; // must not clear the newer view's registration
    QCOMPARE(WzImageView::current(), newer);
    WzImageView privateView(nullptr, false); // an exporter's view stays out
    QCOMPARE(WzImageView::current(), newer);
    delete newer;
    QVERIFY(WzImageView::current() == nullptr);

    auto *live = new LiveImageView;
    QCOMPARE(LiveImageView::current(), live);
    delete live;
    QVERIFY(LiveImageView::current() == nullptr);
}

// Pictures wrapping external words must be read only: later 8-bit and ARGB images take new storage
// and leave every word unchanged.
void TestImageViews::sharedPictureIsNeverWritten()
{
    // Words owned by someone else (as the image service's composed picture is), seen by the view
    // alone once the wrapping picture is gone.
    std::vector<uint> words(4 * 3, 0xff010203);
    WzImageView view;
    // The picture wraps the words without copying; 16 bytes per line is 4 pixels of 4 bytes.
    view.setPicture(QImage(reinterpret_cast<uchar *>(words.data()), 4, 3, 16, QImage::Format_RGB32));
    QCOMPARE(view.sourcePicture().pixel(3, 2), 0xff010203u);
    const std::vector<uchar> gray(4 * 3, 200);
    view.setImage8(gray.data(), 4, 3);
    QCOMPARE(view.sourcePicture().pixel(0, 0), qRgb(200, 200, 200));
    QVERIFY(std::all_of(words.begin(), words.end(), [](uint w) { return w == 0xff010203u; }));
    view.setPicture(QImage(reinterpret_cast<uchar *>(words.data()), 4, 3, 16, QImage::Format_RGB32));
    const std::vector<uint> argb(4 * 3, 0xff0a0b0c);
    view.setImageArgb(argb.data(), 4, 3);
    QCOMPARE(view.sourcePicture().pixel(0, 0), 0xff0a0b0cu);
    QVERIFY(std::all_of(words.begin(), words.end(), [](uint w) { return w == 0xff010203u; }));
}

QTEST_MAIN(TestImageViews)
#include "tst_image_views.moc"
