// Pointer and key handling of the analysis model, driven with plain event records (no window):
// hit regions, presses decided by the press point, clamped drags, the add-band and area tools,
// keys, nudging and snapshots.
#include "ImageBuffer.h"
#include "SyntheticGel.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisSnapshot.h"
#include "WzBand.h"
#include "WzHitTest.h"
#include "WzLane.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// button and buttons are the same, so press, move and release records built here all report that
// button as held.
WzAnalysisEvent at(int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    WzAnalysisEvent e;
    e.pos = QPoint(x, y);
    e.button = button;
    e.buttons = button;
    return e;
}

WzAnalysisEvent key(int k, bool autoRepeat = false, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    WzAnalysisEvent e;
    e.key = k;
    e.autoRepeat = autoRepeat;
    e.modifiers = mods;
    return e;
}

// Hovers first, as a real pointer would, then presses and releases at the same point with no move
// between.
void click(WzAnalysisAreaList &list, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    list.hoverMoveEvent(at(x, y));
    list.mousePressEvent(at(x, y, button));
    list.mouseReleaseEvent(at(x, y, button));
}

// Goes through the midpoint, rounded toward zero, before the end point, so each drag has two
// moves.
void drag(WzAnalysisAreaList &list, QPoint from, QPoint to)
{
    list.mousePressEvent(at(from.x(), from.y()));
    list.mouseMoveEvent(at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
    list.mouseMoveEvent(at(to.x(), to.y()));
    list.mouseReleaseEvent(at(to.x(), to.y()));
}

} // namespace

class TestAnalysisInteraction : public QObject {
    Q_OBJECT
private slots:
    void hitRegions_data();
    void hitRegions();
    void addBandClickMakesOneBandAndLeavesTheOthers();
    void addBandInsideABandSelectsIt();
    void dragBetweenCloseNeighboursNeverInverts();
    void bandDragTurnsOverAndKeepsClear();
    void heldDeleteRemovesOnlyTheBand();
    void deleteToolPressAfterHoverStartsNoDrag();
    void manualLaneSpansTheAreaRows();
    void areaEdgesKeepClearOfLanesAndAMinimumHeight();
    void magicStickInsideAnAreaDrawsANewOne();
    void releaseWithoutCreatedAreaIsHarmless();
    void rightClickInLaneEmitsMenuAtPressPoint();
    void oneResultsRebuildPerMove();
    void nudgeMovesEdgeByImagePixels();
    void snapshotRestoresExactRectanglesAndAmounts();
};

void TestAnalysisInteraction::hitRegions_data()
{
    // Codes as the rows expect them: 0 outside; 1 to 4 the top-left, top-right, bottom-left and
    // bottom-right corners; 5 to 8 the top, left, right and bottom edges; 9 the centre square; 12
    // inside.
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("region");
    // Rectangle (10, 20) 40 × 30: L 10, T 20, R 50, B 50; centre square 27…33 × 32…38.
    QTest::newRow("top-left corner") << QPoint(12, 22) << 1;
    QTest::newRow("corner is open at d") << QPoint(13, 20) << 5;
    QTest::newRow("top-right uses right + 1") << QPoint(50, 20) << 2;
    QTest::newRow("bottom-left") << QPoint(9, 51) << 3;
    QTest::newRow("bottom-right") << QPoint(52, 52) << 4;
    // Edges reach 3 pixels out: the top line is y 20, so y 17 is on the edge and y 16 is outside.
    // The right and bottom are measured from 50, one past QRect's right() and bottom().
    QTest::newRow("top edge includes d") << QPoint(30, 17) << 5;
    QTest::newRow("above top edge") << QPoint(30, 16) << 0;
    QTest::newRow("bottom edge") << QPoint(30, 53) << 8;
    QTest::newRow("left edge") << QPoint(7, 35) << 6;
    QTest::newRow("right edge") << QPoint(53, 35) << 7;
    QTest::newRow("right of right edge") << QPoint(54, 35) << 0;
    // Edges also reach 3 pixels in: y 23 is still the top edge.
    QTest::newRow("edge wins over inside") << QPoint(30, 23) << 5;
    // The centre square is the centre (30, 35) ± 3, with the centre taken from L…R and T…B.
    QTest::newRow("centre square corner") << QPoint(27, 32) << 9;
    QTest::newRow("centre square far corner") << QPoint(33, 38) << 9;
    QTest::newRow("inside beside centre") << QPoint(26, 32) << 12;
}

