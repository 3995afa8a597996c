// The instrument object driving the virtual cabinet's controller board through the real worker:
// the exact commands of every operation, the board's replies and events as signals, the timers,
// the "vid_pid" option, the ini frame overrides, unplugging, late replies and shutdown.
#include "FakeUsbBackend.h"
#include "McuTestSupport.h"
#include "VirtualCabinet.h"
#include "VirtualControllerBackend.h"
#include "WzMcuFrames.h"
#include "WzDatabaseService.h"

#include <QJsonArray>
#include <QJsonObject>

class TestMcuQml : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDataHome> m_home;
    std::unique_ptr<VirtualCabinet> m_cabinet;
    std::shared_ptr<VirtualControllerBackend> m_board;
    std::unique_ptr<McuRig> m_rig;

    WzMcuQml &mcu() { return *m_rig->mcu; }
    // Commands queued by one call.
    QStringList commandsOf(const std::function<void()> &call)
    {
        m_rig->takeLog();
        call();
        return m_rig->takeLog();
    }
    bool waitSwitched(const QString &what, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return m_rig->switched.contains(what); }, timeoutMs);
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        QVERIFY(m_home->isValid());
        m_cabinet = std::make_unique<VirtualCabinet>();
        m_cabinet->clock().setStepped();
        m_board = std::make_shared<VirtualControllerBackend>(*m_cabinet);
        m_rig = std::make_unique<McuRig>(m_board);
    }
    void cleanup()
    {
        m_rig.reset(); // the destructor shuts the worker down
        QCOMPARE(m_board->openHandles(), 0);
        m_board.reset();
        m_cabinet.reset();
        m_home.reset();
    }

    void startUpFindsAndOpensTheController()
    {
        QSignalSpy opened(&mcu(), &WzMcuQml::opened);
        QSignalSpy available(&mcu(), &WzMcuQml::availableCountChanged);
        QVERIFY(!mcu().connected());
        QCOMPARE(mcu().getOpenId(), -1);
        QVERIFY(m_rig->connect_());
        QCOMPARE(m_rig->takeLog(), (QStringList{"libusb_init", "enum_devices,22945,6100", "open_device,1,7"}));
        QCOMPARE(mcu().availableCount(), 1);
        QCOMPARE(available.count(), 1);
        const QJsonObject device = mcu().devices().at(0).toObject();
        QCOMPARE(device.value("sn").toString(), QStringLiteral("NVC-0A17D4-0301"));
        QCOMPARE(device.value("vid").toInt(), 0x59A1);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("NVC-0A17D4-0301"));
        QCOMPARE(mcu().getOpenId(), 0);
        QVERIFY(m_rig->responses.contains("libusb_init"));
    }

    void everyOperationQueuesItsExactFrame()
    {
        QVERIFY(m_rig->connect_());
        const QString p = "send_data,0,";
        const struct {
            const char *name;
            std::function<void()> call;
            QStringList expected;
        } cases[] = {
            {"aperture 9 wraps to 2", [this] { mcu().switchAperture(9); }, {p + "5a,a5,00,02,01,55,aa,bb"}},
            {"aperture 0", [this] { mcu().switchAperture(0); }, {p + "5a,a5,00,02,01,57,aa,bb"}},
            {"filter 9 wraps to 1", [this] { mcu().switchFilterWheel(9); }, {p + "5a,a5,00,02,02,6d,aa,bb"}},
            {"filter 7", [this] { mcu().switchFilterWheel(7); }, {p + "5a,a5,00,02,02,73,aa,bb"}},
            {"focus preset 3", [this] { mcu().switchFocus(3); }, {p + "5a,a5,00,02,01,74,aa,bb"}},
            {"focus far 300", [this] { mcu().focusFar(300); }, {p + "5a,a5,00,04,01,65,01,2C,aa,bb"}},
            {"focus near clamps", [this] { mcu().focusNear(70000); }, {p + "5a,a5,00,04,01,62,FF,FF,aa,bb"}},
            {"focus start far", [this] { mcu().focusStartFar(); }, {p + "5a,a5,00,04,01,65,00,00,aa,bb"}},
            {"focus start near", [this] { mcu().focusStartNear(); }, {p + "5a,a5,00,04,01,62,00,00,aa,bb"}},
            {"drawer in", [this] { mcu().switchDrawer(0); }, {p + "5a,a5,00,04,0a,91,00,43,00,00,aa,bb"}},
            {"drawer out", [this] { mcu().switchDrawer(1); }, {p + "5a,a5,00,04,0a,90,00,86,00,00,aa,bb"}},
            {"drawer stop", [this] { mcu().switchDrawer(-1); }, {p + "5a,a5,00,02,0a,97,00,00,00,00,aa,bb"}},
            {"drawer 5", [this] { mcu().switchDrawer(5); }, {}},
            {"power-on tick", [this] { mcu().getPowerOnTick(); }, {p + "5a,a5,00,02,0a,a2,aa,bb"}},
            {"white up", [this] { mcu().switchLight("white_up", true); }, {p + "5a,a5,00,04,03,68,55,55,aa,bb"}},
            {"white down", [this] { mcu().switchLight("white_down", true); }, {p + "5a,a5,00,04,03,67,55,55,aa,bb"}},
            {"uv", [this] { mcu().switchLight("uv_penetrate", true); }, {p + "5a,a5,00,04,03,6b,ff,ff,aa,bb"}},
            {"uv force", [this] { mcu().switchLight("uv_penetrate_force", true); }, {p + "5a,a5,00,04,03,8b,ff,ff,aa,bb"}},
            {"blue", [this] { mcu().switchLight("blue_penetrate", true); }, {p + "5a,a5,00,04,03,67,55,55,aa,bb"}},
            {"blue force", [this] { mcu().switchLight("blue_penetrate_force", true); }, {p + "5a,a5,00,04,03,67,55,55,aa,bb"}},
            {"red", [this] { mcu().switchLight("red", true); }, {p + "5a,a5,00,04,03,7a,07,08,aa,bb"}},
            {"green", [this] { mcu().switchLight("green", true); }, {p + "5a,a5,00,04,03,79,07,08,aa,bb"}},
            {"blue epi", [this] { mcu().switchLight("blue", true); }, {p + "5a,a5,00,04,03,78,07,08,aa,bb"}},
            {"uv reflex 1", [this] { mcu().switchLight("uv_reflex1", true); }, {p + "5a,a5,00,04,03,76,07,08,aa,bb"}},
            {"uv reflex 2", [this] { mcu().switchLight("uv_reflex2", true); }, {p + "5a,a5,00,04,03,74,07,08,aa,bb"}},
            {"off", [this] { mcu().switchLight("red", false); }, {p + "5a,a5,00,02,03,75,aa,bb"}},
            {"unknown light", [this] { mcu().switchLight("uv_reflex", true); }, {}},
            {"negative aperture", [this] { mcu().switchAperture(-1); }, {}},
            {"negative filter", [this] { mcu().switchFilterWheel(-3); }, {}},
            {"negative focus preset", [this] { mcu().switchFocus(-1); }, {}},
            {"raw", [this] { mcu().exec("send_data,0,5a,a5,0,2,a,e3,aa,bb"); }, {"send_data,0,5a,a5,0,2,a,e3,aa,bb"}},
        };
        for (const auto &c : cases)
            QVERIFY2(commandsOf(c.call) == c.expected, c.name);

        QCOMPARE(mcu().aperture(), 0);
        QCOMPARE(mcu().filter(), 7);
        QVERIFY(m_rig->waitResponse("data_received,5a,a5,0,5,a,e3,17,6,12,aa,bb"));
        // The board understood every frame that went out.
        QTRY_COMPARE(m_board->acceptedFrames(), 26);
        QCOMPARE(m_board->rejectedFrames(), 0);
        QCOMPARE(m_cabinet->filter(), 7);
        QCOMPARE(m_cabinet->aperture(), 0);
        QCOMPARE(m_cabinet->light(), SimLight::Off);
        QCOMPARE(m_rig->errors, QStringList{"unknown light type: uv_reflex"});
        QCOMPARE(mcu().latestLightType(), QStringLiteral("red")); // the rejected type left no trace
    }

    void nothingIsSentWhileNoDeviceIsOpen()
    {
        mcu().init();
        QTRY_VERIFY(m_rig->responses.join("").contains("enum_devices"));
        m_rig->takeLog();
        mcu().switchLight("white_up", true);
        mcu().switchAperture(1);
        mcu().switchFilterWheel(1);
        mcu().switchFocus(1);
        mcu().focusFar(10);
        mcu().focusStartNear();
        mcu().focusStop();
        mcu().switchDrawer(1);
        mcu().switchFloorUp(1);
        mcu().getPowerOnTick();
        QCOMPARE(m_rig->takeLog(), QStringList());
        QCOMPARE(mcu().latestLightType(), QString());
        QCOMPARE(mcu().currentFloor(), 0);
    }

    void lightRepliesBecomeSignals()
    {
        QVERIFY(m_rig->connect_());
        mcu().switchLight("white_up", true);
        QVERIFY(waitSwitched("white_up:on"));
        QCOMPARE(m_cabinet->light(), SimLight::WhiteUp);
        QVERIFY(mcu().latestLightOpened());

        // Blue transmitted light shares the white-down frame; its reply is reported under its name.
        mcu().switchLight("blue_penetrate", true);
        QVERIFY(waitSwitched("blue_penetrate:on"));
        QVERIFY(!m_rig->switched.contains("white_down:on"));
        mcu().switchLight("white_down", true);
        QVERIFY(waitSwitched("white_down:on"));
        mcu().switchLight("uv_penetrate", true);
        QVERIFY(waitSwitched("uv_penetrate:on"));

        QSignalSpy openedChanged(&mcu(), &WzMcuQml::latestLightOpenedChanged);
        mcu().switchLight("uv_penetrate", false);
        QVERIFY(waitSwitched("uv_penetrate:off"));
        QVERIFY(!mcu().latestLightOpened());
        QVERIFY(openedChanged.count() >= 2); // the request and the board's confirmation
        QCOMPARE(m_cabinet->light(), SimLight::Off);
    }

    // "Off" then "on" before the board has answered the "off" (a preview restarted after a capture):
    // the late "off" answer belongs to the earlier switch and must not mark the light that is now on
    // as off, or the lights-off rules of the door and the page would pass it by.
    void lateOffAnswerDoesNotHideTheLightSwitchedOnAfterIt_data()
    {
        QTest::addColumn<QString>("light");
        QTest::addColumn<int>("simLight");
        QTest::newRow("white_up") << "white_up" << int(SimLight::WhiteUp);
        QTest::newRow("uv_penetrate") << "uv_penetrate" << int(SimLight::UvPenetrate);
        // Sent as the white-down frame, which the board lights as such.
        QTest::newRow("blue_penetrate") << "blue_penetrate" << int(SimLight::WhiteDown);
        // Confirmed by its stand-in reply, not by the board: only the "off" is answered.
        QTest::newRow("uv_reflex1") << "uv_reflex1" << int(SimLight::UvReflex1);
    }
    void lateOffAnswerDoesNotHideTheLightSwitchedOnAfterIt()
    {
        QFETCH(QString, light);
        QFETCH(int, simLight);
        const auto settled = [this] {
            return QTest::qWaitFor([this] { return !mcu().lightReplyPending() && !mcu().virtualReplyPending(); }, 5000)
                && m_rig->fence();
        };
        QVERIFY(m_rig->connect_());
        mcu().switchLight(light, true);
        QVERIFY(waitSwitched(light + ":on"));
        QVERIFY(settled());
        m_rig->switched.clear();

        mcu().switchLight(light, false);
        mcu().switchLight(light, true);
        QVERIFY(settled());
        QTRY_COMPARE(int(m_cabinet->light()), simLight);
        QVERIFY(m_rig->errors.isEmpty());
        QCOMPARE(mcu().latestLightType(), light);
        QVERIFY(mcu().latestLightOpened());
        QCOMPARE(m_rig->switched.last(), light + ":on");

        // The reverse order ends off, and the believed light follows.
        mcu().switchLight(light, true);
        mcu().switchLight(light, false);
        QVERIFY(settled());
        QTRY_COMPARE(m_cabinet->light(), SimLight::Off);
        QVERIFY(!mcu().latestLightOpened());
        QCOMPARE(m_rig->switched.last(), light + ":off");

        // Lit again through a quick off/on: the door still switches the transmitted lights off.
        mcu().switchLight(light, false);
        mcu().switchLight(light, true);
        QVERIFY(settled());
        QVERIFY(mcu().latestLightOpened());
        m_rig->takeLog();
        m_cabinet->setDoorOpen(true);
        QTRY_VERIFY(m_rig->log.contains("<doorOpened>"));
        if (WzMcuFrames::offWhenDoorOpens(light))
            QTRY_COMPARE(m_cabinet->light(), SimLight::Off);
        else
            QCOMPARE(int(m_cabinet->light()), simLight);
    }

    // Answers matched to their own switches in a longer burst, with a slow board.
    void burstOfSwitchesEndsOnTheLastOne()
    {
        QVERIFY(m_rig->connect_());
        m_board->setReplyDelayMs(200);
        mcu().switchLight("white_down", true);
        mcu().switchLight("white_down", false);
        mcu().switchLight("uv_penetrate", true);
        mcu().switchLight("uv_penetrate", false);
        mcu().switchLight("white_up", true);
        QVERIFY(QTest::qWaitFor([this] {
            m_cabinet->clock().advance(100);
            return !mcu().lightReplyPending();
        }, 5000));
        QCOMPARE(m_cabinet->light(), SimLight::WhiteUp);
        QVERIFY(m_rig->errors.isEmpty());
        QCOMPARE(m_rig->switched, (QStringList{"white_down:on", "white_down:off", "uv_penetrate:on", "uv_penetrate:off",
                                               "white_up:on"}));
        QCOMPARE(mcu().latestLightType(), QStringLiteral("white_up"));
        QVERIFY(mcu().latestLightOpened());
    }

    // The board's late answer to white is older news than the red switched on after it: when a
    // later switch goes unanswered, the light shown goes back to red, not to white.
    void lateAnswerOfAnOlderSwitchDoesNotUndoANewerOne()
    {
        QVERIFY(m_rig->connect_());
        m_board->setReplyDelayMs(200);
        mcu().switchLight("white_up", true);
        mcu().switchLight("red", true);
        QVERIFY(m_rig->fence()); // both frames written and their sends reported
        m_cabinet->clock().advance(200);
        QVERIFY(waitSwitched("white_up:on"));
        QCOMPARE(mcu().latestLightType(), QStringLiteral("red"));
        QVERIFY(mcu().latestLightOpened());

        mcu().setLightReplyTimeoutForTest(200);
        m_board->setRepliesMissing(1);
        mcu().switchLight("red", false);
        QTRY_COMPARE(m_rig->errors, QStringList{"no reply from the controller"});
        QCOMPARE(mcu().latestLightType(), QStringLiteral("red"));
        QVERIFY(mcu().latestLightOpened());
    }

    void lightsWithoutReplyAreConfirmedAfter300msUnlessSwitchedOff()
    {
        QVERIFY(m_rig->connect_());
        mcu().switchLight("red", true);
        QVERIFY(!m_rig->switched.contains("red:on"));
        QVERIFY(waitSwitched("red:on", 2000));
        QCOMPARE(m_cabinet->light(), SimLight::Red);

        mcu().switchLight("green", true);
        mcu().switchLight("green", false);
        QVERIFY(waitSwitched("green:off"));
        // Once its timer has run out, the stand-in reply for green would have come.
        QTRY_VERIFY_WITH_TIMEOUT(!mcu().virtualReplyPending(), 5000);
        QVERIFY(!m_rig->switched.contains("green:on"));
    }

    void doorEventsAndUvSwitchedOffWhenTheDoorOpens()
    {
        QSignalSpy closed(&mcu(), &WzMcuQml::doorClosed);
        QVERIFY(m_rig->connect_());
        m_cabinet->setDoorOpen(true);
        QTRY_VERIFY(m_rig->log.contains("<doorOpened>"));
        m_cabinet->setDoorOpen(false);
        QTRY_COMPARE(closed.count(), 1);

        mcu().switchLight("uv_penetrate", true);
        QVERIFY(waitSwitched("uv_penetrate:on"));
        m_rig->takeLog();
        m_cabinet->setDoorOpen(true);
        QTRY_VERIFY(m_rig->log.contains("<doorOpened>"));
        QCOMPARE(m_rig->takeLog(), (QStringList{"send_data,0,5a,a5,00,02,03,75,aa,bb", "<doorOpened>"}));
        QTRY_COMPARE(m_cabinet->light(), SimLight::Off);
        m_cabinet->setDoorOpen(false);

        // The full-power variant is meant for work with the door open.
        mcu().switchLight("uv_penetrate_force", true);
        m_rig->takeLog();
        m_cabinet->setDoorOpen(true);
        QTRY_VERIFY(m_rig->log.contains("<doorOpened>"));
        QCOMPARE(m_rig->takeLog(), QStringList{"<doorOpened>"});
    }

    void powerOnTickIsReportedInSeconds()
    {
        QSignalSpy tick(&mcu(), &WzMcuQml::powerOnTick);
        QVERIFY(m_rig->connect_());
        m_cabinet->clock().advance(1800 * 1000);
        mcu().getPowerOnTick();
        QTRY_COMPARE(tick.count(), 1);
        QCOMPARE(tick.at(0).at(0).toInt(), 1800);
    }

    void filterRepetitionWaitsForQuietAndForTheFocusMotor()
    {
        QDateTime clock = QDateTime::currentDateTime();
        mcu().setClockForTest([&clock] { return clock; });
        QVERIFY(m_rig->connect_());
        const QString filterCmd = "send_data,0,5a,a5,00,02,02,6e,aa,bb";
        const auto tick = [this] { QMetaObject::invokeMethod(&mcu(), "setFilterTimerTimeout"); };
        const auto repeats = [&] { return m_rig->takeLog().count(filterCmd); };

        mcu().switchFilterWheel(2);
        m_rig->takeLog();
        clock = clock.addMSecs(5000);
        tick();
        QCOMPARE(repeats(), 0); // the option is off
        mcu().setRepeatSetFilter(true);
        tick();
        QCOMPARE(repeats(), 1);
        clock = clock.addMSecs(2999);
        tick();
        QCOMPARE(repeats(), 0);
        clock = clock.addMSecs(1);
        tick();
        QCOMPARE(repeats(), 1);

        // While the focus motor runs, nothing; its stop is repeated, then repetition resumes.
        mcu().focusStartFar();
        clock = clock.addMSecs(10000);
        tick();
        QCOMPARE(repeats(), 0);
        const QString stop = "send_data,0,5a,a5,00,02,01,67,aa,bb";
        mcu().focusStop();
        QTRY_COMPARE(m_rig->log.count(stop), 4);
        QTRY_VERIFY(!mcu().focusStopRepeating()); // no further stop can follow
        QCOMPARE(m_rig->takeLog().count(stop), 4);
        tick();
        QCOMPARE(repeats(), 0); // the stop counts as the last command
        clock = clock.addMSecs(3000);
        tick();
        QCOMPARE(repeats(), 1);

        // The power-on query pauses it until its answer comes.
        QSignalSpy powerOn(&mcu(), &WzMcuQml::powerOnTick);
        QVERIFY(m_rig->fence());
        m_board->setRepliesMissing(1);
        mcu().getPowerOnTick();
        clock = clock.addMSecs(5000);
        tick();
        QCOMPARE(repeats(), 0);
        mcu().getPowerOnTick();
        QTRY_COMPARE(powerOn.count(), 1);
        tick();
        QCOMPARE(repeats(), 1);
    }

    void floorMovesAreRelativeToTheLastFloor()
    {
        QVERIFY(m_rig->connect_());
        const QString p = "send_data,0,5a,a5,00,04,0a,";
        const auto settle = [this](int steps) {
            if (!m_rig->fence())
                return false;
            m_cabinet->clock().advance(10000);
            return QTest::qWaitFor([&] { return qRound(m_cabinet->floorPosition()) == steps; }, 5000);
        };
        QCOMPARE(commandsOf([this] { mcu().switchFloorUp(2); }), QStringList{p + "93,00,AA,02,00,aa,bb"});
        QVERIFY(settle(682));
        QCOMPARE(commandsOf([this] { mcu().switchFloorUp(3); }), QStringList{p + "93,00,3E,00,00,aa,bb"});
        QVERIFY(settle(744));
        QCOMPARE(commandsOf([this] { mcu().switchFloorUp(3); }), QStringList());
        QCOMPARE(commandsOf([this] { mcu().switchFloorUp(7); }), QStringList());
        QCOMPARE(mcu().currentFloor(), 3);
        QCOMPARE(commandsOf([this] { mcu().switchFloorUp(1); }), QStringList{p + "92,00,18,01,00,aa,bb"});
        QVERIFY(settle(464));
        QCOMPARE(commandsOf([this] { mcu().switchFloorUp(-10); }),
                 QStringList{"send_data,0,5a,a5,00,02,0a,97,00,00,00,00,aa,bb"});
        // From wherever it stopped only the way down to the end stop is known.
        QCOMPARE(commandsOf([this] { mcu().switchFloorUp(2); }), QStringList());
        QCOMPARE(commandsOf([this] { mcu().switchFloorUp(0); }), QStringList{p + "92,00,FF,03,00,aa,bb"});
        QVERIFY(settle(0));
        QCOMPARE(mcu().currentFloor(), 0);
    }

    void vidPidOptionSelectsTheDevices()
    {
        {
            WzDatabaseService db;
            QVERIFY(db.saveStrOption("vid_pid", "1234,abcd"));
        }
        m_board->addOtherDevice(0x1234, 0xABCD, 2, 5, "OTHER-1");
        mcu().init();
        QTRY_COMPARE(mcu().devices().size(), 1);
        QCOMPARE(m_rig->log.value(1), QStringLiteral("enum_devices,4660,43981"));
        QCOMPARE(mcu().devices().at(0).toObject().value("sn").toString(), QStringLiteral("OTHER-1"));
        mcu().uninit();

        {
            WzDatabaseService db;
            QVERIFY(db.saveStrOption("vid_pid", "59A1;17D4"));
        }
        m_rig->takeLog();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("vid_pid.*59A1;17D4.*using 59A1,17D4"));
        QVERIFY(m_rig->connect_());
        QCOMPARE(m_rig->log.value(1), QStringLiteral("enum_devices,22945,6100"));
        QCOMPARE(mcu().availableCount(), 1);
    }

    void iniOverridesTheUvReflexFrames()
    {
        m_rig.reset();
        setIni("UvReflex1", "5a,a5,00,04,03,76,01,02,aa,bb");
        setIni("UvReflex2", "5a,a5,00,04,03,74,zz,aa,bb");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("UvReflex2 is not a frame"));
        m_rig = std::make_unique<McuRig>(m_board);
        QVERIFY(m_rig->connect_());
        QCOMPARE(commandsOf([this] { mcu().switchLight("uv_reflex1", true); }),
                 QStringList{"send_data,0,5a,a5,00,04,03,76,01,02,aa,bb"});
        QCOMPARE(commandsOf([this] { mcu().switchLight("uv_reflex2", true); }),
                 QStringList{"send_data,0,5a,a5,00,04,03,74,07,08,aa,bb"});
        // Cached: a later edit is not seen.
        setIni("UvReflex1", "5a,a5,00,04,03,76,09,09,aa,bb");
        QCOMPARE(commandsOf([this] { mcu().switchLight("uv_reflex1", true); }),
                 QStringList{"send_data,0,5a,a5,00,04,03,76,01,02,aa,bb"});

        // Not cached: read at every switch-on.
        m_rig.reset();
        setIni("CachedIniCmd", false);
        m_rig = std::make_unique<McuRig>(m_board);
        QVERIFY(m_rig->connect_());
        QCOMPARE(commandsOf([this] { mcu().switchLight("uv_reflex1", true); }),
                 QStringList{"send_data,0,5a,a5,00,04,03,76,09,09,aa,bb"});
        setIni("UvReflex1", "5a,a5,00,04,03,76,03,04,aa,bb");
        QCOMPARE(commandsOf([this] { mcu().switchLight("uv_reflex1", true); }),
                 QStringList{"send_data,0,5a,a5,00,04,03,76,03,04,aa,bb"});
    }

    void unplugDuringReadDisconnects()
    {
        QSignalSpy connectedChanged(&mcu(), &WzMcuQml::connectedChanged);
        QVERIFY(m_rig->connect_());
        m_board->setUnplugged(true);
        QTRY_VERIFY(!mcu().connected());
        QCOMPARE(mcu().getOpenId(), -1);
        QCOMPARE(m_rig->errors, QStringList{"LIBUSB_ERROR_NO_DEVICE"});
        QCOMPARE(connectedChanged.count(), 2);
        QCOMPARE(commandsOf([this] { mcu().switchLight("white_up", true); }), QStringList());
        // A light that cannot come on is reported, not shown as on.
        QCOMPARE(m_rig->errors.last(), QStringLiteral("the controller is not connected"));
        QVERIFY(!mcu().latestLightOpened());

        // Plugged back in: found again (at a new address) and opened under a new id.
        m_board->setUnplugged(false);
        QSignalSpy listed(&mcu(), &WzMcuQml::devicesChanged);
        mcu().init();
        QTRY_COMPARE(listed.count(), 1);
        QCOMPARE(mcu().devices().size(), 1);
        const QJsonObject device = mcu().devices().at(0).toObject();
        mcu().openDevice(device.value("bus").toInt(), device.value("address").toInt());
        QTRY_VERIFY(mcu().connected());
        QCOMPARE(mcu().getOpenId(), 1);
        mcu().switchLight("white_up", true);
        QVERIFY(waitSwitched("white_up:on"));
    }

    void aStalledReadIsClearedAndReadingGoesOn()
    {
        QVERIFY(m_rig->connect_());
        // The board keeps stalling until the halt is cleared: a reply proves it was.
        m_board->stallNextRead();
        QVERIFY(m_rig->fence());
        mcu().switchLight("white_up", true);
        QVERIFY(waitSwitched("white_up:on"));
        QCOMPARE(m_rig->errors, QStringList());
        QVERIFY(mcu().connected());
    }

    void lateReplyArrivesWhenItIsDue()
    {
        QVERIFY(m_rig->connect_());
        m_board->setReplyDelayMs(1500);
        mcu().switchLight("white_up", true);
        QTRY_COMPARE(m_cabinet->light(), SimLight::WhiteUp);
        QVERIFY(m_rig->fence()); // everything the board sent so far has arrived
        QVERIFY(!m_rig->switched.contains("white_up:on"));
        m_cabinet->clock().advance(1500);
        QVERIFY(waitSwitched("white_up:on"));
    }

    // A switch the board never answers is an error after the timeout, and the light is shown as the
    // board last confirmed it; a late answer still counts.
    void missingLightReplyKeepsTheConfirmedLight()
    {
        mcu().setLightReplyTimeoutForTest(200);
        QVERIFY(m_rig->connect_());
        mcu().switchLight("white_up", true);
        QVERIFY(waitSwitched("white_up:on"));
        QVERIFY(m_rig->fence());
        m_board->setRepliesMissing(1);
        mcu().switchLight("uv_penetrate", true);
        QCOMPARE(mcu().latestLightType(), QStringLiteral("uv_penetrate"));
        QTRY_COMPARE(m_rig->errors, QStringList{"no reply from the controller"});
        QCOMPARE(mcu().latestLightType(), QStringLiteral("white_up"));
        QVERIFY(mcu().latestLightOpened());
        QVERIFY(!m_rig->switched.contains("uv_penetrate:on"));

        // Answered switches go on as before.
        mcu().switchLight("white_down", true);
        QVERIFY(waitSwitched("white_down:on"));
        QVERIFY(!mcu().lightReplyPending()); // answered: no time-out can follow
        QCOMPARE(m_rig->errors.size(), 1);
        QCOMPARE(mcu().latestLightType(), QStringLiteral("white_down"));

        // An answer that comes after the timeout sets the light it reports.
        m_board->setReplyDelayMs(1000);
        mcu().switchLight("uv_penetrate", false);
        QTRY_COMPARE(m_rig->errors.size(), 2);
        QVERIFY(mcu().latestLightOpened());
        m_cabinet->clock().advance(1000);
        QVERIFY(waitSwitched("white_down:off"));
        QVERIFY(!mcu().latestLightOpened());
    }

    void uninitClosesSoThatAReconnectCanClaimAgain()
    {
        QVERIFY(m_rig->connect_());
        QCOMPARE(m_board->openHandles(), 1);
        mcu().uninit();
        QVERIFY(!mcu().connected());
        QCOMPARE(mcu().getOpenId(), -1);
        QCOMPARE(m_board->openHandles(), 0);
        QCOMPARE(commandsOf([this] { mcu().switchAperture(1); }), QStringList());
        QVERIFY(m_rig->connect_());
        QCOMPARE(mcu().getOpenId(), 0); // a new worker counts from 0 again
        mcu().switchLight("white_up", true);
        QVERIFY(waitSwitched("white_up:on"));
        mcu().uninit();
        mcu().uninit(); // twice is harmless
    }

    void exitThreadFromTheConsoleShutsDownCleanly()
    {
        QVERIFY(m_rig->connect_());
        mcu().exec("exit_thread");
        QVERIFY(!mcu().connected());
        QCOMPARE(m_board->openHandles(), 0);
        QVERIFY(m_rig->connect_());
    }
};

