// Auto focus: sharpness measure, trend decisions, a closed loop over a simulated lens, and the
// timer layer's stop sequence.
#include "WzAutoFocus.h"
#include "WzAutoFocusCore.h"
#include "WzFocusMeasure.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <vector>

using Action = WzAutoFocusCore::Action;

class TestAutoFocus : public QObject {
    Q_OBJECT
private slots:
    void sharpnessCountsStrongEdgesInsideRect();
    void kernelsAreNormalised();
    void firstSixChecksOnlyCollect();
    void constantRunCountsAsRising();
    void fallingFromTheStartReversesOnce();
    void riseThenFallFinishes();
    void flatRunReversesOrStops();
    void runIsBounded();
    void closedLoopEndsNearBestFocus();
    void stopEmitsStopTwiceAndFinishedOnce();
    void startForgetsPreviousRun();
};

void TestAutoFocus::sharpnessCountsStrongEdgesInsideRect()
{
    // 4 × 3 picture; columns 0-1 dark, 2-3 bright: one vertical edge between x = 1 and 2.
    const uint8_t pic[] = {10, 10, 200, 200, 10, 10, 200, 200, 10, 10, 200, 200};
    const QSize size(4, 4 - 1);
    // Rows 0..0 (bottom 2 - 2), columns 0..1: |10-10|, |10-10| at x=0; at x=1: |10-200| = 190 and |200 - 10| = 190.
    QCOMPARE(WzFocusMeasure::sharpness(pic, size, QRect(0, 0, 4, 3)), qint64(190 + 190));
    // Weak differences (below a tenth of the brighter) do not count.
    const uint8_t soft[] = {200, 205, 200, 200, 205, 200, 200, 205, 200};
    QCOMPARE(WzFocusMeasure::sharpness(soft, QSize(3, 3), QRect(0, 0, 3, 3)), qint64(0));
    // Empty or outside rectangles give 0; a rectangle past the edge is clipped, never over-read.
    QCOMPARE(WzFocusMeasure::sharpness(pic, size, QRect()), qint64(0));
    QCOMPARE(WzFocusMeasure::sharpness(pic, size, QRect(50, 50, 10, 10)), qint64(0));
    QCOMPARE(WzFocusMeasure::sharpness(pic, size, QRect(0, 0, 400, 300)), qint64(380));
}

void TestAutoFocus::kernelsAreNormalised()
{
    WzAutoFocusCore core;
    for (int b : {1, 7, 50}) {
        const QVector<double> &k = core.kernel(b);
        QCOMPARE(k.size(), 2 * b + 1);
        double sum = 0;
        for (double w : k)
            sum += w;
        QVERIFY(std::abs(sum - 1.0) < 1e-12);
        QVERIFY(k[b] > k[0]);
    }
}

void TestAutoFocus::firstSixChecksOnlyCollect()
{
    WzAutoFocusCore core;
    core.start();
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(core.check(true, 1000 - i * 100), Action::Continue);
        QCOMPARE(core.trend(), WzAutoFocusCore::None);
        QVERIFY(core.smoothed().isEmpty());
    }
}

void TestAutoFocus::constantRunCountsAsRising()
{
    WzAutoFocusCore core;
    core.start();
    for (int i = 0; i < 7; ++i)
        core.check(true, 500);
    QCOMPARE(core.trend(), WzAutoFocusCore::Rising);
    QCOMPARE(core.trendCount(WzAutoFocusCore::Rising), 1);
}

void TestAutoFocus::fallingFromTheStartReversesOnce()
{
    WzAutoFocusCore core;
    core.start();
    QVERIFY(core.directionFar());
    Action last = Action::Continue;
    for (int i = 0; i < 7; ++i)
        last = core.check(true, 10000 - i * 1000);
    QCOMPARE(core.trend(), WzAutoFocusCore::Falling);
    QCOMPARE(last, Action::Reverse);
    QVERIFY(!core.directionFar());
    // Still falling (the new direction has not yet reached better focus): no second reversal.
    QCOMPARE(core.check(true, 2000), Action::Continue);
    QVERIFY(!core.directionFar());
}

void TestAutoFocus::riseThenFallFinishes()
{
    WzAutoFocusCore core;
    core.start();
    Action a = Action::Continue;
    int i = 0;
    for (; i < 10; ++i)
        a = core.check(true, 1000 + i * 1000);
    QCOMPARE(a, Action::Continue);
    QVERIFY(core.trendCount(WzAutoFocusCore::Rising) > 0);
    for (int k = 0; k < 30 && a == Action::Continue; ++k)
        a = core.check(true, 10000 - k * 1500);
    QCOMPARE(a, Action::Finish);
    QCOMPARE(WzAutoFocusCore::kReverseMs, 1600);
}