void TestAnalysisInteraction::hitRegions()
{
    QFETCH(QPoint, point);
    QFETCH(int, region);
    const QRect rect(10, 20, 40, 30);
    QCOMPARE(WzHitTest::hitTest(point, rect), region);
    // A press on a body takes the centre as inside.
    QCOMPARE(WzHitTest::bodyHitTest(point, rect), region == 9 ? 12 : region);
}

void TestAnalysisInteraction::addBandClickMakesOneBandAndLeavesTheOthers()
{
    // One lane of columns 50…149 in a 200-column image, with bands at rows 60 and 140.
    SyntheticGel::Gel gel = SyntheticGel::evenLanes(1, 100, 0, 50, {{60, 3.0, 5000}, {140, 3.0, 5000}});
    gel.height = 300;
    ImageBuffer buffer;
    SyntheticGel::render(gel, buffer);
    WzAnalysisAreaList list;
    list.setImageBuffer(&buffer);
    // At zoom 50, display coordinates are half the image ones, so display column 25 is image
    // column 50.
    list.setZoom(50);
    WzAnalysisArea *area = list.addArea(QRect(QPoint(10, 5), QPoint(120, 145)));
    WzLane *lane = area->addLane(QRect(QPoint(25, 5), QPoint(75, 145)));
    // Two small bands (3 rows) that an add-band release once stretched.
    WzBand *upper = lane->addBand(QRect(QPoint(25, 28), QPoint(75, 30)));
    WzBand *lower = lane->addBand(QRect(QPoint(25, 68), QPoint(75, 70)));
    const QRect upperRect = upper->displayRect();
    const QRect lowerRect = lower->displayRect();

    list.setAction(WzEnum::ManualAddBand);
    // Row 100 lies below both existing bands, in an empty stretch of the lane.
    click(list, 50, 100);
    QCOMPARE(lane->bands().size(), 3);
    QCOMPARE(upper->displayRect(), upperRect);
    QCOMPARE(lower->displayRect(), lowerRect);
    WzBand *made = lane->bands().at(2);
    // Rows y … y + 4 across the lane's own columns, measured over the matching image rows.
    QCOMPARE(made->displayRect(), QRect(QPoint(25, 100), QPoint(75, 104)));
    // The image rectangle doubles the display one: rows 100…104 become 200…208 and columns 25…75
    // become 50…150.
    QCOMPARE(made->imageRect(), QRect(QPoint(50, 200), QPoint(150, 208)));
    // Row 200 is 60 rows from the band at 140; the rendered background of 2000 alone makes the
    // amount positive.
    QVERIFY(made->grayAmount() > 0);
    QCOMPARE(list.action(), WzEnum::ManualAddBand);
}

void TestAnalysisInteraction::addBandInsideABandSelectsIt()
{
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(QPoint(0, 0), QPoint(100, 200)));
    WzLane *lane = area->addLane(QRect(QPoint(20, 0), QPoint(60, 200)));
    WzBand *band = lane->addBand(QRect(QPoint(20, 80), QPoint(60, 100)));
    // Deactivated first, so activation can only come from the click.
    band->setActive(false);
    list.setAction(WzEnum::ManualAddBand);
    // The band's centre square (its middle) is part of the band.
    const QPoint middle(20 + 41 / 2, 80 + 21 / 2);
    click(list, middle.x(), middle.y());
    QCOMPARE(lane->bands().size(), 1);
    QVERIFY(band->isActive());
}