// Failures the board does not produce on its own, from a scripted USB stack.
class TestMcuQmlFailures : public QObject {
    Q_OBJECT
private slots:
    void failedSendClearsThePendingLightAndIsReported()
    {
        TempDataHome home;
        auto usb = std::make_shared<FakeUsbBackend>();
        usb->addDevice({});
        McuRig rig(usb);
        QVERIFY(rig.connect_());
        usb->writeResult = UsbBackend::ErrorTimeout;
        rig.mcu->switchLight("red", true);
        QVERIFY(rig.mcu->latestLightOpened());
        QTRY_COMPARE(rig.errors, QStringList{"LIBUSB_ERROR_TIMEOUT"});
        QVERIFY(!rig.mcu->latestLightOpened());
        QTRY_VERIFY(!rig.mcu->virtualReplyPending());
        QCOMPARE(rig.switched, QStringList());
        QVERIFY(rig.mcu->connected()); // a write that timed out does not lose the device

        // An "off" that never reached the board leaves the light shown on, so lights-off rules still
        // send the next "off".
        usb->writeResult = 0;
        rig.mcu->switchLight("red", true);
        QTRY_VERIFY(rig.switched.contains("red:on"));
        usb->writeResult = UsbBackend::ErrorTimeout;
        rig.mcu->switchLight("red", false);
        QVERIFY(!rig.mcu->latestLightOpened());
        QTRY_COMPARE(rig.errors.size(), 2);
        QCOMPARE(rig.mcu->latestLightType(), QStringLiteral("red"));
        QVERIFY(rig.mcu->latestLightOpened());
    }

