// The camera worker loop on the test camera, pass by pass on a stepped clock: the states of
// connect, preview, capture with and without auto exposure, abort at every stage and disconnect,
// refused requests, lost frames and failed device steps, and what each finished frame hands over.
#include "IsolatedTestMode.h"
#include "CameraTestRig.h"
#include "WzAutoExposure.h"

#include <QtTest>

using Step = WzTestCamera::Step;

namespace {
// Auto-exposure test frames with maximum 5800 and mean 1000 (2 x 2 block on 10 x 10); other frames
// from the default source.
void aeScene(const WzTestCamera::FrameRequest &r, quint16 *pixels)
{
    // Only auto-exposure test frames get the synthetic pattern; ordinary preview and capture
    // frames come from the default source, so the saved images and marker values look like those
    // in the other tests.
    if (!r.testFrame) {
        WzTestCamera::defaultFrame(r, pixels);
        return;
    }
    // Pixel count of the requested frame, whose size may differ from the sensor's when the test
    // frame uses its own binning.
    const int n = r.size.width() * r.size.height();
    std::fill(pixels, pixels + n, quint16(0));
    // Tile the 10 x 10 pattern so the mean stays 1000 on any size that is a multiple of 10.
    for (int y = 0; y < r.size.height(); ++y)
        for (int x = 0; x < r.size.width(); ++x) {
            // In each 10 x 10 tile the pixels at x and y 4..5 form the 2 x 2 peak: 4 pixels at
            // 5800 and 96 at 800 give a mean of (23200 + 76800) / 100 = 1000 and a maximum of
            // 5800. On 200 x 100, and on 100 x 50 at binning 2, the tiles fit exactly.
            const bool peak = (x % 10 == 4 || x % 10 == 5) && (y % 10 == 4 || y % 10 == 5);
            pixels[y * r.size.width() + x] = peak ? 5800 : 800;
        }
}
} // namespace

