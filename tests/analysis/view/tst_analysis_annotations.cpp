// Annotations in the analysis view: creating with the tools, dragging, deleting, the text
// editor protocol, the arrow's hit areas, and undo of annotation edits.
#include "WzAnnotationArrow.h"
#include "WzAnnotationRect.h"
#include "WzAnnotationText.h"
#include "WzImageView.h"

#include <QJsonObject>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Test fixture in which every test gets a new 400 × 300 window with a uniform gray picture, so no
// annotation or undo history carries over from an earlier test.
class TestAnalysisAnnotations : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before the application object is created, which is when the Quick
    // backend variable has to be in the environment.
    static void initMain() { qputenv("QT_QUICK_BACKEND", "software"); }

private slots:
    void init();
    void cleanup();
    void rectangleClickLeavesFourByFourAndShiftKeepsTheTool();
    void dragTurnsARectangleOverAroundItsAnchor();
    void deleteToolRemovesOnlyTheAnnotationHit();
    void textSizeFollowsZoomAndSurvivesDrags();
    void textEditorOpensMovesAndCloses();
    void arrowHitAreas();
    void undoRestoresAnnotations();

private:
    // QTest mouse calls take window coordinates, so item points are mapped to the scene first and
    // rounded to whole pixels.
    QPoint scene(QPoint p) const { return m_view->mapToScene(p).toPoint(); }
    // Press, a move to the midpoint, a move to the end, then release, so the view sees at least
    // one intermediate move; the modifiers go only with the press and the release.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier);

    std::unique_ptr<QQuickWindow> m_window;
    WzImageView *m_view = nullptr;
    // The view is handed a raw pointer into these bytes, so they live in the fixture rather than
    // on the stack of init.
    QByteArray m_gray;
};

void TestAnalysisAnnotations::init()
{
    m_window.reset(new QQuickWindow);
    m_window->resize(400, 300);
    // The view is a child of the window's content item and is destroyed with the window; m_view
    // does not own it.
    m_view = new WzImageView(m_window->contentItem());
    m_view->setSize(QSizeF(400, 300));
    // One byte per pixel, all 200, 400 × 300 bytes in total.
    m_gray = QByteArray(400 * 300, char(200));
    // No sample buffer is passed; the annotation tests only need something to draw on.
    m_view->setAnalysisImage(reinterpret_cast<const uchar *>(m_gray.constData()), 400, 300, nullptr);
    m_window->show();
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Destroying the window also destroys the view, so m_view is stale until the next init sets it
// again.
void TestAnalysisAnnotations::cleanup() { m_window.reset(); }

void TestAnalysisAnnotations::drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods)
{
    QTest::mousePress(m_window.get(), Qt::LeftButton, mods, scene(from));
    QTest::mouseMove(m_window.get(), scene((from + to) / 2));
    QTest::mouseMove(m_window.get(), scene(to));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, mods, scene(to));
}

void TestAnalysisAnnotations::rectangleClickLeavesFourByFourAndShiftKeepsTheTool()
{
    m_view->setAction(WzEnum::AddRectangle);
    // A click with no movement. Shift is held so the tool should stay on after the annotation is
    // placed.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::ShiftModifier, scene(QPoint(100, 100)));
    QCOMPARE(m_view->annotations().size(), 1);
    auto *rect = qobject_cast<WzAnnotationRect *>(m_view->annotations().first());
    QVERIFY(rect);
    // The 4 × 4 rectangle is expected to start one pixel up and left of the click, at 99,99.
    QCOMPARE(rect->displayRect(), QRect(99, 99, 4, 4));
    QVERIFY(rect->isFocused());
    QCOMPARE(m_view->activePaintedItemType(), WzEnum::ItemTypeRectangle);
    QCOMPARE(m_view->action(), WzEnum::AddRectangle);
    // The handles are drawn in the annotation colour around it.
    const QImage picture = m_view->renderToImage();
    // Pixel 97,97 lies two pixels outside the rectangle's corner, where a handle is expected.
    QCOMPARE(picture.pixel(97, 97), QColor(Qt::blue).rgb());
    // Without Shift the tool goes back to none after one annotation.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, scene(QPoint(200, 200)));
    QCOMPARE(m_view->action(), WzEnum::AnalysisActionNone);
    QVERIFY(!rect->isFocused());
}

