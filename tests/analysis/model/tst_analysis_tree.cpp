// The analysis object tree: coordinates, ordering, activation, deletion, settings passed down,
// coalesced refreshes.
#include "ImageBuffer.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzBand.h"
#include "WzLane.h"

#include <QImage>
#include <QPointer>
#include <QtTest>

namespace {

using Spans = QList<QPair<int, int>>;

// Counts only the lanes parented directly to the area, so tests can compare Qt ownership with the
// area's own lane list and catch a lane that is still owned but no longer listed, or listed but
// not owned.
int laneChildren(const WzAnalysisArea *area) { return area->findChildren<WzLane *>(QString(), Qt::FindDirectChildrenOnly).size(); }

// Delivers pending deleteLater requests at once, without an event loop, so the test can check the
// tree right after an object has really been destroyed.
void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

class TestAnalysisTree : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void manualLanesFillTheArea_data();
    void manualLanesFillTheArea();
    void lanesArePlacedBetweenTheirNeighbours_data();
    void lanesArePlacedBetweenTheirNeighbours();
    void bandsArePlacedBetweenTheirNeighbours();
    void neighboursOfAnObjectOutsideTheListAreNull();
    void zoomConvertsFromTheImageRectangle();
    void activationKeepsOneActiveLaneAndBand();
    void deletedBandsLeaveTheirLaneConsistent();
    void deletedLanesLeaveTheirAreaConsistent();
    void deletingActiveObjectsAnnouncesOnce();
    void deletingAnAreaTakesItsLanesAndBands();
    void oneRecomputationPerUserAction();
    void settingsReachEveryChild();
    void lanesFollowTheAreaAndBandsFollowTheLane();
};

void TestAnalysisTree::initTestCase()
{
    // QSignalSpy can only record signal arguments whose types are registered, and the tree's
    // signals carry these const pointer types.
    qRegisterMetaType<const WzAnalysisArea *>("const WzAnalysisArea*");
    qRegisterMetaType<const WzLane *>("const WzLane*");
    qRegisterMetaType<const WzBand *>("const WzBand*");
}

void TestAnalysisTree::manualLanesFillTheArea_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<Spans>("spans");
    // Each pair is a lane's left and right column: 92 columns wide, with starts 102 apart,
    // beginning 4 columns in from the area's left edge.
    QTest::newRow("five lanes at 90 %") << 5 << QRect(0, 0, 508, 100)
                                        << Spans{{4, 95}, {106, 197}, {208, 299}, {310, 401}, {412, 503}};
    // A single lane leaves 4 columns free on each side of the 200-column area: 50 + 4 = 54 and 249
    // − 3 = 246.
    QTest::newRow("one lane") << 1 << QRect(50, 0, 200, 100) << Spans{{54, 246}};
    // The corners are given bottom-right first, yet the result matches the row above, so the
    // area's rectangle is normalized before lanes are laid out.
    QTest::newRow("drawn up and to the left") << 1 << QRect(QPoint(249, 99), QPoint(50, 0)) << Spans{{54, 246}};
}

void TestAnalysisTree::manualLanesFillTheArea()
{
    QFETCH(int, count);
    QFETCH(QRect, area);
    QFETCH(Spans, spans);
    WzAnalysisAreaList list;
    const QPoint press = area.topLeft();
    // The area starts as a one-pixel rectangle at the press point and only gets its real size once
    // the drag is known.
    WzAnalysisArea *a = list.addArea(QRect(press, press));
    // Every lane starts at the press point; all of them are listed.
    a->beginManualLanes(count, 90, press);
    QCOMPARE(a->lanes().size(), count);
    QVERIFY(a->isManualLanes());
    // The area gets its real size only after the lanes exist; layoutManualLanes then spreads the
    // already created lanes across it.
    a->setDisplayRect(area);
    a->layoutManualLanes();
    a->endManualLanes();
    QVERIFY(!a->isManualLanes());
    QCOMPARE(a->lanes().size(), spans.size());
    for (int i = 0; i < spans.size(); ++i) {
        const QRect r = a->lanes().at(i)->displayRect();
        QCOMPARE(qMakePair(r.left(), r.right()), spans.at(i));
        // Lanes take the full height of the normalized area, even when it was drawn upwards.
        QCOMPARE(r.top(), area.normalized().top());
        QCOMPARE(r.bottom(), area.normalized().bottom());
        // At the list's default zoom, image and display coordinates are the same.
        QCOMPARE(a->lanes().at(i)->imageRect(), r);
    }
}

