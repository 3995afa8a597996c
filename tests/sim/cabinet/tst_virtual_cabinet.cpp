// The cabinet in simulated time: clock modes, motor moves and end stops, door events, exposure
// segments, sensor cooling.
#include "SimOptics.h"
#include "VirtualCabinet.h"

#include <QtTest>

#include <atomic>
#include <thread>

// init runs before every slot and replaces the cabinet, so no motor, door or clock state carries
// over from one test to the next.
class TestVirtualCabinet : public QObject {
    Q_OBJECT
private slots:
    void init();
    void steppedClockWakesWaiters();
    void scaledClockRunsFast();
    void lensMovesInSimulatedTime();
    void lensStopsAtTheEndStops();
    void stoppedLensSendsNoEnding();
    void sampleMotorsReachTheirPositions();
    void doorChangesAreEvents();
    void exposureSegmentsFollowChanges();
    void sensorCoolsTowardsTheSetPoint();
    void sceneSelection();

private:
    std::unique_ptr<VirtualCabinet> cab;
};

void TestVirtualCabinet::init()
{
    cab = std::make_unique<VirtualCabinet>();
    // In stepped mode simulated time moves only when advance is called, which makes every time and
    // position below exact.
    cab->reset(true, VirtualClock::Mode::Stepped);
}

void TestVirtualCabinet::steppedClockWakesWaiters()
{
    VirtualClock &clock = cab->clock();
    QCOMPARE(clock.nowMs(), int64_t(0));
    std::atomic<bool> reached{false};
    std::thread waiter([&] {
        // A null condition means the thread waits for the time alone.
        clock.sleepUntil(5000, nullptr);
        reached = true;
    });
    clock.advance(4999);
    // The real 20 ms pause gives the waiter a chance to wake too early; reached still being false
    // at 4999 ms shows it did not.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QVERIFY(!reached);
    clock.advance(1);
    waiter.join();
    QVERIFY(reached);
    // A condition ends the wait before the time.
    std::atomic<bool> flag{false};
    // wake makes sleepers re-check their condition; sleepUntil returns true here because the
    // condition, not the far-off time, ended the wait.
    std::thread woken([&] { QVERIFY(clock.sleepUntil(1e9, [&] { return flag.load(); })); });
    flag = true;
    clock.wake();
    woken.join();
}

void TestVirtualCabinet::scaledClockRunsFast()
{
    VirtualClock &clock = cab->clock();
    // At a scale of 10000 a simulated minute takes about 6 ms of real time (60000 / 10000), well
    // inside the one-second bound.
    clock.setScaled(10000);
    QElapsedTimer real;
    real.start();
    const double start = clock.nowMsExact();
    clock.sleepUntil(start + 60000, nullptr); // a minute of simulated time
    QVERIFY(clock.nowMsExact() >= start + 60000);
    QVERIFY2(real.elapsed() < 1000, qPrintable(QString::number(real.elapsed())));
}

void TestVirtualCabinet::lensMovesInSimulatedTime()
{
    cab->setLensPosition(1000);
    // 250 ms moves the lens from 1000 to 3500, i.e. kLensStepsPerSecond is 10000 steps per second,
    // so the 5000-step move ends at 500 ms at 6000.
    cab->lensMove(+1, 5000, VirtualCabinet::kLensStepsPerSecond, 0x64, true);
    cab->clock().advance(250);
    QCOMPARE(cab->lensPosition(), 3500.0);
    QVERIFY(cab->takeEvents().empty());
    // nextEventTimeMs reports the pending move end, so a driver can advance straight to the next
    // event.
    QVERIFY(cab->nextEventTimeMs() == 500.0);
    cab->clock().advance(250);
    const auto events = cab->takeEvents();
    QCOMPARE(int(events.size()), 1);
    QCOMPARE(int(events[0].type), int(CabinetEvent::Type::LensDone));
    QCOMPARE(events[0].tag, 0x64);
    QCOMPARE(events[0].timeMs, 500.0);
    QCOMPARE(cab->lensPosition(), 6000.0);
    QVERIFY(!cab->lensMoving());
    // Presets are absolute positions.
    cab->lensMoveTo(cab->focusPreset(2), VirtualCabinet::kLensStepsPerSecond, 0x75, true);
    cab->clock().advance(1000);
    QCOMPARE(cab->lensPosition(), double(cab->focusPreset(2)));
    QCOMPARE(cab->takeEvents().at(0).tag, 0x75);
}