void TestAnalysisAnnotations::dragTurnsARectangleOverAroundItsAnchor()
{
    m_view->setAction(WzEnum::AddRectangle);
    // Dragged from 100,100 to 160,140 with its top left at 99,99: width 160 − 99 = 61 and height
    // 140 − 99 = 41.
    drag(QPoint(100, 100), QPoint(160, 140));
    auto *rect = qobject_cast<WzAnnotationRect *>(m_view->annotations().first());
    QCOMPARE(rect->displayRect(), QRect(99, 99, 61, 41));
    // The right edge dragged left past the left edge: the left edge stays the anchor.
    drag(QPoint(160, 120), QPoint(70, 120));
    QCOMPARE(rect->displayRect().left(), 70);
    QCOMPARE(rect->displayRect().width(), 29);
    QCOMPARE(rect->displayRect().top(), 99);
}

void TestAnalysisAnnotations::deleteToolRemovesOnlyTheAnnotationHit()
{
    // Three 40 × 40 ellipses at x 50, 150 and 250, with 60-pixel gaps between them. The tool is
    // set again each time because it resets after one annotation.
    for (int x : {50, 150, 250}) {
        m_view->setAction(WzEnum::AddEllipse);
        drag(QPoint(x, 100), QPoint(x + 40, 140));
    }
    const QList<WzPaintedItem *> items = m_view->annotations();
    QCOMPARE(items.size(), 3);
    m_view->setAction(WzEnum::DeleteAnnotation);
    // 165,120 lies inside the middle ellipse (150 to 190 by 100 to 140) only.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, scene(QPoint(165, 120)));
    // The pointers are compared, so the survivors must be the same objects, still in their
    // original order.
    QCOMPARE(m_view->annotations(), QList<WzPaintedItem *>({items.at(0), items.at(2)}));
}

void TestAnalysisAnnotations::textSizeFollowsZoomAndSurvivesDrags()
{
    m_view->updateAnnotationFont("Arial", 12, "#ff0000");
    // At zoom 200 the 12-point font is expected to be drawn at 12 × 200 / 100 = 24 points.
    m_view->setZoom(200);
    m_view->setAction(WzEnum::AddText);
    drag(QPoint(20, 20), QPoint(220, 120));
    auto *text = qobject_cast<WzAnnotationText *>(m_view->annotations().first());
    QVERIFY(text);
    QCOMPARE(text->zoomedFont().pointSizeF(), 24.0);
    // The view reports the size set for 100 %, not the zoomed 24.
    QCOMPARE(m_view->getAnnotationFont().value("fontPointSize").toDouble(), 12.0);
    QCOMPARE(m_view->getAnnotationFont().value("fontColor").toString(), QString("#ff0000"));
    // Moved at a low zoom (sizes round there), the size at 100 % stays the one set.
    m_view->setZoom(33);
    for (int i = 0; i < 3; ++i)
        drag(QPoint(30 + i, 25), QPoint(31 + i, 26));
    m_view->setZoom(100);
    // Both the stored 100 % size and the recomputed zoomed size must come back as exactly 12.
    QCOMPARE(text->fontSizeAt100(), 12.0);
    QCOMPARE(text->zoomedFont().pointSizeF(), 12.0);
}