void TestAnalysisTree::lanesArePlacedBetweenTheirNeighbours_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    // For a refused row the placed columns are ignored.
    QTest::addColumn<int>("index"); // −1: refused
    QTest::addColumn<int>("placedLeft");
    QTest::addColumn<int>("placedRight");
    // Existing lanes span 10…20 and 30…40.
    QTest::newRow("touching both neighbours") << 20 << 30 << 1 << 20 << 30;
    QTest::newRow("touching the first from the left") << 0 << 10 << 0 << 0 << 10;
    QTest::newRow("touching the last from the right") << 40 << 55 << 2 << 40 << 55;
    QTest::newRow("in the gap") << 22 << 28 << 1 << 22 << 28;
    // The new lane overlaps the left neighbour's 10…20, so it is clipped to start at column 20; it
    // shares that edge column and is not pushed to 21.
    QTest::newRow("overlapping the left neighbour") << 15 << 25 << 1 << 20 << 25;
    QTest::newRow("overlapping the right neighbour") << 25 << 35 << 1 << 25 << 30;
    // When the new lane covers the first lane and runs past it, only the part before that lane
    // (5…10) is kept, and it goes to the front of the list.
    QTest::newRow("over the first lane") << 5 << 35 << 0 << 5 << 10;
    QTest::newRow("drawn right to left") << 28 << 22 << 1 << 22 << 28;
    QTest::newRow("inside a lane") << 12 << 18 << -1 << 0 << 0;
    // Exactly covering a lane leaves no free columns, so nothing is created.
    QTest::newRow("on a lane") << 10 << 20 << -1 << 0 << 0;
    QTest::newRow("on the gap's edges only") << 5 << 10 << 0 << 5 << 10;
}

void TestAnalysisTree::lanesArePlacedBetweenTheirNeighbours()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, index);
    QFETCH(int, placedLeft);
    QFETCH(int, placedRight);
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(0, 0, 100, 50));
    WzLane *first = area->addLane(QRect(QPoint(10, 0), QPoint(20, 49)));
    WzLane *second = area->addLane(QRect(QPoint(30, 0), QPoint(40, 49)));
    QVERIFY(first && second);
    WzLane *lane = area->addLane(QRect(QPoint(left, 0), QPoint(right, 49)));
    if (index < 0) {
        // A refused lane must not leave a child behind, and it must not move the current lane away
        // from the last lane added.
        QVERIFY(!lane);
        QCOMPARE(area->lanes().size(), 2);
        QCOMPARE(laneChildren(area), 2);
        QCOMPARE(area->currentLane(), second);
        return;
    }
    QVERIFY(lane);
    QCOMPARE(area->indexOf(lane), index);
    QCOMPARE(lane->displayRect().left(), placedLeft);
    QCOMPARE(lane->displayRect().right(), placedRight);
    QCOMPARE(lane->imageRect(), lane->displayRect());
    QCOMPARE(area->lanes().size(), 3);
    QCOMPARE(laneChildren(area), 3);
    // A newly placed lane becomes the area's current lane.
    QCOMPARE(area->currentLane(), lane);
}

void TestAnalysisTree::bandsArePlacedBetweenTheirNeighbours()
{
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(0, 0, 100, 200));
    WzLane *lane = area->addLane(QRect(10, 0, 30, 200));
    WzBand *a = lane->addBand(QRect(QPoint(10, 50), QPoint(39, 60)));
    // Band a holds rows 50…60 and c holds rows 80…90, so b below fills the gap exactly, sharing
    // row 60 with a and row 80 with c.
    WzBand *c = lane->addBand(QRect(QPoint(10, 80), QPoint(39, 90)));
    // Touching both: listed between them, made active.
    WzBand *b = lane->addBand(QRect(QPoint(10, 60), QPoint(39, 80)));
    QVERIFY(b);
    QCOMPARE(lane->bands(), (QList<WzBand *>{a, b, c}));
    QVERIFY(b->isActive() && !a->isActive() && !c->isActive());
    // A band drawn over an existing one is narrowed to the rows before it.
    WzBand *top = lane->addBand(QRect(QPoint(10, 40), QPoint(39, 55)));
    QVERIFY(top);
    QCOMPARE(top->displayRect().bottom(), 50);
    QCOMPARE(lane->indexOf(top), 0);
    // No room: nothing is created, the active band stays.
    QVERIFY(!lane->addBand(QRect(QPoint(10, 62), QPoint(39, 70))));
    QCOMPARE(lane->bands().size(), 4);
    // Counting children as well as the list shows that the refused band left no orphan object
    // behind.
    QCOMPARE(lane->findChildren<WzBand *>().size(), 4);
    QVERIFY(top->isActive());
}