void TestAnalysisInteraction::dragBetweenCloseNeighboursNeverInverts()
{
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(QPoint(0, 0), QPoint(200, 200)));
    WzLane *left = area->addLane(QRect(QPoint(20, 0), QPoint(50, 200)));
    // The middle lane is 2 columns wide with 2 free columns on each side.
    WzLane *mid = area->addLane(QRect(QPoint(53, 0), QPoint(54, 200)));
    WzLane *right = area->addLane(QRect(QPoint(57, 0), QPoint(90, 200)));
    const QRect midRect = mid->displayRect();
    // Neighbours 6 px apart (columns 51…56 free): every drag of the middle lane's edges clamps to an empty span.
    for (int x : {40, 53, 54, 70, 0, 200}) {
        drag(list, QPoint(53, 100), QPoint(x, 100));
        // The message names the target column that failed.
        QVERIFY2(mid->displayRect().left() <= mid->displayRect().right(), qPrintable(QString::number(x)));
        QCOMPARE(mid->displayRect(), midRect);
    }
    // The neighbours' facing edges stay where they were.
    QCOMPARE(left->displayRect().right(), 50);
    QCOMPARE(right->displayRect().left(), 57);

    WzBand *a = left->addBand(QRect(QPoint(20, 40), QPoint(50, 60)));
    // Band b, rows 63…64, sits 2 free rows below a and 2 above c, mirroring the lanes above.
    WzBand *b = left->addBand(QRect(QPoint(20, 63), QPoint(50, 64)));
    WzBand *c = left->addBand(QRect(QPoint(20, 67), QPoint(50, 90)));
    const QRect bRect = b->displayRect();
    for (int y : {0, 62, 64, 200}) {
        drag(list, QPoint(35, 63), QPoint(35, y));
        QCOMPARE(b->displayRect(), bRect);
    }
    QCOMPARE(a->displayRect().bottom(), 60);
    QCOMPARE(c->displayRect().top(), 67);
}

void TestAnalysisInteraction::bandDragTurnsOverAndKeepsClear()
{
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(QPoint(0, 0), QPoint(200, 200)));
    WzLane *lane = area->addLane(QRect(QPoint(20, 10), QPoint(80, 190)));
    WzBand *upper = lane->addBand(QRect(QPoint(20, 30), QPoint(80, 50)));
    WzBand *band = lane->addBand(QRect(QPoint(20, 100), QPoint(80, 120)));
    // The bottom edge dragged above the top: the old top becomes the bottom.
    drag(list, QPoint(50, 121), QPoint(50, 70));
    QCOMPARE(band->displayRect(), QRect(QPoint(20, 70), QPoint(80, 100)));
    // Not closer than 4 rows to the band above, nor to the lane's bottom.
    drag(list, QPoint(50, 70), QPoint(50, 0));
    // Dragged to row 0, the top stops at 50 + 4 = 54.
    QCOMPARE(band->displayRect().top(), upper->displayRect().bottom() + 4);
    // Row 101 is one past the new bottom of 100; the lane's bottom of 190 stops the edge at 186.
    drag(list, QPoint(50, 101), QPoint(50, 400));
    QCOMPARE(band->displayRect().bottom(), 190 - 4);
}

void TestAnalysisInteraction::heldDeleteRemovesOnlyTheBand()
{
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(QPoint(0, 0), QPoint(200, 200)));
    // QPointer turns null when its object is deleted, which is how deletion is checked.
    QPointer<WzLane> lane = area->addLane(QRect(QPoint(20, 0), QPoint(80, 200)));
    lane->addBand(QRect(QPoint(20, 30), QPoint(80, 50)));
    QPointer<WzBand> band = lane->addBand(QRect(QPoint(20, 100), QPoint(80, 120)));
    // The click at row 110 falls inside the band, selecting it and its lane.
    click(list, 50, 110);
    QVERIFY(band->isActive());
    QVERIFY(lane->isActive());
    // The first release deletes the band; the held key's repeats do nothing more.
    QVERIFY(list.keyReleaseEvent(key(Qt::Key_Delete)).accepted);
    QVERIFY(!band);
    for (int i = 0; i < 5; ++i)
        QVERIFY(!list.keyReleaseEvent(key(Qt::Key_Delete, true)).accepted);
    QVERIFY(lane);
    QCOMPARE(lane->bands().size(), 1);
    // A new press of Delete takes the lane (it is still selected).
    QVERIFY(list.keyReleaseEvent(key(Qt::Key_Delete)).accepted);
    QVERIFY(!lane);
}