// Each slot builds its own CameraTestRig, so no camera, clock or state list carries over from one
// test to the next.
class TestCameraWorker : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test slot, as Qt Test calls initTestCase.
    void initTestCase() { enterIsolatedTestMode(); }

    // Start-up reports Connecting twice before Connected; after a disconnect the next pass returns
    // false, so the rig's loops stop, and shutDown then emits the closing states.
    void connectAndDisconnect()
    {
        CameraTestRig rig;
        rig.connect();
        QCOMPARE(rig.take(), (QList<S>{S::Connecting, S::Connecting, S::Connected}));
        QVERIFY(rig.camera.isReady());
        QVERIFY(rig.camera.isOpen());
        // Start-up moves the stepped clock by at least 1000 ms; the time checks further down build
        // on this figure.
        QVERIFY(rig.camera.clock().nowMs() >= 1000);
        QVERIFY(rig.camera.disconnectCamera());
        QVERIFY(!rig.camera.runOnePass());
        rig.camera.shutDown();
        QCOMPARE(rig.take(), (QList<S>{S::Disconnecting, S::Disconnected}));
        QVERIFY(!rig.camera.isOpen());
    }

    // After a failed open the camera refuses capture and preview with NotReady, and later passes
    // neither report a state nor try to start the device stream.
    void failedStartUpServesNothing()
    {
        CameraTestRig rig;
        rig.camera.failStep(Step::Open);
        QTest::ignoreMessage(QtWarningMsg, "No cameras found in the system");
        rig.connect();
        QCOMPARE(rig.take(), (QList<S>{S::Connecting, S::Connecting, S::CameraNotFound}));
        QCOMPARE(rig.camera.startCapture(100u), int(WzAbstractCamera::NotReady));
        QCOMPARE(rig.camera.enablePreview(true), int(WzAbstractCamera::NotReady));
        rig.passes(3);
        QVERIFY(rig.take().isEmpty());
        QCOMPARE(rig.camera.calls(Step::PreviewStart), 0);
    }

    // The capture is accepted in the gap between connectForManualRun and startUp, so it is pending
    // when the open fails; it must still be closed with CaptureAborted after CameraNotFound.
    void requestLeftWhileConnectingIsEndedWhenConnectingFails()
    {
        CameraTestRig rig;
        rig.camera.failStep(Step::Open);
        rig.camera.connectForManualRun();
        QCOMPARE(rig.camera.startCapture(100u), int(WzAbstractCamera::Accepted));
        // Both messages are registered before startUp, because Qt Test only ignores messages
        // announced before they are printed.
        QTest::ignoreMessage(QtWarningMsg, "No cameras found in the system");
        QTest::ignoreMessage(QtWarningMsg, "Capture refused: the camera could not be connected");
        rig.camera.startUp();
        QCOMPARE(rig.take(), (QList<S>{S::Connecting, S::Connecting, S::CameraNotFound, S::CaptureAborted}));
    }

    // Binning 2 on the 64 x 48 sensor gives the 32 x 24 preview checked below.
    void previewFramesReachTheService()
    {
        CameraTestRig rig;
        rig.camera.setParam("Binning", 2);
        rig.camera.setParam("ExposureMs", 50);
        QSignalSpy updated(&rig.camera, &WzAbstractCamera::previewImageUpdated);
        rig.connect();
        rig.take();
        QVector<quint16> marker;
        QSize markerSize;
        QTest::ignoreMessage(QtWarningMsg, "getMarkerImage, buffer nullptr");
        // With no preview run yet there is no marker buffer at all, which differs from the empty
        // buffer reported once the preview has started.
        QCOMPARE(rig.camera.getMarkerImage(marker, &markerSize), int(WzAbstractCamera::MarkerNoBuffer));

        QCOMPARE(rig.camera.enablePreview(true), int(WzAbstractCamera::Accepted));
        rig.camera.runOnePass();
        QCOMPARE(rig.take(), (QList<S>{S::PreviewStarting, S::PreviewStarted}));
        QTest::ignoreMessage(QtWarningMsg, "getMarkerImage, buffer length 0");
        // The stream is running but no frame has been converted yet, so the buffer exists with
        // length 0.
        QCOMPARE(rig.camera.getMarkerImage(marker, &markerSize), int(WzAbstractCamera::MarkerEmpty));

        rig.camera.runOnePass(); // waits for and converts one frame
        // The slot is invoked by name; it emits previewImageUpdated for a new frame, and the
        // second call with no new frame in between emits nothing.
        QMetaObject::invokeMethod(&rig.camera, "handleTimerFired");
        QCOMPARE(updated.count(), 1);
        QMetaObject::invokeMethod(&rig.camera, "handleTimerFired");
        QCOMPARE(updated.count(), 1); // one signal per frame

        QSize size;
        // A null buffer copies nothing but still reports the size, so a caller can learn how large
        // a buffer to pass.
        QCOMPARE(rig.camera.copyImage(nullptr, 0, &size), 0);
        QCOMPARE(size, QSize(32, 24));
        QByteArray small(100, 0);
        // 100 bytes are fewer than 32 x 24 = 768, so nothing is copied.
        QCOMPARE(rig.camera.copyImage(reinterpret_cast<uchar *>(small.data()), small.size(), &size), 0);
        QByteArray picture(32 * 24, 0);
        // A large enough buffer returns the byte count, one byte per pixel.
        QCOMPARE(rig.camera.copyImage(reinterpret_cast<uchar *>(picture.data()), picture.size(), &size), 32 * 24);
        // Values 4100..4115 (gradient 0..15): stretched from the minimum, narrower than 254 steps.
        QCOMPARE(uchar(picture[0]), uchar(0));
        QCOMPARE(uchar(picture[1]), uchar(255));
        QCOMPARE(rig.camera.getMarkerImage(marker, &markerSize), int(WzAbstractCamera::MarkerOk));
        QCOMPARE(markerSize, QSize(32, 24));
        QCOMPARE(marker.size(), 32 * 24);
        // 100 + 20 x 50 x 4 = 4100, the lowest of the 4100..4115 values named above.
        QCOMPARE(int(marker[0]), 100 + 20 * 50 * 4); // the raw frame: bias + level, gradient 0
        // The reported width is the binned one, matching the preview size.
        QCOMPARE(rig.camera.param("imageWidth").toInt(), 32);

        QCOMPARE(rig.camera.enablePreview(false), int(WzAbstractCamera::Accepted));
        rig.camera.runOnePass();
        QCOMPARE(rig.take(), (QList<S>{S::PreviewStopping, S::PreviewStopped}));
        QVERIFY(!rig.camera.isStreaming());
    }

    // Each enablePreview(false) must produce a stop report, even when the stream never started or
    // is not running.
    void everyPreviewStopIsAnswered()
    {
        // A stop before the worker started the stream, and a stop with nothing running.
        CameraTestRig rig;
        rig.connect();
        rig.take();
        rig.camera.enablePreview(true);
        rig.camera.enablePreview(false);
        rig.camera.runOnePass();
        // Start and stop are handled in the same pass, so the device stream is never started.
        QCOMPARE(rig.take(), (QList<S>{S::PreviewStarting, S::PreviewStopping, S::PreviewStopped}));
        QCOMPARE(rig.camera.calls(Step::PreviewStart), 0);
        rig.camera.enablePreview(false);
        rig.camera.runOnePass();
        QCOMPARE(rig.take(), (QList<S>{S::PreviewStopping, S::PreviewStopped}));
    }

    // A failed stream start ends with PreviewStopped and no PreviewStarted, and the request is
    // dropped instead of being retried on later passes.
    void failedPreviewStartsAndResets()
    {
        CameraTestRig rig;
        rig.connect();
        rig.take();
        rig.camera.failStep(Step::PreviewStart, 1);
        rig.camera.enablePreview(true);
        rig.passes(3);
        QCOMPARE(rig.take(), (QList<S>{S::PreviewStarting, S::PreviewStopped}));
        QCOMPARE(rig.camera.calls(Step::PreviewStart), 1); // the request was dropped, not retried

        rig.camera.enablePreview(true);
        rig.camera.runOnePass();
        QVERIFY(rig.camera.isStreaming());
        rig.take();
        rig.camera.failStep(Step::PreviewStart, 1);
        // The reset makes one start attempt of its own; it fails, so the preview ends stopped and
        // the two passes that follow add no attempt: 1 failed, 1 successful and this one make 3
        // calls.
        rig.camera.resetPreview();
        rig.camera.runOnePass();
        QCOMPARE(rig.take(), (QList<S>{S::PreviewStopped}));
        QVERIFY(!rig.camera.isStreaming());
        rig.passes(2);
        QCOMPARE(rig.camera.calls(Step::PreviewStart), 3);
    }

    void singleCapture()
    {
        CameraTestRig rig;
        rig.camera.setParam("SampleName", "gel");
        QSignalSpy finished(&rig.camera, &WzAbstractCamera::captureFinished);
        rig.connect();
        rig.take();
        const unsigned zero = 0;
        // A 0 ms request is accepted; the exposure checks below show how it runs.
        QCOMPARE(rig.camera.startCapture(zero), int(WzAbstractCamera::Accepted));
        // Given while the first request is still pending, the empty list is reported as
        // EmptyRequest, not Busy.
        QCOMPARE(rig.camera.startCapture(nullptr, 0), int(WzAbstractCamera::EmptyRequest));
        QVERIFY(rig.runUntilState(S::CaptureFinished));
        QCOMPARE(rig.take(), (QList<S>{S::CaptureInit, S::Exposure, S::Image, S::CaptureFinished}));
        QCOMPARE(rig.camera.startedExposures(), QList<int>{1}); // 0 ms exposes for 1 ms

        const QList<WzCapturedFrame> frames = rig.frames();
        QCOMPARE(frames.size(), 1);
        const WzCapturedFrame &f = frames[0];
        QVERIFY(QFileInfo::exists(f.imageFile));
        QVERIFY(QFileInfo(f.imageFile).fileName().startsWith("gel_"));
        // A single capture's name is sample, date and exposure; only series frames carry a frame
        // number.
        QVERIFY(QFileInfo(f.imageFile).fileName().endsWith("_1ms.tif")); // no frame number
        QVERIFY(QFileInfo::exists(f.thumbFile));
        QCOMPARE(f.captureIndex, 0);
        QCOMPARE(f.captureCount, 1);
        QCOMPARE(f.size, QSize(64, 48));
        QVERIFY(!f.hasMarkerGray); // no preview ran
        QCOMPARE(rig.camera.imageFile(), f.imageFile);
        QCOMPARE(rig.camera.capturedCount(), 1);
        // captureFinished goes out on the timer tick, not straight from the worker pass.
        QMetaObject::invokeMethod(&rig.camera, "handleTimerFired");
        QCOMPARE(finished.count(), 1);
    }

    // A capture request while the preview streams first stops it, and the last preview frame
    // supplies the marker grey levels of the captured frame.
    void captureStopsThePreviewFirst()
    {
        CameraTestRig rig;
        rig.connect();
        rig.camera.enablePreview(true);
        rig.passes(2);
        rig.take();
        QCOMPARE(rig.camera.startCapture(100u), int(WzAbstractCamera::Accepted));
        QVERIFY(rig.runUntilState(S::CaptureFinished));
        QCOMPARE(rig.take(), (QList<S>{S::PreviewStopping, S::PreviewStopped, S::CaptureInit, S::Exposure, S::Image,
                                       S::CaptureFinished}));
        const WzCapturedFrame f = rig.frames().value(0);
        QVERIFY(f.hasMarkerGray); // from the last preview frame
        QCOMPARE(f.markerMaxGray, 4000);
        QCOMPARE(f.markerMinGray, 100 + 20 * 1); // preview exposure 1 ms when never set
        QVERIFY(!rig.camera.isStreaming());
        rig.passes(5);
        // Five more passes with no states show the preview stays off after the capture.
        QVERIFY(rig.take().isEmpty()); // the preview does not resume by itself
    }

    // Once the first pass has taken up the request, any further capture or preview request returns
    // Busy until CaptureFinished; only the 1000 ms exposure runs.
    void requestsDuringACaptureAreRefused()
    {
        CameraTestRig rig;
        rig.connect();
        rig.take();
        QCOMPARE(rig.camera.startCapture(1000u), int(WzAbstractCamera::Accepted));
        rig.camera.runOnePass();
        QCOMPARE(rig.camera.startCapture(10u), int(WzAbstractCamera::Busy));
        const unsigned list[] = {10, 20};
        QCOMPARE(rig.camera.startCapture(list, 2), int(WzAbstractCamera::Busy));
        QCOMPARE(rig.camera.enablePreview(true), int(WzAbstractCamera::Busy));
        QVERIFY(rig.runUntilState(S::CaptureFinished));
        QCOMPARE(rig.camera.startedExposures(), QList<int>{1000});
        QCOMPARE(rig.camera.startCapture(10u), int(WzAbstractCamera::Accepted));
    }

    // A series of two frames reports CaptureInit once and then Exposure, Image, CaptureFinished
    // for each frame; the extra passes show nothing follows the last frame.
    void seriesNamesEachFrame()
    {
        CameraTestRig rig;
        rig.camera.setParam("SampleName", "");
        rig.connect();
        rig.take();
        const unsigned list[] = {100, 200};
        QCOMPARE(rig.camera.startCapture(list, 2), int(WzAbstractCamera::Accepted));
        QVERIFY(rig.runUntil([&] { return rig.states.count(S::CaptureFinished) == 2; }));
        rig.passes(3);
        QCOMPARE(rig.take(), (QList<S>{S::CaptureInit, S::Exposure, S::Image, S::CaptureFinished, S::Exposure,
                                       S::Image, S::CaptureFinished}));
        const QList<WzCapturedFrame> frames = rig.frames();
        QCOMPARE(frames.size(), 2);
        const QRegularExpression date("^\\d{4}-\\d\\d-\\d\\d_\\d\\d\\.\\d\\d\\.\\d\\d_");
        for (int i = 0; i < 2; ++i) {
            const QString name = QFileInfo(frames[i].imageFile).fileName();
            QVERIFY2(date.match(name).hasMatch(), qPrintable(name)); // empty sample: starts with the date
            // Series names end with the frame's exposure and its 1-based number, e.g. _200ms_2.tif
            // for the second frame.
            QVERIFY2(name.endsWith(QString("_%1ms_%2.tif").arg(list[i]).arg(i + 1)), qPrintable(name));
            QCOMPARE(frames[i].captureIndex, i);
            QCOMPARE(frames[i].exposureMs, int(list[i]));
        }
        QCOMPARE(rig.camera.startedExposures(), (QList<int>{100, 200}));
    }

    // Files already exist for the current second and the four after it, so any name the captures
    // choose collides, and the camera must pick another name without touching the existing files.
    void sameSecondSameNameNeverOverwrites()
    {
        CameraTestRig rig;
        rig.camera.setParam("SampleName", "blot");
        rig.connect();
        // Earlier captures under every name the next seconds can give.
        const QString day = QDir(rig.dir.path()).filePath(QDate::currentDate().toString("yyyy-MM-dd"));
        // The day folder is made here because the camera saves into a folder named after today's
        // date.
        QVERIFY(QDir().mkpath(day));
        const QDateTime now = QDateTime::currentDateTime();
        QStringList earlier;
        for (int s = 0; s < 5; ++s) {
            const QString name =
                QDir(day).filePath("blot_" + now.addSecs(s).toString("yyyy-MM-dd_hh.mm.ss") + "_5ms.tif");
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier capture");
            earlier << name;
        }
        for (int i = 0; i < 2; ++i) {
            rig.camera.startCapture(5u);
            QVERIFY(rig.runUntilState(S::CaptureFinished));
            rig.take();
        }
        const QList<WzCapturedFrame> frames = rig.frames();
        QCOMPARE(frames.size(), 2);
        // The first capture collides and gets the -2 suffix.
        QVERIFY2(frames[0].imageFile.endsWith("_5ms-2.tif"), qPrintable(frames[0].imageFile));
        // The second capture gets -3 if it falls in the same second as the first, else -2 in a
        // later second.
        QVERIFY(frames[1].imageFile.endsWith("-2.tif") || frames[1].imageFile.endsWith("-3.tif"));
        QVERIFY(frames[0].imageFile != frames[1].imageFile);
        // The thumbnail takes the image's base name, suffix included, so it is not written over an
        // earlier capture's thumbnail either.
        QVERIFY(QFileInfo(frames[0].thumbFile).fileName().startsWith(QFileInfo(frames[0].imageFile).completeBaseName()));
        for (const QString &name : earlier) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("earlier capture"));
        }
    }

    // The aeScene frames give 1600 ms at binning 1, and at binning 2 a quarter of it.
    void autoExposureSetsTheFirstExposure_data()
    {
        QTest::addColumn<int>("binning");
        QTest::addColumn<int>("expected");
        QTest::newRow("binning 1") << 1 << 1600;
        QTest::newRow("binning 2") << 2 << 400;
    }
    // A 200 x 100 sensor keeps the 10 x 10 pattern whole at both the test frame's binning and the
    // capture's.
    void autoExposureSetsTheFirstExposure()
    {
        QFETCH(int, binning);
        QFETCH(int, expected);
        CameraTestRig rig(QSize(200, 100));
        rig.camera.setFrameSource(aeScene);
        rig.camera.setParam("AE", true);
        rig.camera.setParam("Binning", binning);
        rig.connect();
        rig.take();
        const unsigned list[] = {50, 60};
        rig.camera.startCapture(list, 2);
        QVERIFY(rig.runUntil([&] { return rig.states.count(S::CaptureFinished) == 2; }));
        QCOMPARE(rig.take(), (QList<S>{S::CaptureInit, S::AutoExposure, S::AutoExposureFinished, S::Exposure, S::Image,
                                       S::CaptureFinished, S::Exposure, S::Image, S::CaptureFinished}));
        // One pass-1 test frame (binning 2, 100 ms), then the measured first exposure; the second
        // exposure of the request keeps its own time.
        QCOMPARE(rig.camera.startedExposures(), (QList<int>{100, expected, 60}));
        // The test frame always runs at binning 2, whatever binning the capture itself uses.
        QCOMPARE(rig.camera.startedBinnings(), (QList<int>{2, binning, binning}));
        QCOMPARE(rig.frames().value(0).exposureMs, expected);
    }

    // The frame source writes nothing into test frames, which here stand for a black scene;
    // measurement then fails and the worker uses the fallback exposure.
    void autoExposureOnABlackSceneFallsBack()
    {
        CameraTestRig rig;
        rig.camera.setFrameSource([](const WzTestCamera::FrameRequest &r, quint16 *p) {
            if (!r.testFrame)
                WzTestCamera::defaultFrame(r, p);
        });
        rig.camera.setParam("AE", true);
        rig.connect();
        rig.camera.startCapture(50u);
        QVERIFY(rig.runUntilState(S::AutoExposureFinished));
        QCOMPARE(rig.camera.exposureMs(), WzAutoExposure::kFallbackMs);
        // The countdown of the remaining exposure starts from the fallback time, so it still
        // exceeds it less 100 ms when AutoExposureFinished is reported.
        QVERIFY(rig.camera.leftExposureMs() > WzAutoExposure::kFallbackMs - 100);
        // Up to 3000 more passes are allowed for the fallback exposure to end.
        QVERIFY(rig.runUntilState(S::CaptureFinished, 3000));
        QCOMPARE(rig.camera.startedExposures().last(), WzAutoExposure::kFallbackMs);
    }

    // Each row names the stage where the abort lands, the states that must follow and how many
    // running exposures the device is told to abort.
    void abortAtEveryStage_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QList<S>>("expected");
        QTest::addColumn<int>("aborts"); // device aborts of a running exposure
        // Aborted before the first pass, CaptureAborting comes before CaptureInit and no exposure
        // ever starts, so the device abort count is 0.
        QTest::newRow("before set-up") << "setup"
                                       << QList<S>{S::CaptureAborting, S::CaptureInit, S::CaptureAborted} << 0;
        QTest::newRow("during the test frame")
            << "testframe" << QList<S>{S::CaptureInit, S::AutoExposure, S::CaptureAborting, S::CaptureAborted} << 1;
        QTest::newRow("during the exposure")
            << "exposure"
            << QList<S>{S::CaptureInit, S::AutoExposure, S::AutoExposureFinished, S::Exposure, S::CaptureAborting,
                        S::CaptureAborted}
            << 1;
        QTest::newRow("waiting for the frame")
            << "image"
            << QList<S>{S::CaptureInit, S::AutoExposure, S::AutoExposureFinished, S::Exposure, S::Image,
                        S::CaptureAborting, S::CaptureAborted}
            << 1;
    }
    void abortAtEveryStage()
    {
        QFETCH(QString, stage);
        QFETCH(QList<S>, expected);
        QFETCH(int, aborts);
        CameraTestRig rig(QSize(200, 100));
        rig.camera.setFrameSource(aeScene);
        rig.camera.setParam("AE", true);
        rig.connect();
        rig.take();
        WzTestCamera &cam = rig.camera;
        // With manual arrival the test frame never arrives, and the wait hook aborts while the
        // worker waits for it.
        if (stage == "testframe") {
            cam.setArrival(WzTestCamera::Arrival::Manual);
            cam.setWaitHook([&cam] { cam.abortCapture(); });
        } else if (stage == "image") {
            // The abort comes only once Image is reported, i.e. during the wait for the captured
            // frame.
            cam.setWaitHook([&cam, &rig] {
                if (rig.states.contains(S::Image))
                    cam.abortCapture();
            });
        }
        cam.startCapture(10000u);
        if (stage == "setup") {
            cam.abortCapture();
            // The repeated abort must not add a second CaptureAborting, as each expected list
            // holds it once.
            cam.abortCapture(); // once only
        }
        if (stage == "exposure") {
            QVERIFY(rig.runUntilState(S::Exposure));
            // A few passes into the exposure so the abort meets a running device exposure.
            rig.passes(3);
            cam.abortCapture();
        }
        QVERIFY(rig.runUntilState(S::CaptureAborted));
        // Two extra passes show no state follows CaptureAborted.
        rig.passes(2);
        QCOMPARE(rig.take(), expected);
        QCOMPARE(cam.calls(Step::ExposureAbort), aborts);
        QVERIFY(rig.frames().isEmpty());
        // An aborted capture hands over no frame and writes no file.
        QVERIFY(rig.files().isEmpty());

        // The next request measures its exposure again.
        cam.setWaitHook({});
        cam.setArrival(WzTestCamera::Arrival::OnTime);
        // The 100 ms exposures are the test frames, so their count before and after the next
        // request shows whether it measured again.
        const int tests = cam.startedExposures().count(100);
        QCOMPARE(cam.startCapture(10u), int(WzAbstractCamera::Accepted));
        QVERIFY(rig.runUntilState(S::CaptureFinished));
        QVERIFY(rig.take().contains(S::AutoExposureFinished));
        QCOMPARE(cam.startedExposures().count(100), tests + 1);
    }

    // With no capture in progress an abort produces no state at all.
    void abortWhenIdleIsIgnored()
    {
        CameraTestRig rig;
        rig.connect();
        rig.take();
        rig.camera.abortCapture();
        rig.passes(2);
        QVERIFY(rig.take().isEmpty());
    }

    // When a frame never arrives the capture ends after the 20000 ms wait with an abort, and
    // nothing is saved.
    void frameThatNeverArrivesIsNotSaved()
    {
        CameraTestRig rig;
        rig.connect();
        rig.take();
        rig.camera.setArrival(WzTestCamera::Arrival::Never);
        rig.camera.startCapture(100u);
        QTest::ignoreMessage(QtWarningMsg, "No frame arrived within 20000 ms, capture aborted");
        QVERIFY(rig.runUntilState(S::CaptureAborted));
        QCOMPARE(rig.take(), (QList<S>{S::CaptureInit, S::Exposure, S::Image, S::CaptureAborted}));
        // The stepped clock must have run through start-up, the exposure and the full frame wait.
        QVERIFY(rig.camera.clock().nowMs() >= 1000 + 500 + 100 + 20000);
        QVERIFY(rig.frames().isEmpty());
        QVERIFY(rig.files().isEmpty());
        QCOMPARE(rig.camera.calls(Step::ExposureAbort), 1);
        // A later frame arrives again.
        rig.camera.setArrival(WzTestCamera::Arrival::OnTime);
        rig.camera.startCapture(100u);
        // The worker is left able to capture, and the next frame arrives and finishes.
        QVERIFY(rig.runUntilState(S::CaptureFinished));
    }

    // Two failed starts are retried and the third succeeds, with Exposure reported once for all
    // three attempts.
    void failedExposureStartsBackOff()
    {
        CameraTestRig rig;
        rig.connect();
        rig.take();
        rig.camera.failStep(Step::ExposureStart, 2);
        rig.camera.startCapture(3000u);
        QVERIFY(rig.runUntilState(S::CaptureFinished));
        QCOMPARE(rig.take(), (QList<S>{S::CaptureInit, S::Exposure, S::Image, S::CaptureFinished}));
        QCOMPARE(rig.camera.calls(Step::ExposureStart), 3);
        QCOMPARE(rig.frames().size(), 1);

        // With every start failing, the capture ends after a bounded number of attempts.
        rig.camera.failStep(Step::ExposureStart, -1);
        rig.camera.startCapture(3000u);
        QTest::ignoreMessage(QtWarningMsg, "Exposure could not be started, capture aborted");
        QVERIFY(rig.runUntilState(S::CaptureAborted));
        QCOMPARE(rig.take(), (QList<S>{S::CaptureInit, S::Exposure, S::CaptureAborted}));
        const int attempts = rig.camera.calls(Step::ExposureStart) - 3;
        // Retries are spaced out in time: up to 20000 passes give only 3 to 12 attempts.
        QVERIFY2(attempts >= 3 && attempts <= 12, qPrintable(QString::number(attempts))); // not one per pass
        QCOMPARE(rig.files().size(), 1); // the first capture only
    }

    // A plain file named file sits where the image folder would be made, so the path file/images
    // cannot be created and saving fails.
    void failedWriteAbortsTheCapture()
    {
        CameraTestRig rig;
        QFile blocker(rig.dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        rig.camera.setParam("ImagePath", rig.dir.filePath("file/images"));
        rig.connect();
        rig.take();
        rig.camera.startCapture(10u);
        QVERIFY(rig.runUntilState(S::CaptureAborted));
        QCOMPARE(rig.take(), (QList<S>{S::CaptureInit, S::Exposure, S::Image, S::CaptureAborted}));
        QVERIFY(rig.frames().isEmpty());
        QCOMPARE(rig.camera.capturedCount(), 0);
    }

    // With accumulation on, each frame of a series records the running total of the series'
    // exposures: 100, 200, 300.
    void accumulatedExposureStartsAfreshEachSeries()
    {
        CameraTestRig rig;
        rig.camera.setParam("grayAccumulate", true);
        rig.camera.setParam("grayAccumulateList", true);
        rig.camera.setParam("grayAccumulateCount", 3);
        rig.connect();
        const unsigned list[] = {100, 100, 100};
        // A series aborted after its first frame...
        rig.camera.setWaitHook([&] {
            if (rig.states.count(S::CaptureFinished) == 1)
                rig.camera.abortCapture();
        });
        rig.camera.startCapture(list, 3);
        QVERIFY(rig.runUntilState(S::CaptureAborted));
        // The aborted series' first frame recorded 100 before the abort.
        QCOMPARE(rig.frames().value(0).exposureMs, 100);
        // ...does not shift the exposures of the next one.
        rig.camera.setWaitHook({});
        rig.take();
        rig.camera.startCapture(list, 3);
        QVERIFY(rig.runUntil([&] { return rig.states.count(S::CaptureFinished) == 3; }));
        QList<int> recorded;
        for (const WzCapturedFrame &f : rig.frames())
            recorded << f.exposureMs;
        // The new series starts again from 100 instead of adding onto the aborted series' total.
        QCOMPARE(recorded, (QList<int>{100, 200, 300}));
    }

    // A disconnect asked for during the frame wait ends the wait at once: the capture is aborted,
    // the device exposure is aborted, and the camera closes.
    void disconnectDuringTheFrameWait()
    {
        CameraTestRig rig;
        rig.connect();
        rig.take();
        rig.camera.setArrival(WzTestCamera::Arrival::Manual);
        rig.camera.setWaitHook([&] { rig.camera.disconnectCamera(); });
        rig.camera.startCapture(100u);
        QTest::ignoreMessage(QtWarningMsg, "Capture ended by disconnect");
        // The predicate never holds, so this is false whether the loop ends or the 1000 passes run
        // out.
        QVERIFY(!rig.runUntil([] { return false; }, 1000));
        rig.camera.shutDown();
        QCOMPARE(rig.take(), (QList<S>{S::CaptureInit, S::Exposure, S::Image, S::CaptureAborted, S::Disconnecting,
                                       S::Disconnected}));
        // The clock stays far below the 20000 ms frame wait.
        QVERIFY(rig.camera.clock().nowMs() < 1000 + 500 + 100 + 1000); // no 20 s wait
        QCOMPARE(rig.camera.calls(Step::ExposureAbort), 1);
        QVERIFY(!rig.camera.isOpen());
    }

    // The temperature is read once on connecting and again only after many idle passes, and a lost
    // camera is reported once, not on every pass.
    void idleTemperatureAndLostCamera()
    {
        CameraTestRig rig;
        rig.camera.setSensorTemperature(-12.5);
        rig.connect();
        rig.take();
        // Read once on connecting, so a preview started at once does not show 0 °C.
        QCOMPARE(rig.camera.calls(Step::Temperature), 1);
        QCOMPARE(rig.camera.temperature(), -12.5);
        rig.camera.setSensorTemperature(-20.0);
        rig.passes(100);
        // A hundred idle passes bring exactly one more reading, so idle reads are spaced out, not
        // taken every pass.
        QCOMPARE(rig.camera.calls(Step::Temperature), 2);
        QCOMPARE(rig.camera.temperature(), -20.0);
        rig.camera.setCameraLost(true);
        rig.passes(200);
        // Two hundred passes after the loss give a single Disconnected.
        QCOMPARE(rig.take(), (QList<S>{S::Disconnected})); // reported once
    }
};

QTEST_MAIN(TestCameraWorker)
#include "tst_camera_worker.moc"