void TestAnalysisTree::neighboursOfAnObjectOutsideTheListAreNull()
{
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(0, 0, 100, 50));
    WzAnalysisArea *other = list.addArea(QRect(0, 60, 100, 50));
    WzLane *l0 = area->addLane(QRect(0, 0, 10, 50));
    WzLane *l1 = area->addLane(QRect(20, 0, 10, 50));
    WzLane *stranger = other->addLane(QRect(20, 60, 10, 50));
    QCOMPARE(area->next(l0), l1);
    QCOMPARE(area->previous(l1), l0);
    QCOMPARE(area->next(l1), nullptr);
    QCOMPARE(area->previous(l0), nullptr);
    // The stranger lane belongs to the other area, so this area does not know it and gives no
    // neighbours for it.
    QCOMPARE(area->indexOf(stranger), -1);
    QCOMPARE(area->next(stranger), nullptr);
    QCOMPARE(area->previous(stranger), nullptr);
    QCOMPARE(area->next(nullptr), nullptr);

    WzBand *b0 = l0->addBand(QRect(0, 5, 10, 5));
    WzBand *strangerBand = stranger->addBand(QRect(20, 70, 10, 5));
    // A single band has no neighbours in either direction.
    QCOMPARE(l0->next(b0), nullptr);
    QCOMPARE(l0->previous(b0), nullptr);
    QCOMPARE(l0->indexOf(strangerBand), -1);
    QCOMPARE(l0->next(strangerBand), nullptr);
    QCOMPARE(l0->previous(strangerBand), nullptr);
    // container() returns the parent seen through its container base, which links bands to lanes
    // and lanes to areas.
    QCOMPARE(b0->container(), static_cast<WzBandContainer<WzBand> *>(l0));
    QCOMPARE(l0->container(), static_cast<WzLaneContainer<WzLane> *>(area));
}

void TestAnalysisTree::zoomConvertsFromTheImageRectangle()
{
    WzAnalysisAreaList list;
    list.setZoom(150);
    WzAnalysisArea *area = list.addArea(QRect(0, 0, 300, 300));
    QCOMPARE(area->zoom(), 150);
    WzLane *lane = area->addLane(QRect(QPoint(4, 0), QPoint(40, 299)));
    // View 4 at 150 % is image 2 (4 / 1.5 truncated).
    QCOMPARE(lane->imageRect().left(), 2);
    lane->setImageRect(QRect(QPoint(3, 0), QPoint(29, 199)));
    // Image 3 and 29 at 150 % are 4.5 and 43.5, which end up as view 4 and 43.
    QCOMPARE(lane->displayRect().left(), 4);
    QCOMPARE(lane->displayRect().right(), 43);
    // Changing the zoom keeps the image rectangle and recomputes the display rectangle from it.
    list.setZoom(100);
    QCOMPARE(lane->imageRect().left(), 3);
    QCOMPARE(lane->displayRect(), lane->imageRect());
    // Exact integer conversion: image 100 at zoom 29 is view 29.
    list.setZoom(29);
    lane->setImageRect(QRect(QPoint(100, 0), QPoint(200, 100)));
    QCOMPARE(lane->displayRect().left(), 29);
    QCOMPARE(lane->displayRect().right(), 58);
}