void TestAnalysisInteraction::deleteToolPressAfterHoverStartsNoDrag()
{
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(QPoint(0, 0), QPoint(200, 200)));
    WzLane *lane = area->addLane(QRect(QPoint(20, 0), QPoint(80, 200)));
    const QRect laneRect = lane->displayRect();
    const QRect areaRect = area->displayRect();
    for (auto tool : {WzEnum::RemoveBand, WzEnum::RemoveLane}) {
        list.setAction(WzEnum::AnalysisActionNone);
        // The hover happens with no tool set, so any hovered edge must not decide a later press
        // under a delete tool.
        list.hoverMoveEvent(at(20, 100)); // over the lane's left edge
        list.setAction(tool);
        // The press lands away from any lane (but on the area): it must not drag the lane edge.
        list.mousePressEvent(at(150, 100));
        QVERIFY(!list.isDragging());
        // This move would shift the lane's or the area's left edge if the press had started a
        // drag.
        list.mouseMoveEvent(at(5, 100));
        list.mouseReleaseEvent(at(5, 100));
        QCOMPARE(lane->displayRect(), laneRect);
        QCOMPARE(area->displayRect(), areaRect);
    }
    // Under the band tool, pressing the lane's edge itself deletes nothing and drags nothing.
    list.setAction(WzEnum::RemoveBand);
    drag(list, QPoint(20, 100), QPoint(5, 100));
    QCOMPARE(lane->displayRect(), laneRect);
}

void TestAnalysisInteraction::manualLaneSpansTheAreaRows()
{
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(QPoint(10, 20), QPoint(210, 220)));
    list.setAction(WzEnum::ManualAddLane);
    // Columns 60…90 are dragged at row 100, inside the area.
    drag(list, QPoint(60, 100), QPoint(90, 100));
    QCOMPARE(area->lanes().size(), 1);
    // The lane keeps the dragged columns and takes the area's rows 20…220, whatever the drag's
    // rows were.
    QCOMPARE(area->lanes().first()->displayRect(), QRect(QPoint(60, 20), QPoint(90, 220)));
    // A press on the lane does not add another one inside it.
    click(list, 75, 100);
    QCOMPARE(area->lanes().size(), 1);
}

void TestAnalysisInteraction::areaEdgesKeepClearOfLanesAndAMinimumHeight()
{
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(QPoint(10, 10), QPoint(209, 209)));
    WzLane *lane = area->addLane(QRect(QPoint(60, 10), QPoint(100, 209)));
    // The left side moves by the pointer's travel but stops 4 pixels before the lane.
    drag(list, QPoint(10, 100), QPoint(30, 100));
    QCOMPARE(area->displayRect().left(), 30);
    drag(list, QPoint(30, 100), QPoint(150, 100));
    // Dragged toward 150, the left edge stops at 60 − 4 = 56.
    QCOMPARE(area->displayRect().left(), 56);
    // The top follows the pointer and the lane takes the area's rows.
    drag(list, QPoint(120, 10), QPoint(120, 40));
    QCOMPARE(area->displayRect().top(), 40);
    QCOMPARE(lane->displayRect().top(), 40);
    // Dragged to under 5 rows, the area grows back away from the pointer's side at the release.
    drag(list, QPoint(120, 210), QPoint(120, 42));
    QCOMPARE(area->displayRect().top(), 40);
    QCOMPARE(area->displayRect().bottom(), 44);
    QCOMPARE(lane->displayRect().bottom(), 44);
}

void TestAnalysisInteraction::magicStickInsideAnAreaDrawsANewOne()
{
    // Lanes at columns 30…69, 90…129, 150…189 and 210…249 of a 280 × 300 image.
    const SyntheticGel::Gel gel = SyntheticGel::evenLanes(4, 40, 20, 30, {{80, 3.0, 8000}, {150, 3.0, 6000}});
    ImageBuffer buffer;
    SyntheticGel::render(gel, buffer);
    WzAnalysisAreaList list;
    list.setImageBuffer(&buffer);
    WzAnalysisArea *old = list.addArea(QRect(QPoint(5, 5), QPoint(395, 295)));
    old->addLane(QRect(QPoint(100, 5), QPoint(150, 295)));

    // Counts actionChanged emissions from here on.
    QSignalSpy actions(&list, &WzAnalysisAreaList::actionChanged);
    auto detect = [&](QPoint from, QPoint to) {
        list.setAction(WzEnum::AutoLane);
        drag(list, from, to);
        QList<QRect> lanes;
        for (const WzLane *lane : list.firstArea()->lanes())
            lanes.append(lane->imageRect());
        return qMakePair(list.firstArea()->displayRect(), lanes);
    };
    // Drags down and right, across all four lanes and both band rows.
    const auto downRight = detect(QPoint(10, 20), QPoint(290, 280));
    // One area replaces the old one and the tool returns to none.
    QCOMPARE(list.areas().size(), 1);
    QCOMPARE(actions.count(), 1);
    QCOMPARE(list.action(), WzEnum::AnalysisActionNone);
    QCOMPARE(downRight.first, QRect(QPoint(10, 20), QPoint(290, 280)));
    QCOMPARE(downRight.second.size(), 4);
    // Dragging the opposite way must give the same normalised rectangle and the same lanes.
    const auto upLeft = detect(QPoint(290, 280), QPoint(10, 20));
    QCOMPARE(upLeft.first, downRight.first);
    QCOMPARE(upLeft.second, downRight.second);

    // The manual-area tool pressed inside the area also starts a new area at the press point.
    list.setAction(WzEnum::ManualAddArea);
    // The manual-area tool splits the new area into this many lanes.
    list.setManualAddAreaLaneCount(3);
    // Pressed at (100, 100), inside the area, and dragged up and to the left.
    drag(list, QPoint(100, 100), QPoint(40, 50));
    QCOMPARE(list.areas().size(), 1);
    QCOMPARE(list.firstArea()->displayRect(), QRect(QPoint(40, 50), QPoint(100, 100)));
    QCOMPARE(list.firstArea()->lanes().size(), 3);
}

