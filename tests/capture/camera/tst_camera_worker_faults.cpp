// The worker loop where the camera misbehaves or requests cross the worker's own progress, pass by
// pass on a stepped clock: a stream that will not stop, a preview reset over such a stream, a
// series whose binning is changed under it, requests left while connecting fails, a camera that is
// lost and comes back, and an abort that comes while the last frame is being finished.
#include "IsolatedTestMode.h"
#include "CameraTestRig.h"

#include <QtTest>

using Step = WzTestCamera::Step;
using WzWorkerPhase::Phase;

namespace {
// Connected, previewing, one preview frame taken, states cleared.
void startPreview(CameraTestRig &rig)
{
    rig.connect();
    QCOMPARE(rig.camera.enablePreview(true), int(WzAbstractCamera::Accepted));
    rig.passes(2);
    QVERIFY(rig.camera.isStreaming());
    rig.take();
}
} // namespace

class TestCameraWorkerFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { enterIsolatedTestMode(); }

    // Every stop attempt is refused here. The worker retries with a wait between tries and finally
    // gives up and drops the camera. A capture asked for while the stop is still pending must then
    // be answered along with the disconnect.
    void refusedStopBacksOffAndEndsInALostCamera()
    {
        CameraTestRig rig;
        startPreview(rig);
        // -1 makes every stop attempt fail; lostCameraThatRefusedItsStopIsOpenedAfresh passes 0 to
        // clear it, and other tests pass the number of refusals before success.
        rig.camera.failStep(Step::PreviewStop, -1);
        // Both warnings must appear, since QTest::ignoreMessage fails the test if an expected
        // message never arrives.
        QTest::ignoreMessage(QtWarningMsg, "The camera refused to stop the preview; trying again");
        QTest::ignoreMessage(QtWarningMsg, "The camera refused to stop the preview; it is treated as lost");
        QCOMPARE(rig.camera.enablePreview(false), int(WzAbstractCamera::Accepted));
        rig.passes(50);
        const int early = rig.camera.calls(Step::PreviewStop);
        QVERIFY2(early >= 2 && early <= 6, qPrintable(QString::number(early))); // backs off, not once a pass
        // Still stopping after 50 passes: the worker has not given up yet, so the capture below
        // arrives while the stop is pending.
        QCOMPARE(rig.camera.phase(), Phase::StoppingPreview);

        // A capture asked for meanwhile waits for the stream, and ends with the camera.
        QCOMPARE(rig.camera.startCapture(100u), int(WzAbstractCamera::Accepted));
        // Up to 1000 passes for the remaining retries to run out and the camera to be dropped.
        QVERIFY(rig.runUntilState(S::Disconnected, 1000));
        // Extra passes show that nothing more is reported once disconnected.
        rig.passes(20);
        // The waiting capture is answered as aborted before the disconnect, and PreviewStopped
        // never appears because the stream never stopped.
        QCOMPARE(rig.take(), (QList<S>{S::PreviewStopping, S::CaptureAborted, S::Disconnected}));
        // Eight refused attempts in all before the camera is treated as lost.
        QCOMPARE(rig.camera.calls(Step::PreviewStop), 8);
        // Neither setup nor exposure was tried: the capture never got past the stream that would
        // not stop.
        QCOMPARE(rig.camera.calls(Step::ExposureStart), 0);
        QCOMPARE(rig.camera.calls(Step::CaptureSetup), 0);
        QCOMPARE(rig.camera.phase(), Phase::Lost);
        // Once lost, new requests get NotReady instead of being queued.
        QCOMPARE(rig.camera.enablePreview(true), int(WzAbstractCamera::NotReady));
        QCOMPARE(rig.camera.startCapture(10u), int(WzAbstractCamera::NotReady));
    }

    void captureWaitsUntilTheStreamStopped()
    {
        CameraTestRig rig;
        startPreview(rig);
        // Three refusals, so the fourth stop attempt succeeds, which gives the 4 counted below.
        rig.camera.failStep(Step::PreviewStop, 3);
        QList<bool> streamingAtStart;
        // The hook records the stream state at each start; the expected {false} shows the single
        // start came only after the stop went through.
        rig.camera.setStartHook([&](bool) { streamingAtStart << rig.camera.isStreaming(); });
        QTest::ignoreMessage(QtWarningMsg, "The camera refused to stop the preview; trying again");
        QCOMPARE(rig.camera.startCapture(100u), int(WzAbstractCamera::Accepted));
        QVERIFY(rig.runUntilState(S::CaptureFinished));
        QCOMPARE(rig.take(), (QList<S>{S::PreviewStopping, S::PreviewStopped, S::CaptureInit, S::Exposure, S::Image,
                                       S::CaptureFinished}));
        QCOMPARE(rig.camera.calls(Step::PreviewStop), 4);
        QCOMPARE(streamingAtStart, QList<bool>{false});
        QCOMPARE(rig.frames().size(), 1);
    }

    void resetNeverRestartsAStreamThatDidNotStop()
    {
        CameraTestRig rig;
        startPreview(rig);
        // One refusal: the stop that begins the reset fails once.
        rig.camera.failStep(Step::PreviewStop, 1);
        QTest::ignoreMessage(QtWarningMsg, "The camera refused to stop the preview; trying again");
        rig.camera.resetPreview();
        // After one pass the refused stop leaves the old stream running, and no second start has
        // been made.
        rig.camera.runOnePass();
        QCOMPARE(rig.camera.calls(Step::PreviewStart), 1);
        QVERIFY(rig.camera.isStreaming());
        // The stop goes through after its back-off; only then the stream starts afresh.
        QVERIFY(rig.runUntil([&] { return rig.camera.calls(Step::PreviewStart) == 2; }, 20));
        // The refused try plus the one that succeeded.
        QCOMPARE(rig.camera.calls(Step::PreviewStop), 2);
        QVERIFY(rig.camera.isStreaming());
        QCOMPARE(rig.camera.phase(), Phase::Previewing);
        QVERIFY(rig.take().isEmpty()); // a reset is not reported
    }

    void seriesKeepsItsBinningWhateverThePreviewAsks()
    {
        CameraTestRig rig;
        // Binning 1 is set before connecting, so the series is started with it.
        rig.camera.setParam("Binning", 1);
        rig.connect();
        rig.take();
        // The service writes the binning of a preview before it asks; the preview is refused.
        rig.camera.setStartHook([&](bool) {
            rig.camera.setParam("Binning", 4);
            QCOMPARE(rig.camera.enablePreview(true), int(WzAbstractCamera::Busy));
        });
        const unsigned list[] = {100, 100, 100};
        QCOMPARE(rig.camera.startCapture(list, 3), int(WzAbstractCamera::Accepted));
        QVERIFY(rig.runUntil([&] { return rig.states.count(S::CaptureFinished) == 3; }));
        // All three frames started at binning 1, so the hook's change never reached the running
        // series.
        QCOMPARE(rig.camera.startedBinnings(), (QList<int>{1, 1, 1}));
        // Every frame has the same 64x48 size, so none was taken at the hook's binning.
        for (const WzCapturedFrame &f : rig.frames())
            QCOMPARE(f.size, QSize(64, 48));
    }

    void requestsLeftWhileConnectingAreAnsweredWhenItFails()
    {
        CameraTestRig rig;
        // Opening fails, so connecting ends with CameraNotFound.
        rig.camera.failStep(Step::Open);
        // The worker enters Connecting here, and startUp makes the attempt, which leaves room to
        // place the preview request in between.
        rig.camera.connectForManualRun();
        QCOMPARE(rig.camera.phase(), Phase::Connecting);
        QCOMPARE(rig.camera.enablePreview(true), int(WzAbstractCamera::Accepted));
        QTest::ignoreMessage(QtWarningMsg, "No cameras found in the system");
        rig.camera.startUp();
        // The preview asked for during connecting is answered with PreviewStopped after the
        // failure, so it is not left without a reply.
        QCOMPARE(rig.take(), (QList<S>{S::Connecting, S::PreviewStarting, S::Connecting, S::CameraNotFound,
                                       S::PreviewStopped}));
        QCOMPARE(rig.camera.phase(), Phase::Failed);
        QCOMPARE(rig.camera.enablePreview(true), int(WzAbstractCamera::NotReady));
        // runOnePass returns false once the worker has failed.
        QVERIFY(!rig.camera.runOnePass()); // the loop has nothing to serve
        QCOMPARE(rig.camera.calls(Step::PreviewStart), 0);
    }

    void lostCameraRefusesRequestsUntilItAnswersAgain()
    {
        CameraTestRig rig;
        rig.connect();
        rig.take();
        // While lost the camera does not answer, and within 100 passes the worker reports
        // Disconnected.
        rig.camera.setCameraLost(true);
        QTest::ignoreMessage(QtWarningMsg, "The camera does not answer");
        rig.passes(100);
        QCOMPARE(rig.take(), (QList<S>{S::Disconnected}));
        QCOMPARE(rig.camera.enablePreview(true), int(WzAbstractCamera::NotReady));
        QCOMPARE(rig.camera.startCapture(10u), int(WzAbstractCamera::NotReady));
        rig.passes(300);
        QVERIFY(rig.take().isEmpty());
        // Open was called only for the first connect; 300 passes while lost added no call.
        QCOMPARE(rig.camera.calls(Step::Open), 1);

        rig.camera.setCameraLost(false);
        QVERIFY(rig.runUntilState(S::Connected, 200));
        QCOMPARE(rig.take(), (QList<S>{S::Connected}));
        QCOMPARE(rig.camera.calls(Step::Open), 2); // connected afresh
        QVERIFY(rig.camera.isOpen());
        QCOMPARE(rig.camera.enablePreview(true), int(WzAbstractCamera::Accepted));
        rig.camera.runOnePass();
        // The reopened camera serves a preview request just as a fresh connection would.
        QCOMPARE(rig.take(), (QList<S>{S::PreviewStarting, S::PreviewStarted}));
    }

    void lostCameraThatRefusedItsStopIsOpenedAfresh()
    {
        CameraTestRig rig;
        startPreview(rig);
        rig.camera.failStep(Step::PreviewStop, -1);
        QTest::ignoreMessage(QtWarningMsg, "The camera refused to stop the preview; trying again");
        QTest::ignoreMessage(QtWarningMsg, "The camera refused to stop the preview; it is treated as lost");
        rig.camera.enablePreview(false);
        QVERIFY(rig.runUntilState(S::Disconnected, 1000));
        // Clearing the failure lets the reopened camera stop normally.
        rig.camera.failStep(Step::PreviewStop, 0);
        QVERIFY(rig.runUntilState(S::Connected, 200));
        // The stream that would not stop is gone after reopening.
        QVERIFY(!rig.camera.isStreaming());
        QCOMPARE(rig.camera.calls(Step::Open), 2);
        QCOMPARE(rig.camera.startCapture(10u), int(WzAbstractCamera::Accepted));
        QVERIFY(rig.runUntilState(S::CaptureFinished));
    }

    void abortWhileTheLastFrameIsFinishedIsTooLate()
    {
        CameraTestRig rig;
        rig.connect();
        rig.take();
        // The abort is fired at ExposureFinish only after Image has been reported, that is, while
        // the single frame is being finished.
        rig.camera.setStepHook([&](Step step) {
            if (step == Step::ExposureFinish && rig.states.contains(S::Image))
                rig.camera.abortCapture();
        });
        rig.camera.startCapture(100u);
        QVERIFY(rig.runUntilState(S::CaptureFinished));
        rig.passes(3);
        // The hook is removed before the next capture, so it cannot fire again there.
        rig.camera.setStepHook({});
        QCOMPARE(rig.take(), (QList<S>{S::CaptureInit, S::Exposure, S::Image, S::CaptureFinished}));
        QCOMPARE(rig.frames().size(), 1);
        // No ExposureAbort reached the camera, because the abort came too late to act on.
        QCOMPARE(rig.camera.calls(Step::ExposureAbort), 0);
        // Nothing of the late abort is left for the next request.
        QCOMPARE(rig.camera.startCapture(100u), int(WzAbstractCamera::Accepted));
        QVERIFY(rig.runUntilState(S::CaptureFinished));
        QCOMPARE(rig.take(), (QList<S>{S::CaptureInit, S::Exposure, S::Image, S::CaptureFinished}));
    }
};

// QTEST_MAIN creates the application object QtTest needs and runs the private slots in declaration
// order.
QTEST_MAIN(TestCameraWorkerFaults)
#include "tst_camera_worker_faults.moc"