void TestAutoFocus::flatRunReversesOrStops()
{
    // Noisy plateaus (recorded from a seeded noise source) that classify as flat.
    const QList<qint64> noRise = {8010, 7985, 8015, 8005, 7985, 8005, 7990, 8000, 7995, 8005,
                                  7995, 8005, 7990, 8005, 7995, 7985, 7995, 8000, 7995};
    WzAutoFocusCore core;
    core.start();
    bool reversedOnFlat = false;
    for (qint64 v : noRise) {
        const bool far = core.directionFar();
        const Action a = core.check(true, v);
        QVERIFY(a == Action::Continue || a == Action::Reverse);
        if (a == Action::Reverse && core.trend() == WzAutoFocusCore::Flat) {
            reversedOnFlat = true;
            QCOMPARE(core.directionFar(), !far);
            QCOMPARE(core.trendCount(WzAutoFocusCore::Flat), 0); // counting starts again
        }
    }
    QVERIFY(reversedOnFlat);

    // The same kind of plateau after rises were seen: stop where it is.
    const QList<qint64> afterRise = {7990, 8015, 8005, 8005, 7990, 7990, 8015, 7990, 8015, 8005,
                                     7995, 8015, 8000, 8005, 8000, 8010, 8010, 8005, 8005, 8010};
    core.start();
    Action a = Action::Continue;
    for (qint64 v : afterRise)
        if ((a = core.check(true, v)) != Action::Continue && a != Action::Reverse)
            break;
    QVERIFY(core.trendCount(WzAutoFocusCore::Rising) > 0);
    QCOMPARE(a, Action::Stop);
}

void TestAutoFocus::runIsBounded()
{
    WzAutoFocusCore core;
    core.start();
    Action a = Action::Continue;
    int checks = 0;
    while (a != Action::GiveUp && checks < 10000) {
        a = core.check(false, 0); // no preview: nothing is ever measured
        ++checks;
    }
    QCOMPARE(a, Action::GiveUp);
    QCOMPARE(checks, WzAutoFocusCore::kMaxChecks + 1);
}

void TestAutoFocus::closedLoopEndsNearBestFocus()
{
    // A lens whose sharpness peaks at 9000 steps; moves of 300 steps; the motor stops at the ends.
    const double best = 9000;
    auto sharp = [&](double pos) { return qint64(100000.0 * std::exp(-std::pow((pos - best) / 2500.0, 2))); };
    WzAutoFocusCore core;
    core.start();
    double pos = 2000;
    pos += 300; // the first move of start()
    Action a = Action::Continue;
    for (int i = 0; i < 300; ++i) {
        a = core.check(true, sharp(pos));
        if (a == Action::Continue || a == Action::Reverse)
            pos = std::clamp(pos + (core.directionFar() ? 300 : -300), 0.0, 24000.0);
        else
            break;
    }
    QCOMPARE(a, Action::Finish);
    pos += core.directionFar() ? -WzAutoFocusCore::kReverseMs : WzAutoFocusCore::kReverseMs;
    QVERIFY2(std::abs(pos - best) <= 1500, qPrintable(QString("ended at %1").arg(pos)));
}

void TestAutoFocus::stopEmitsStopTwiceAndFinishedOnce()
{
    WzAutoFocus af;
    QSignalSpy stop(&af, &WzAutoFocus::focusStop);
    QSignalSpy finished(&af, &WzAutoFocus::finished);
    QSignalSpy far(&af, &WzAutoFocus::focusFar);
    af.start();
    QCOMPARE(far.count(), 1);
    QCOMPARE(far.at(0).at(0).toInt(), 300);
    QVERIFY(af.isRunning());
    af.stop();
    QCOMPARE(stop.count(), 2);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!af.isRunning());
    // Nothing keeps moving the motor after a stop: no step of the run is still set.
    QVERIFY(!af.stepPending());
    QCOMPARE(far.count(), 1);
}

void TestAutoFocus::startForgetsPreviousRun()
{
    WzAutoFocus af;
    int requests = 0;
    const std::vector<uint8_t> frame(64 * 64, 128);
    connect(&af, &WzAutoFocus::getImage, this, [&] {
        ++requests;
        af.takeImage(frame.data(), QSize(64, 64), QRect(0, 0, 64, 64));
    });
    af.start();
    QTRY_VERIFY_WITH_TIMEOUT(requests >= 2, 2000); // move 150 ms + check 50 ms per cycle
    QVERIFY(!af.core().raw().isEmpty());
    af.stop();
    af.start();
    QVERIFY(af.core().raw().isEmpty());
    QCOMPARE(af.core().best(), 0.0);
    af.stop();
}

QTEST_MAIN(TestAutoFocus)
#include "tst_autofocus.moc"