void TestAnalysisAnnotations::textEditorOpensMovesAndCloses()
{
    m_view->setAction(WzEnum::AddText);
    drag(QPoint(50, 50), QPoint(150, 100));
    auto *text = qobject_cast<WzAnnotationText *>(m_view->annotations().first());
    // The spies are created after the text exists, so they record only what the double click and
    // the later steps emit.
    QSignalSpy show(m_view, &WzImageView::showTextEditor);
    QSignalSpy move(m_view, &WzImageView::moveTextEditor);
    // 100,70 is inside the text, which spans 50 to 150 by 50 to 100.
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, scene(QPoint(100, 70)));
    QCOMPARE(show.count(), 1);
    // The signal's single argument is a JSON object with isShow, x and id. The id arrives as the
    // decimal string of the annotation's number.
    const QJsonObject params = show.first().at(0).toJsonObject();
    QCOMPARE(params.value("isShow").toBool(), true);
    QCOMPARE(params.value("x").toInt(), text->displayRect().x());
    QCOMPARE(params.value("id").toString(), QString::number(text->id()));
    QVERIFY(text->isEditing());
    // A drag while editing moves the editor.
    drag(QPoint(100, 70), QPoint(110, 80));
    QVERIFY(!move.isEmpty());
    // The last move carries the text's new x, so the editor follows the dragged annotation.
    QCOMPARE(move.last().at(0).toJsonObject().value("x").toInt(), text->displayRect().x());
    // Deleting the text being edited closes the editor without taking over its text.
    const QString before = text->text();
    m_view->deleteActivePaintedItem();
    QVERIFY(m_view->annotations().isEmpty());
    QCOMPARE(show.last().at(0).toJsonObject().value("isShow").toBool(), false);
    QVERIFY(!before.isEmpty());
}

void TestAnalysisAnnotations::arrowHitAreas()
{
    m_view->setAction(WzEnum::AddArrow);
    // Pressed at the bottom and released at the top, giving a vertical shaft at x 100 from y 50 to
    // 200.
    drag(QPoint(100, 200), QPoint(100, 50));
    auto *arrow = qobject_cast<WzAnnotationArrow *>(m_view->annotations().first());
    QVERIFY(arrow);
    // The head follows the pointer, the tail stays at the press point.
    QCOMPARE(arrow->start(), QPointF(100, 50));
    QCOMPARE(arrow->end(), QPointF(100, 200));
    QVERIFY(!arrow->isCreating());
    // Points 4 pixels either side of the shaft return 12, and a point 6 pixels away returns 0, so
    // the band around the shaft is between 4 and 6 pixels wide on each side.
    QCOMPARE(arrow->hitTest(QPoint(104, 120)), 12);
    QCOMPARE(arrow->hitTest(QPoint(96, 120)), 12);
    QCOMPARE(arrow->hitTest(QPoint(106, 120)), 0);
    // The handle squares are centred on the drawn circles.
    QCOMPARE(arrow->hitTest(QPoint(95, 45)), 13);
    QCOMPARE(arrow->hitTest(QPoint(105, 205)), 14);
    // 6 pixels off the shaft, and away from both ends, nothing is hit.
    QCOMPARE(arrow->hitTest(QPoint(94, 125)), 0);
}

void TestAnalysisAnnotations::undoRestoresAnnotations()
{
    m_view->setAction(WzEnum::AddRectangle);
    drag(QPoint(100, 100), QPoint(160, 140));
    auto *rect = m_view->annotations().first();
    // Dragging from inside the rectangle by 20,10 moves its corner from 99,99 to 119,109 and keeps
    // its size.
    drag(QPoint(130, 120), QPoint(150, 130)); // move it
    const QRect moved = rect->displayRect();
    QCOMPARE(moved, QRect(119, 109, 61, 41));
    // The first undo reverts the move and the second removes the creation. The two redos then
    // replay both in order.
    m_view->undo();
    QCOMPARE(m_view->annotations().size(), 1);
    QCOMPARE(m_view->annotations().first()->displayRect(), QRect(99, 99, 61, 41));
    m_view->undo();
    QVERIFY(m_view->annotations().isEmpty());
    m_view->redo();
    m_view->redo();
    QCOMPARE(m_view->annotations().size(), 1);
    QCOMPARE(m_view->annotations().first()->displayRect(), moved);
}

QTEST_MAIN(TestAnalysisAnnotations)
#include "tst_analysis_annotations.moc"