    void failedInitIsReported()
    {
        TempDataHome home;
        auto usb = std::make_shared<FakeUsbBackend>();
        usb->initResult = UsbBackend::ErrorAccess;
        McuRig rig(usb);
        QTest::ignoreMessage(QtWarningMsg, "Mcu, libusb_init failed: LIBUSB_ERROR_ACCESS");
        rig.mcu->init();
        QTRY_COMPARE(rig.errors, QStringList{"LIBUSB_ERROR_ACCESS"});
        QCOMPARE(rig.log, QStringList{"libusb_init"}); // no enumeration follows
    }

    // Replies the worker posted before uninit() belong to the stopped session: a late
    // "open_device" must not make the object connected, and after a new init() old answers must
    // not be matched with new sends.
    void repliesOfAStoppedSessionAreDropped()
    {
        TempDataHome home;
        auto usb = std::make_shared<FakeUsbBackend>();
        usb->addDevice({});
        McuRig rig(usb);
        QSignalSpy opened(rig.mcu.get(), &WzMcuQml::opened);
        QSignalSpy listed(rig.mcu.get(), &WzMcuQml::devicesChanged);
        rig.mcu->init();
        QTRY_VERIFY(listed.count() > 0);
        rig.mcu->openDevice(1, 7);
        rig.mcu->exec("send_data,0,5a,a5");
        // Without taking replies here, until the worker has written the frame: by then it has
        // answered the open, and that answer waits in this thread's queue.
        QElapsedTimer waited;
        waited.start();
        while (usb->writes().empty() && waited.elapsed() < 5000)
            QThread::msleep(1);
        QCOMPARE(usb->writes().size(), size_t(1));
        rig.mcu->uninit();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!rig.mcu->connected());
        QCOMPARE(rig.mcu->getOpenId(), -1);
        QCOMPARE(opened.count(), 0);
        QVERIFY(!rig.responses.join(' ').contains("open_device"));