void TestAnalysisTree::activationKeepsOneActiveLaneAndBand()
{
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(0, 0, 100, 100));
    WzLane *a = area->addLane(QRect(0, 0, 20, 100));
    WzLane *b = area->addLane(QRect(40, 0, 20, 100));
    QSignalSpy areaActive(area, &WzAnalysisArea::activeChanged);
    b->setActive(true);
    // Activating a lane marks its area active as well.
    QVERIFY(area->isActive());
    a->setActive(true);
    QVERIFY(a->isActive());
    QVERIFY(!b->isActive());
    // The old lane's deactivation arrives last and clears the area's mark.
    QVERIFY(!area->isActive());
    // One signal for b switching the area on, and one for b's later deactivation switching it off.
    QCOMPARE(areaActive.count(), 2);

    WzBand *first = a->addBand(QRect(0, 10, 20, 5));
    WzBand *second = a->addBand(QRect(0, 30, 20, 5));
    // The newest band in a lane is the active one.
    QVERIFY(second->isActive() && !first->isActive());
    first->setActive(true);
    QVERIFY(first->isActive() && !second->isActive());
    // A band in the other lane takes the selection over.
    b->addBand(QRect(40, 10, 20, 5));
    // Adding a band to lane b activates b and clears both the active lane and the active band in
    // lane a.
    QVERIFY(b->isActive() && !a->isActive());
    QVERIFY(!first->isActive());
    // Switching the areas off reaches the lanes below them.
    list.setAreasActive(false);
    QVERIFY(!b->isActive());
}

void TestAnalysisTree::deletedBandsLeaveTheirLaneConsistent()
{
    ImageBuffer image;
    // A 16-bit 50 × 50 image with every pixel set to 10, so two bands of equal size hold equal
    // shares.
    QVERIFY(image.allocate(50, 50, 16));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            image.lines(uint32_t(y))[x] = 10;
    WzAnalysisAreaList list;
    list.setImageBuffer(&image);
    WzAnalysisArea *area = list.addArea(QRect(0, 0, 50, 50));
    WzLane *lane = area->addLane(QRect(0, 0, 11, 50));
    WzBand *top = lane->addBand(QRect(0, 0, 11, 11));
    WzBand *bottom = lane->addBand(QRect(0, 20, 11, 11));
    top->calcAnalysisData();
    bottom->calcAnalysisData();
    lane->calcGrayPercent();
    // Two equal bands each hold half of the lane's total.
    QCOMPARE(top->grayPercentStr(), QStringLiteral("0.500"));

    QSignalSpy repaint(&list, &WzAnalysisAreaList::update);
    QSignalSpy changed(&list, &WzAnalysisAreaList::analysisDataChanged);
    bottom->deleteLater();
    processDeferredDeletes();
    // The destroyed band removes itself from the list, and its neighbour links are updated with
    // it.
    QCOMPARE(lane->bands(), QList<WzBand *>{top});
    QCOMPARE(lane->next(top), nullptr);
    // The lane recomputes its shares right away, so the band that remains holds the whole total.
    QCOMPARE(top->grayPercentStr(), QStringLiteral("1.000"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!repaint.isEmpty());
    // The last repaint request covers the area where the removed band was drawn.
    QCOMPARE(repaint.last().at(0).toRect(), QRect(0, 20, 11, 11));
}

void TestAnalysisTree::deletedLanesLeaveTheirAreaConsistent()
{
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(0, 0, 100, 50));
    WzLane *a = area->addLane(QRect(0, 0, 10, 50));
    WzLane *b = area->addLane(QRect(20, 0, 10, 50));
    QPointer<WzBand> band = b->addBand(QRect(20, 10, 10, 5));
    QCOMPARE(area->currentLane(), b);
    QSignalSpy changed(&list, &WzAnalysisAreaList::analysisDataChanged);
    b->deleteLater();
    processDeferredDeletes();
    QCOMPARE(area->lanes(), QList<WzLane *>{a});
    // Removing the current lane leaves the area with no current lane; the remaining lane does not
    // take over.
    QCOMPARE(area->currentLane(), nullptr);
    // The band is a child of the lane and is destroyed along with it.
    QVERIFY(band.isNull());
    // One of several lanes going away changes the results too.
    QCOMPARE(changed.count(), 1);
    // A plain delete is handled just like deleteLater.
    delete a;
    QVERIFY(area->lanes().isEmpty());
    QCOMPARE(changed.count(), 2);
}