void TestVirtualCabinet::lensStopsAtTheEndStops()
{
    // From 23000 the end stop lies within 1000 steps, so the 5000-step move is cut short and the
    // event is LensEndStop instead of LensDone.
    cab->setLensPosition(23000);
    cab->lensMove(+1, 5000, VirtualCabinet::kLensStepsPerSecond, 0x64, false);
    cab->clock().advance(100);
    auto events = cab->takeEvents();
    QCOMPARE(int(events.size()), 1);
    QCOMPARE(int(events[0].type), int(CabinetEvent::Type::LensEndStop));
    QCOMPARE(cab->lensPosition(), double(SimGeometry::kLensMaxSteps));
    // Count 0 runs to the stop of its direction.
    cab->lensMove(-1, 0, VirtualCabinet::kLensStepsPerSecond, 0x63, true);
    cab->clock().advance(2399);
    QVERIFY(cab->takeEvents().empty());
    cab->clock().advance(1);
    events = cab->takeEvents();
    QCOMPARE(int(events.size()), 1);
    QCOMPARE(int(events[0].type), int(CabinetEvent::Type::LensEndStop));
    QCOMPARE(cab->lensPosition(), 0.0);
}

void TestVirtualCabinet::stoppedLensSendsNoEnding()
{
    cab->lensMove(+1, 10000, VirtualCabinet::kLensStepsPerSecond, 0x65, true);
    cab->clock().advance(300);
    // Stopping after 300 ms leaves the lens at 3000 and cancels the pending end event.
    cab->lensStop();
    cab->clock().advance(5000);
    QVERIFY(cab->takeEvents().empty());
    QCOMPARE(cab->lensPosition(), 3000.0);
    // A new move replaces the running one: only the second ends.
    cab->lensMove(+1, 1000, VirtualCabinet::kLensStepsPerSecond, 0x64, true);
    cab->clock().advance(50);
    cab->lensMove(-1, 1000, VirtualCabinet::kLensStepsPerSecond, 0x63, true);
    cab->clock().advance(1000);
    const auto events = cab->takeEvents();
    QCOMPARE(int(events.size()), 1);
    QCOMPARE(events[0].tag, 0x63);
    QCOMPARE(cab->lensPosition(), 2500.0);
}

void TestVirtualCabinet::sampleMotorsReachTheirPositions()
{
    // The floor moves 250 units per second, so 464 is reached after 1856 ms, inside the second
    // advance, and only one event is queued.
    cab->floorMove(+1, 464, 0x93);
    cab->clock().advance(1000);
    QCOMPARE(cab->floorPosition(), 250.0);
    cab->clock().advance(1000);
    QCOMPARE(cab->floorPosition(), 464.0);
    QCOMPARE(int(cab->takeEvents().size()), 1);
    // The sharp lens position follows the floor.
    QCOMPARE(cab->bestFocusPosition(), SimOptics::bestFocusForFloor(464) + cab->scene()->focusOffset);
    // The drawer covers half its travel in one second; stopSampleMotors halts it at 0.5 and, like
    // lensStop, queues no event.
    cab->drawerMoveTo(1.0, 0x90);
    cab->clock().advance(1000);
    cab->stopSampleMotors();
    cab->clock().advance(5000);
    QCOMPARE(cab->drawerPosition(), 0.5);
    QVERIFY(cab->takeEvents().empty());
}

