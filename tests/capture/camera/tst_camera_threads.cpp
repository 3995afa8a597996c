// The camera on its own worker thread: a whole session on a scaled clock, and stops and
// destruction at the moments where the worker waits longest (start-up, preview frame wait,
// capture frame wait, auto-exposure test frame), which must end at once and free nothing the
// worker still uses. Run under ThreadSanitizer as well.
#include "IsolatedTestMode.h"
#include "WzTestCamera.h"

#include <QtTest>

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <memory>
#include <mutex>
#include <thread>

using S = WzCameraState::CameraState;
using Step = WzTestCamera::Step;

namespace {
// Collects the states in the GUI thread (queued from the worker).
class StateLog : public QObject {
public:
    explicit StateLog(WzAbstractCamera *camera)
    {
        connect(camera, &WzAbstractCamera::cameraState, this, [this](S s) { states.append(s); });
    }
    bool has(S s) const { return states.contains(s); }
    QList<S> states;
};
} // namespace

class TestCameraThreads : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { enterIsolatedTestMode(); }

    void sessionOnTheWorkerThread()
    {
        QTemporaryDir dir;
        WzTestCamera camera;
        camera.clock().setScaled(200);
        camera.setSensorSize(QSize(64, 48));
        camera.setParam("ImagePath", dir.path());
        camera.setParam("ExposureMs", 20);
        StateLog log(&camera);
        QSignalSpy previews(&camera, &WzAbstractCamera::previewImageUpdated);

        camera.connectCamera();
        QTRY_VERIFY_WITH_TIMEOUT(log.has(S::Connected), 5000);
        QCOMPARE(camera.enablePreview(true), int(WzAbstractCamera::Accepted));
        QTRY_VERIFY_WITH_TIMEOUT(previews.count() >= 3, 5000);
        // The GUI side reads while the worker converts.
        QByteArray picture(64 * 48, 0);
        QSize size;
        for (int i = 0; i < 50; ++i) {
            camera.copyImage(reinterpret_cast<uchar *>(picture.data()), picture.size(), &size);
            QVector<quint16> marker;
            camera.getMarkerImage(marker, &size);
            camera.exposureMs();
            camera.leftExposureMs();
            QTest::qWait(1);
        }
        QCOMPARE(size, QSize(64, 48));

        // Several requests back to back; each is taken up once the previous one ended.
        for (int i = 0; i < 3; ++i) {
            const unsigned list[] = {30, 40};
            QCOMPARE(camera.startCapture(list, 2), int(WzAbstractCamera::Accepted));
            QTRY_COMPARE_WITH_TIMEOUT(log.states.count(S::CaptureFinished), 2 * (i + 1), 5000);
        }
        QList<WzCapturedFrame> frames;
        WzCapturedFrame f;
        while (camera.takeCapturedFrame(f))
            frames << f;
        QCOMPARE(frames.size(), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(frames[i].captureIndex, i % 2);

        QVERIFY(camera.disconnectCamera());
        QTRY_VERIFY_WITH_TIMEOUT(log.has(S::Disconnected), 5000);
        QCOMPARE(log.states.first(), S::Connecting);
        QCOMPARE(log.states.mid(log.states.size() - 2), (QList<S>{S::Disconnecting, S::Disconnected}));
        QVERIFY(!camera.isOpen());

        // Connecting again works.
        camera.connectCamera();
        QTRY_VERIFY_WITH_TIMEOUT(log.states.count(S::Connected) == 2, 5000);
    }

    // Real time on purpose: each of these waits would outlast the 5000 ms stop wait if a stop
    // request did not end it.
    void stopAtTheLongestWaits_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("destroy"); // destroy the camera instead of disconnecting it
        for (const bool destroy : {false, true}) {
            const QString how = destroy ? " (destroyed)" : " (disconnected)";
            QTest::newRow(qPrintable("start-up" + how)) << "start-up" << destroy;
            QTest::newRow(qPrintable("preview frame wait" + how)) << "preview" << destroy;
            QTest::newRow(qPrintable("capture frame wait" + how)) << "capture" << destroy;
            QTest::newRow(qPrintable("auto-exposure test frame" + how)) << "ae" << destroy;
            QTest::newRow(qPrintable("capture set-up" + how)) << "setup" << destroy;
        }
    }
    void stopAtTheLongestWaits()
    {
        QFETCH(QString, moment);
        QFETCH(bool, destroy);
        QTemporaryDir dir;
        auto camera = std::make_unique<WzTestCamera>();
        camera->setSensorSize(QSize(32, 24));
        camera->setParam("ImagePath", dir.path());
        camera->setArrival(WzTestCamera::Arrival::Never);
        camera->setPreviewArrival(WzTestCamera::Arrival::Never);
        StateLog log(camera.get());

        camera->connectCamera();
        if (moment != "start-up") {
            // Only the start-up runs scaled; the wait under test runs in real time.
            camera->clock().setScaled(1000);
            QTRY_VERIFY_WITH_TIMEOUT(log.has(S::Connected), 5000);
            camera->clock().setRealTime();
        }
        if (moment == "preview") {
            camera->enablePreview(true);
            QTRY_VERIFY_WITH_TIMEOUT(log.has(S::PreviewStarted), 5000);
        } else if (moment == "capture") {
            camera->startCapture(1u);
            QTRY_VERIFY_WITH_TIMEOUT(log.has(S::Image), 5000);
        } else if (moment == "ae") {
            camera->setParam("AE", true);
            camera->startCapture(1u);
            QTRY_VERIFY_WITH_TIMEOUT(camera->calls(Step::ExposureStart) == 1, 5000);
        } else if (moment == "setup") {
            camera->startCapture(1u);
            QTRY_VERIFY_WITH_TIMEOUT(log.has(S::CaptureInit), 5000);
        }
        if (destroy) {
            camera.reset(); // returns only once the worker has ended
            return;
        }
        QVERIFY(camera->disconnectCamera());
        QTRY_VERIFY_WITH_TIMEOUT(log.has(S::Disconnected), 5000);
        QVERIFY(!camera->isOpen());
        QCOMPARE(camera->calls(Step::Open), moment == "start-up" ? 0 : 1);
        if (moment == "capture" || moment == "ae" || moment == "setup")
            QVERIFY(log.has(S::CaptureAborted)); // the service learns that its request ended
    }

    void abortFromTheGuiThreadEndsTheFrameWait()
    {
        QTemporaryDir dir;
        WzTestCamera camera;
        camera.setSensorSize(QSize(32, 24));
        camera.setParam("ImagePath", dir.path());
        camera.setArrival(WzTestCamera::Arrival::Never);
        camera.clock().setScaled(1000);
        StateLog log(&camera);
        camera.connectCamera();
        QTRY_VERIFY_WITH_TIMEOUT(log.has(S::Connected), 5000);
        camera.clock().setRealTime();
        camera.startCapture(1u);
        QTRY_VERIFY_WITH_TIMEOUT(log.has(S::Image), 5000);
        camera.abortCapture();
        QTRY_VERIFY_WITH_TIMEOUT(log.has(S::CaptureAborted), 4000); // well before the 20 s limit
        QCOMPARE(log.states.count(S::CaptureAborting), 1);
        QCOMPARE(camera.startCapture(1u), int(WzAbstractCamera::Accepted));
    }

    void guiThreadReportsFollowTheWorkersEarlierOnes()
    {
        // The worker reports PreviewStarted while the GUI thread is busy; the stop asked for after
        // it must reach the receivers after it.
        QTemporaryDir dir;
        WzTestCamera camera;
        camera.clock().setScaled(1000);
        camera.setSensorSize(QSize(32, 24));
        camera.setParam("ImagePath", dir.path());
        StateLog log(&camera);
        camera.connectCamera();
        QTRY_VERIFY_WITH_TIMEOUT(log.has(S::Connected), 5000);
        QCOMPARE(camera.enablePreview(true), int(WzAbstractCamera::Accepted));
        // No event is processed here: the worker's report stays queued.
        QDeadlineTimer deadline(5000);
        while (camera.state() != S::PreviewStarted && !deadline.hasExpired())
            std::this_thread::yield();
        QCOMPARE(camera.state(), S::PreviewStarted);
        QCOMPARE(camera.enablePreview(false), int(WzAbstractCamera::Accepted));
        QTRY_VERIFY_WITH_TIMEOUT(log.has(S::PreviewStopped), 5000);
        const int started = log.states.indexOf(S::PreviewStarting);
        QCOMPARE(log.states.mid(started), (QList<S>{S::PreviewStarting, S::PreviewStarted, S::PreviewStopping,
                                                    S::PreviewStopped}));
    }

    void failedConnectEndsTheLoopAndConnectingAgainWorks()
    {
        QTemporaryDir dir;
        WzTestCamera camera;
        camera.clock().setScaled(1000);
        camera.setSensorSize(QSize(32, 24));
        camera.setParam("ImagePath", dir.path());
        camera.failStep(Step::Open, 1);
        StateLog log(&camera);
        QTest::ignoreMessage(QtWarningMsg, "No cameras found in the system");
        camera.connectCamera();
        QVERIFY(camera.isPolling());
        QTRY_VERIFY_WITH_TIMEOUT(log.has(S::CameraNotFound), 5000);
        // Nothing is left polling: the worker's loop and the frame timer have ended.
        QTRY_VERIFY_WITH_TIMEOUT(!camera.isPolling(), 5000);
        QCOMPARE(camera.phase(), WzWorkerPhase::Phase::Failed);
        QVERIFY(!log.has(S::Disconnected));
        QCOMPARE(camera.enablePreview(true), int(WzAbstractCamera::NotReady));
        camera.connectCamera();
        QTRY_VERIFY_WITH_TIMEOUT(log.has(S::Connected), 5000);
        QVERIFY(camera.isPolling());
        QCOMPARE(camera.calls(Step::Open), 2);
        QVERIFY(camera.disconnectCamera());
    }

    void destroyingACameraStuckInTheDeviceIsBounded()
    {
        // A device call that never returns: the destructor gives up after its wait, and the
        // program can go on (and quit). The stuck worker is left blocked for good.
        // Never unlocked, never freed: the stuck worker must not wake during the process's exit.
        static std::mutex *never = new std::mutex;
        static std::unique_lock<std::mutex> *held = new std::unique_lock<std::mutex>(*never);
        Q_UNUSED(held);
        static std::atomic<bool> stuck{false};
        auto *camera = new WzTestCamera;
        camera->clock().setScaled(1000);
        camera->setSensorSize(QSize(32, 24));
        camera->setStopWaitMs(100);
        camera->setStepHook([](Step step) {
            if (step == Step::PreviewStart) {
                stuck.store(true);
                std::lock_guard<std::mutex> blocked(*never);
            }
        });
        StateLog log(camera);
        camera->connectCamera();
        QTRY_VERIFY_WITH_TIMEOUT(log.has(S::Connected), 5000);
        camera->enablePreview(true);
        QTRY_VERIFY_WITH_TIMEOUT(stuck.load(), 5000);
        QTest::ignoreMessage(QtWarningMsg, "Camera thread did not end within 100 ms; leaving it behind");
        QElapsedTimer timer;
        timer.start();
        delete camera;
        QVERIFY(timer.elapsed() < 4000);
    }

    void frameDeliveredFromAnotherThread()
    {
        // The end-of-frame notification comes from a thread of the device.
        QTemporaryDir dir;
        WzTestCamera camera;
        camera.setSensorSize(QSize(32, 24));
        camera.setParam("ImagePath", dir.path());
        camera.setArrival(WzTestCamera::Arrival::Manual);
        camera.clock().setScaled(1000);
        std::thread device;
        camera.setStartHook([&](bool) { device = std::thread([&camera] { camera.signalEndOfFrame(); }); });
        StateLog log(&camera);
        camera.connectCamera();
        QTRY_VERIFY_WITH_TIMEOUT(log.has(S::Connected), 5000);
        camera.clock().setRealTime(); // the device thread may take its time; the wait allows 20 s
        camera.startCapture(5u);
        QTRY_VERIFY_WITH_TIMEOUT(log.has(S::CaptureFinished), 5000);
        device.join();
        WzCapturedFrame f;
        QVERIFY(camera.takeCapturedFrame(f));
        QVERIFY(QFileInfo::exists(f.imageFile));
    }
};

QTEST_MAIN(TestCameraThreads)
#include "tst_camera_threads.moc"