void TestAnalysisTree::deletingActiveObjectsAnnouncesOnce()
{
    WzAnalysisAreaList list;
    WzAnalysisArea *area = list.addArea(QRect(0, 0, 100, 100));
    WzLane *a = area->addLane(QRect(0, 0, 20, 100));
    WzLane *b = area->addLane(QRect(40, 0, 20, 100));
    a->addBand(QRect(0, 10, 20, 5));
    WzBand *active = a->addBand(QRect(0, 30, 20, 5));
    b->addBand(QRect(40, 10, 20, 5));
    a->setActive(true);
    active->setActive(true);
    QSignalSpy changed(&list, &WzAnalysisAreaList::analysisDataChanged);
    // Only the active band of the active lane is removed, and lane b keeps its band; the whole
    // action announces once.
    list.deleteActiveBands();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(a->bands().size(), 1);
    QCOMPARE(b->bands().size(), 1);

    // Only the active lane a is removed.
    list.deleteActiveLanes();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(area->lanes(), QList<WzLane *>{b});
    // Taken out of the list means gone: no lane lives on unlisted.
    QCOMPARE(laneChildren(area), 1);
}

void TestAnalysisTree::deletingAnAreaTakesItsLanesAndBands()
{
    auto *list = new WzAnalysisAreaList;
    WzAnalysisArea *area = list->addArea(QRect(0, 0, 100, 100));
    QPointer<WzLane> lane = area->addLane(QRect(0, 0, 20, 100));
    QPointer<WzBand> band = lane->addBand(QRect(0, 10, 20, 5));
    // A deletion still pending when the tree goes away must not run into freed memory.
    band->deleteLater();
    // Clearing the areas destroys lanes and bands at once, so both QPointers are null before any
    // event runs.
    list->clearAreas();
    QVERIFY(lane.isNull() && band.isNull());
    QVERIFY(list->areas().isEmpty());
    // The band's pending deferred delete must have no effect here, because the band is already
    // gone.
    processDeferredDeletes();

    WzAnalysisArea *again = list->addArea(QRect(0, 0, 100, 100));
    lane = again->addLane(QRect(0, 0, 20, 100));
    lane->addBand(QRect(0, 10, 20, 5));
    // Destroying the list destroys the areas, lanes and bands below it.
    delete list;
    QVERIFY(lane.isNull());
}

void TestAnalysisTree::oneRecomputationPerUserAction()
{
    ImageBuffer image;
    // 24 lanes 20 columns apart and 20 bands 10 rows apart fill a 480 × 200 image.
    QVERIFY(image.allocate(24 * 20, 20 * 10, 16));
    WzAnalysisAreaList list;
    list.setImageBuffer(&image);
    WzAnalysisArea *area = list.addArea(QRect(0, 0, 24 * 20, 200));
    for (int l = 0; l < 24; ++l) {
        WzLane *lane = area->addLane(QRect(l * 20, 0, 15, 200));
        for (int b = 0; b < 20; ++b)
            lane->addBand(QRect(l * 20, b * 10, 15, 8));
    }
    QList<WzBand *> bands;
    for (const WzLane *lane : area->lanes())
        bands += lane->bands();
    QCOMPARE(bands.size(), 480);
    for (int i = 0; i < bands.size(); ++i)
        image.lines(uint32_t(bands.at(i)->imageRect().top()))[bands.at(i)->imageRect().left()] = uint16_t(1 + i % 20);

    QSignalSpy changed(&list, &WzAnalysisAreaList::analysisDataChanged);
    {
        // A release reaches every band, and every band announces new data.
        WzAnalysisAreaList::UpdateScope scope(&list);
        // Scopes can be nested: announcements wait until the outermost scope closes.
        WzAnalysisAreaList::UpdateScope nested(&list);
        for (WzBand *band : qAsConst(bands)) {
            band->calcAnalysisData();
            emit band->analysisDataChanged();
        }
        // While a scope is open, none of the 480 announcements reaches the list.
        QCOMPARE(changed.count(), 0);
    }
    // Closing the outer scope sends exactly one combined announcement.
    QCOMPARE(changed.count(), 1);
    // Every lane's shares were recomputed at the end of the scope.
    for (const WzLane *lane : area->lanes()) {
        // Each lane's values add up to 1 + … + 20 = 210, so the first band holds 1/210 ≈ 0.005 and
        // the last 20/210 ≈ 0.095.
        QCOMPARE(lane->bands().first()->grayPercentStr(), QStringLiteral("0.005"));
        QCOMPARE(lane->bands().last()->grayPercentStr(), QStringLiteral("0.095"));
    }
    // Outside a scope each announcement goes through at once.
    emit bands.first()->analysisDataChanged();
    // With no scope open, the announcement is passed on right away.
    QCOMPARE(changed.count(), 2);
}