void TestVirtualCabinet::doorChangesAreEvents()
{
    cab->setDoorOpen(true);
    cab->setDoorOpen(true); // no change, no second event
    // The clock is still at 0, so the close is due at 2000 ms, which nextEventTimeMs then reports.
    cab->scheduleDoor(false, 2000);
    auto events = cab->takeEvents();
    QCOMPARE(int(events.size()), 1);
    QCOMPARE(int(events[0].type), int(CabinetEvent::Type::DoorOpened));
    QVERIFY(cab->doorOpen());
    QCOMPARE(cab->nextEventTimeMs(), 2000.0);
    cab->clock().advance(2000);
    events = cab->takeEvents();
    QCOMPARE(int(events.size()), 1);
    QCOMPARE(int(events[0].type), int(CabinetEvent::Type::DoorClosed));
    QVERIFY(!cab->doorOpen());
}

void TestVirtualCabinet::exposureSegmentsFollowChanges()
{
    // Timeline: white light from 0 to 300 ms, then off; a 1000-step lens move from 300 to 400 ms;
    // door open at 500 ms; clock at 1000 ms.
    cab->setLight(SimLight::WhiteUp);
    cab->clock().advance(300);
    cab->setLight(SimLight::Off);
    cab->lensMove(+1, 1000, VirtualCabinet::kLensStepsPerSecond, 0x64, true);
    cab->clock().advance(200);
    cab->setDoorOpen(true);
    cab->clock().advance(500);
    // The window from 100 to 1000 ms splits at the light change (300) and the door change (500),
    // giving 200, 200 and 500 ms; the lens move ending at 400 adds no split here.
    const auto segs = cab->exposureSegments(100, 1000);
    QCOMPARE(int(segs.size()), 3);
    QCOMPARE(int(segs[0].state.light), int(SimLight::WhiteUp));
    QCOMPARE(segs[0].durationMs, 200.0);
    QCOMPARE(int(segs[1].state.light), int(SimLight::Off));
    QCOMPARE(segs[1].durationMs, 200.0);
    QCOMPARE(segs[1].state.focusPosition, 1000.0); // the lens halfway through its move
    QVERIFY(segs[2].state.doorOpen);
    QCOMPARE(segs[2].durationMs, 500.0);
}

void TestVirtualCabinet::sensorCoolsTowardsTheSetPoint()
{
    QCOMPARE(cab->sensorCelsius(), VirtualCabinet::kAmbientCelsius);
    cab->setSensorSetPoint(-30);
    // The sensor approaches the set point exponentially, so after one time constant it sits at -30
    // + 52 e^-1, about -10.9 °C, where 52 is the gap from ambient 22 °C down to -30.
    cab->clock().advance(int64_t(VirtualCabinet::kCoolingTimeConstantMs));
    const double oneTau = cab->sensorCelsius();
    QVERIFY(std::abs(oneTau - (-30 + 52 * std::exp(-1.0))) < 0.01);
    // After six time constants in all, the remaining gap is 52 e^-6, about 0.13 °C, inside the 0.2
    // tolerance.
    cab->clock().advance(int64_t(5 * VirtualCabinet::kCoolingTimeConstantMs));
    QVERIFY(std::abs(cab->sensorCelsius() + 30) < 0.2);
}

void TestVirtualCabinet::sceneSelection()
{
    QCOMPARE(cab->scene()->id, QString(VirtualCabinet::kDefaultScene));
    QString error;
    QVERIFY(cab->loadScene("dna_gel", &error));
    // The renderer switches to the newly loaded scene as well.
    QCOMPARE(cab->renderer().scene()->id, QString("dna_gel"));
    // A failed load names the unknown id and keeps the scene that was loaded before.
    QVERIFY(!cab->loadScene("no_such_scene", &error));
    QVERIFY(error.contains("no_such_scene"));
    QCOMPARE(cab->scene()->id, QString("dna_gel"));
}

QTEST_GUILESS_MAIN(TestVirtualCabinet)
#include "tst_virtual_cabinet.moc"