void TestAnalysisInteraction::releaseWithoutCreatedAreaIsHarmless()
{
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(QPoint(0, 0), QPoint(100, 100)));
    const QRect rect = area->displayRect();
    for (auto tool : {WzEnum::AutoLane, WzEnum::ManualAddArea}) {
        list.setAction(tool);
        // The press went elsewhere (an annotation took it): move and release find no area.
        QVERIFY(!list.mouseMoveEvent(at(50, 50)).accepted);
        QVERIFY(!list.mouseReleaseEvent(at(50, 50)).accepted);
        // The tool stays selected when nothing was created.
        QCOMPARE(list.action(), tool);
    }
    QCOMPARE(list.areas().size(), 1);
    QCOMPARE(area->displayRect(), rect);
}

void TestAnalysisInteraction::rightClickInLaneEmitsMenuAtPressPoint()
{
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(QPoint(0, 0), QPoint(200, 200)));
    WzLane *first = area->addLane(QRect(QPoint(20, 0), QPoint(60, 200)));
    WzLane *second = area->addLane(QRect(QPoint(100, 0), QPoint(140, 200)));
    first->setActive(true);
    QSignalSpy menu(&list, &WzAnalysisAreaList::popupLaneMenu);
    // (117, 77) lies in the second lane's columns 100…140 while the first lane is active.
    list.mousePressEvent(at(117, 77, Qt::RightButton));
    QCOMPARE(menu.count(), 1);
    // The signal's first two arguments are the press point's x and y.
    QCOMPARE(menu.first().at(0).toInt(), 117);
    QCOMPARE(menu.first().at(1).toInt(), 77);
    QVERIFY(second->isActive());
    QVERIFY(!first->isActive());
    QCOMPARE(area->currentLane(), second);
}

void TestAnalysisInteraction::oneResultsRebuildPerMove()
{
    // Lanes at columns 20…79 and 100…159 of a 180-column image.
    const SyntheticGel::Gel gel = SyntheticGel::evenLanes(2, 60, 20, 20, {{80, 3.0, 8000}, {150, 3.0, 6000}});
    ImageBuffer buffer;
    SyntheticGel::render(gel, buffer);
    WzAnalysisAreaList list;
    list.setImageBuffer(&buffer);
    list.setAction(WzEnum::AutoLane);
    drag(list, QPoint(5, 5), QPoint(180, 280));
    WzLane *lane = list.firstArea()->lanes().first();
    QVERIFY(lane->bands().size() >= 2);
    QSignalSpy data(&list, &WzAnalysisAreaList::analysisDataChanged);
    // The right edge is hit from right() + 1, so the press grabs the first lane's right edge.
    const int right = lane->displayRect().right() + 1;
    list.mousePressEvent(at(right, 100));
    list.mouseMoveEvent(at(right - 5, 100));
    // Each move of the edge rebuilds the results exactly once.
    QCOMPARE(data.count(), 1);
    list.mouseMoveEvent(at(right - 8, 100));
    QCOMPARE(data.count(), 2);
    list.mouseReleaseEvent(at(right - 8, 100));
    // The release may add at most one more rebuild.
    QVERIFY(data.count() <= 3);
}