void TestAnalysisTree::settingsReachEveryChild()
{
    ImageBuffer image;
    QVERIFY(image.allocate(20, 20, 8));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.lines8bit(uint32_t(y))[x] = 5;
    WzAnalysisAreaList list;
    // The list's action is passed down to every band, including bands created later.
    list.setAction(WzEnum::ManualAddBand);
    WzAnalysisArea *area = list.addArea(QRect(0, 0, 20, 20));
    WzLane *lane = area->addLane(QRect(0, 0, 11, 20));
    WzBand *band = lane->addBand(QRect(0, 0, 11, 11));
    // The band reports its action as an int.
    QCOMPARE(band->action(), int(WzEnum::ManualAddBand));
    list.setAction(WzEnum::RemoveBand);
    QCOMPARE(band->action(), int(WzEnum::RemoveBand));
    list.setImageBuffer(&image);
    // Setting the image buffer on the list reaches every band.
    QCOMPARE(band->imageBuffer(), &image);
    list.setBlackBand(true);
    QVERIFY(band->blackBand());
    // The band's gray amount changes as soon as the setting reaches it, with no calcAnalysisData
    // call.
    QCOMPARE(band->grayAmount(), quint64(100 * 250));
    list.setBackgroundValue(7);
    list.setSubtractBackground(true);
    // The background value and its subtraction are applied in the same way, and the amount changes
    // with them.
    QCOMPARE(band->grayAmount(), quint64(100 * 2));
    // It is the only band in its lane, so it holds the whole share.
    QCOMPARE(band->grayPercentStr(), QStringLiteral("1.000"));
    list.setScale(2.0);
    QCOMPARE(band->scale(), 2.0);
    // New children start with the settings of their parent.
    WzBand *later = lane->addBand(QRect(0, 12, 11, 5));
    // The new band starts with the lane's black-band, background and subtraction settings.
    QVERIFY(later->blackBand() && later->subtractBackground());
    QCOMPARE(later->backgroundValue(), 7);
}

void TestAnalysisTree::lanesFollowTheAreaAndBandsFollowTheLane()
{
    WzAnalysisAreaList list;
    list.setZoom(50);
    WzAnalysisArea *area = list.addArea(QRect(0, 0, 100, 100));
    // Detected lanes and bands are given in image coordinates; at 50 % the lane's columns 11…41
    // are shown at 5…20 and its rows 0…199 at 0…99.
    WzLane *lane = area->addDetectedLane(QRect(QPoint(11, 0), QPoint(41, 199)));
    WzBand *band = lane->addDetectedBand(QRect(QPoint(11, 21), QPoint(41, 33)));
    QCOMPARE(lane->displayRect(), QRect(QPoint(5, 0), QPoint(20, 99)));
    // Changing the area's display height does not move its lanes until lanesFollowHeight is
    // called.
    area->setDisplayRect(QRect(QPoint(0, 10), QPoint(99, 80)));
    area->lanesFollowHeight();
    // Only the top and bottom follow the area; the lane's columns stay the same.
    QCOMPARE(lane->displayRect(), QRect(QPoint(5, 10), QPoint(20, 80)));
    // The lane keeps its exact image columns.
    QCOMPARE(lane->imageRect(), QRect(QPoint(11, 20), QPoint(41, 160)));
    // Moving a lane vertically does not change its bands.
    QCOMPARE(band->imageRect(), QRect(QPoint(11, 21), QPoint(41, 33)));
    lane->setImageRect(QRect(QPoint(13, 20), QPoint(39, 160)));
    // The bands take the lane's new image columns 13…39 and keep their own rows.
    lane->updateBandsLeftRight();
    QCOMPARE(band->imageRect(), QRect(QPoint(13, 21), QPoint(39, 33)));
    // Image 13 and 39 at 50 % are 6.5 and 19.5, shown as 6 and 19.
    QCOMPARE(band->displayRect().left(), 6);
    QCOMPARE(band->displayRect().right(), 19);
}

QTEST_MAIN(TestAnalysisTree)
#include "tst_analysis_tree.moc"