        // A new session works as before.
        QVERIFY(rig.connect_());
        QCOMPARE(opened.count(), 1);
        rig.mcu->switchLight("red", true);
        QVERIFY(rig.fence());
        QVERIFY(rig.mcu->latestLightOpened());
        QCOMPARE(rig.errors, QStringList());
    }

    // init() again while the worker runs: the worker still answers the sends made before, and
    // they are matched with their own requests (a light that failed to go on is shown off).
    void initAgainKeepsMatchingEarlierSends()
    {
        TempDataHome home;
        auto usb = std::make_shared<FakeUsbBackend>();
        usb->addDevice({});
        McuRig rig(usb);
        QVERIFY(rig.connect_());
        usb->holdWrites(true);
        rig.mcu->switchLight("red", true);
        QTRY_VERIFY(usb->writeWaiting());
        rig.mcu->init();
        usb->writeResult = UsbBackend::ErrorTimeout;
        usb->holdWrites(false);
        QTRY_COMPARE(rig.errors, QStringList{"LIBUSB_ERROR_TIMEOUT"});
        QVERIFY(!rig.mcu->latestLightOpened());
        usb->writeResult = 0;
    }

    // A worker stuck in a USB call does not hold the GUI thread: uninit() gives up after its
    // bound, says so, and the worker ends on its own once the call returns.
    void uninitIsBoundedWhenTheWorkerHangs()
    {
        TempDataHome home;
        auto usb = std::make_shared<FakeUsbBackend>();
        usb->addDevice({});
        McuRig rig(usb);
        QVERIFY(rig.connect_());
        rig.mcu->setUninitWaitForTest(50);
        usb->holdWrites(true);
        rig.mcu->switchLight("red", true);
        QTRY_VERIFY(usb->writeWaiting());
        QTest::ignoreMessage(QtWarningMsg, "Mcu, the USB worker did not stop within 50 ms; it is left to end on its own");
        rig.mcu->uninit();
        QVERIFY(!rig.mcu->connected());
        QCOMPARE(rig.mcu->getOpenId(), -1);
        QCOMPARE(rig.errors.last(), QStringLiteral("the USB worker did not stop"));
        QCOMPARE(usb->exitCalls(), 0);

        usb->holdWrites(false);
        QTRY_COMPARE(usb->exitCalls(), 1);
        QCOMPARE(usb->openHandles(), 0);
        QCOMPARE(usb->violations(), 0);
    }

    void destructorShutsTheWorkerDown()
    {
        TempDataHome home;
        auto usb = std::make_shared<FakeUsbBackend>();
        usb->addDevice({});
        {
            McuRig rig(usb);
            QVERIFY(rig.connect_());
            QCOMPARE(usb->openHandles(), 1);
        }
        QCOMPARE(usb->openHandles(), 0);
        QCOMPARE(usb->exitCalls(), 1);
        QCOMPARE(usb->violations(), 0);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TestMcuQml t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestMcuQmlFailures t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_mcu_qml.moc"