void TestAnalysisInteraction::nudgeMovesEdgeByImagePixels()
{
    const SyntheticGel::Gel gel = SyntheticGel::evenLanes(1, 100, 0, 50, {{100, 3.0, 8000}});
    ImageBuffer buffer;
    SyntheticGel::render(gel, buffer);
    WzAnalysisAreaList list;
    list.setImageBuffer(&buffer);
    // At zoom 200, one image pixel spans two display pixels.
    list.setZoom(200);
    WzAnalysisArea *area = list.addArea(QRect(QPoint(0, 0), QPoint(500, 500)));
    WzLane *lane = area->addLane(QRect(QPoint(100, 0), QPoint(300, 500)));
    WzBand *band = lane->addBand(QRect(QPoint(100, 180), QPoint(300, 220)));
    band->calcAnalysisData();
    const QRect image = band->imageRect();
    // Press the bottom edge (no move): it becomes the edge the arrows move.
    list.mousePressEvent(at(200, 221));
    list.mouseReleaseEvent(at(200, 221));
    // Down moves the pressed edge one image row.
    QVERIFY(list.keyPressEvent(key(Qt::Key_Down)).accepted);
    QCOMPARE(band->imageRect(), image.adjusted(0, 0, 0, 1));
    // Shift-Up moves ten image rows, giving +1 − 10 = −9 from the start.
    QVERIFY(list.keyPressEvent(key(Qt::Key_Up, false, Qt::ShiftModifier)).accepted);
    QCOMPARE(band->imageRect(), image.adjusted(0, 0, 0, -9));
    // Within the drag clamps: the lane's bottom stops the edge 4 view pixels above it.
    for (int i = 0; i < 40; ++i)
        list.keyPressEvent(key(Qt::Key_Down, true, Qt::ShiftModifier));
    QCOMPARE(band->displayRect().bottom(), 500 - 4);
    // Left and right move a lane edge only after one was pressed.
    QVERIFY(!list.keyPressEvent(key(Qt::Key_Left)).accepted);
    const QRect laneImage = lane->imageRect();
    // Column 100 is the lane's left edge.
    list.mousePressEvent(at(100, 400));
    list.mouseReleaseEvent(at(100, 400));
    QVERIFY(list.keyPressEvent(key(Qt::Key_Right)).accepted);
    QCOMPARE(lane->imageRect(), laneImage.adjusted(1, 0, 0, 0));
    // The band's columns follow the lane's edge.
    QCOMPARE(band->imageRect().left(), laneImage.left() + 1);
}

void TestAnalysisInteraction::snapshotRestoresExactRectanglesAndAmounts()
{
    const SyntheticGel::Gel gel = SyntheticGel::evenLanes(3, 40, 20, 30, {{80, 3.0, 8000}, {150, 3.0, 6000}});
    ImageBuffer buffer;
    SyntheticGel::render(gel, buffer);
    WzAnalysisAreaList list;
    list.setImageBuffer(&buffer);
    // At zoom 37, image and display coordinates differ by a non-integer factor.
    list.setZoom(37);
    list.setAction(WzEnum::AutoLane);
    // Display 2…105 covers roughly image 5…284 at this zoom, enough for all three lanes.
    drag(list, QPoint(2, 2), QPoint(100, 105));
    QCOMPARE(list.firstArea()->lanes().size(), 3);
    auto amounts = [&list]() {
        QList<quint64> all;
        for (const WzLane *lane : list.firstArea()->lanes())
            for (const WzBand *band : lane->bands())
                all.append(band->grayAmount());
        return all;
    };
    const WzAnalysisSnapshot before = WzAnalysisSnapshot::take(&list);
    const QList<quint64> amountsBefore = amounts();
    QVERIFY(!amountsBefore.isEmpty());

    // Deleting a lane object takes it out of its area, so the snapshot differs.
    delete list.firstArea()->lanes().at(1);
    QVERIFY(WzAnalysisSnapshot::take(&list) != before);
    QSignalSpy data(&list, &WzAnalysisAreaList::analysisDataChanged);
    WzAnalysisSnapshot::restore(&list, before);
    // Restoring emits analysisDataChanged once, not once per lane or band.
    QCOMPARE(data.count(), 1);
    QVERIFY(WzAnalysisSnapshot::take(&list) == before);
    QCOMPARE(amounts(), amountsBefore);
}

QTEST_MAIN(TestAnalysisInteraction)
#include "tst_analysis_interaction.moc"
