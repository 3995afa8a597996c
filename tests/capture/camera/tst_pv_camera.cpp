// The SDK camera on the virtual cabinet: start-up with its logged read-out, injected SDK failures
// at each configuration step, preview, single frames and series with their files and EXIF, a frame
// that never arrives, a camera that stops answering, and auto exposure in closed loop.
// The cabinet's and the camera's clocks run scaled, so minutes of exposure take little real time;
// the camera's less so, since rendering a frame takes real time that its waits must allow.
#include "IsolatedTestMode.h"
#include "ImageBuffer.h"
#include "SimCameraControl.h"
#include "WzExif.h"
#include "WzImageReader.h"
#include "WzPvCamera.h"
#include "camera_sdk.h"

#include <QtTest>

#include <tiffio.h>

#include <mutex>

using S = WzCameraState::CameraState;

namespace {
// Sanitizers make rendering several times slower: the camera's waits get more real time there.
#if defined(__SANITIZE_THREAD__)
constexpr double kCameraScale = 2;
#elif defined(__SANITIZE_ADDRESS__)
constexpr double kCameraScale = 4;
#else
// A larger factor makes the camera clock run faster against real time. It is lowered under
// sanitizers so that slow rendering still fits inside the camera's waits.
constexpr double kCameraScale = 10;
#endif
// The cabinet clock is reset and set to this factor in init() before each test.
constexpr double kCabinetScale = 400;

// The SDK reports from its own threads while the test thread reads the lines, so every access to
// logLines holds logLock.
std::mutex logLock;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;

// Every message text is recorded. Everything except info messages is passed on to the handler that
// was installed before, so info lines are recorded but not printed.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        std::lock_guard<std::mutex> lock(logLock);
        logLines << text;
    }
    if (type != QtInfoMsg && previousHandler)
        previousHandler(type, context, text);
}

// Matches by prefix against any line captured since init() last cleared the list, so the expected
// texts may omit trailing details.
bool logged(const QString &start)
{
    std::lock_guard<std::mutex> lock(logLock);
    for (const QString &line : logLines)
        if (line.startsWith(start))
            return true;
    return false;
}

// A WzPvCamera driven pass by pass on the test thread (the SDK's notifications come from its own
// threads), with the states it reported.
struct PvRig {
    // Declared before camera, so it is destroyed after it and the image directory outlives the
    // camera's shutdown.
    QTemporaryDir dir;
    WzPvCamera camera;
    // Each cameraState report, in emission order, until take() empties the list.
    QList<S> states;

    // The clock scale and image path are set before connecting, so every wait and every file of
    // the test uses them.
    PvRig()
    {
        camera.clock().setScaled(kCameraScale);
        camera.setParam("ImagePath", dir.path());
        // With no context object the lambda runs in whichever thread emits the signal.
        QObject::connect(&camera, &WzAbstractCamera::cameraState, [this](S s) { states.append(s); });
    }
    // Disconnecting and shutting down here leaves the SDK uninitialised before the next test's rig
    // is built, which connectsAndReadsTheCamera checks through sdkInitialized().
    ~PvRig()
    {
        camera.disconnectCamera();
        camera.shutDown();
    }
    // connectForManualRun lets the test drive the camera through runOnePass instead of a worker
    // thread. startUp then performs the start-up on this thread.
    void connect()
    {
        camera.connectForManualRun();
        camera.startUp();
    }
    // Runs passes until `count` reports of `state`, for at most `limitMs` of camera time.
    bool runUntilState(S state, int count = 1, qint64 limitMs = 60000)
    {
        // The limit is measured on the camera's scaled clock, so 60000 means camera milliseconds,
        // not real ones.
        const qint64 end = camera.clock().nowMs() + limitMs;
        // The loop ends when enough reports have arrived, when the time limit passes, or when a
        // pass returns false.
        while (states.count(state) < count && camera.clock().nowMs() < end)
            if (!camera.runOnePass())
                break;
        // Returns false on a timeout or an early stop, letting callers wrap the call in QVERIFY.
        return states.count(state) >= count;
    }
    // Returns the states seen so far and clears them, so the next comparison sees only what
    // happened after this call.
    QList<S> take()
    {
        QList<S> r = states;
        states.clear();
        return r;
    }
    // Drains every queued frame. f is reused for each one and appended into out.
    QList<WzCapturedFrame> frames()
    {
        QList<WzCapturedFrame> out;
        WzCapturedFrame f;
        while (camera.takeCapturedFrame(f))
            out << f;
        return out;
    }
};

// A single simulated cabinet, reached through SimCameraControl and shared by the camera and the
// tests.
VirtualCabinet &cab() { return SimCameraControl::cabinet(); }

// The cabinet builds the flux map of a light on its first frame, which takes real time that the
// camera's scaled waits do not allow for: build it before the camera runs.
void warmUpRenderer()
{
    // Renders one discarded frame of the current optical state at binning 8, so the flux map
    // exists before any camera wait starts.
    SimFrameRequest request;
    request.segments = {{cab().opticalState(), 1.0}};
    request.filterNm = cab().filterWavelengths();
    request.binX = request.binY = 8;
    // The buffer size is multiplied in size_t so the product of the output dimensions is not
    // formed in int.
    std::vector<uint16_t> out(size_t(request.outWidth()) * size_t(request.outHeight()));
    cab().renderer().render(request, out.data(), out.size());
}

// Maximum minus mean (integer mean) of a 16-bit TIFF the camera wrote.
bool maxMinusMean(const QString &file, double *value);
} // namespace

class TestPvCamera : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        enterIsolatedTestMode();
        TIFFSetWarningHandler(nullptr); // the EXIF tags of our files are unknown to the plain reader
        // The previous handler is kept so captureLog can forward everything but info messages to
        // it.
        previousHandler = qInstallMessageHandler(captureLog);
    }
    // Each test starts with no injected faults, a reset cabinet at the cabinet scale and an empty
    // log, so logged() sees only that test's output.
    void init()
    {
        SimCameraControl::resetFaults();
        cab().reset(true);
        cab().clock().setScaled(kCabinetScale);
        std::lock_guard<std::mutex> lock(logLock);
        logLines.clear();
    }

    void connectsAndReadsTheCamera()
    {
        PvRig rig;
        rig.connect();
        // Start-up is expected to report Connecting twice before Connected.
        QCOMPARE(rig.take(), (QList<S>{S::Connecting, S::Connecting, S::Connected}));
        QCOMPARE(rig.camera.sensorSize(), QSize(2688, 2200));
        const QVector<WzSpeedEntry> table = rig.camera.speedTable();
        // The simulated camera offers two speed entries, 50 and 25 MHz, and the second has gains 1
        // and 2.
        QCOMPARE(table.size(), 2);
        QCOMPARE(table[0].readoutMHz, 50.0f);
        QCOMPARE(table[1].readoutMHz, 25.0f);
        QCOMPARE(table[1].gains, (QVector<int16_t>{1, 2}));
        // Each start-up line must appear as the prefix of some captured log line; the failing text
        // is printed on a miss.
        for (const char *line : {"PVCAM initialized", "Number of cameras found: 1", "Camera NivoSim-2688 opened",
                                 "Camera number: NVS-26881042", "Device driver version: 3.1.2",
                                 "Sensor chip name: NVS2688M", "Camera firmware version: 2.7",
                                 "SpeedTable[1].PortReadoutFrequency = 25.000 MHz", "SpeedTable[1].gains[1] = 2",
                                 "Sensor size: 2688x2200", "Smart Streaming not available",
                                 "PL_CALLBACK_EOF callback registered successfully"})
            QVERIFY2(logged(line), line);
        // shutDown, not disconnectCamera alone, is what leaves the SDK uninitialised.
        QVERIFY(SimCameraControl::sdkInitialized());
        rig.camera.disconnectCamera();
        rig.camera.shutDown();
        QVERIFY(logged("Camera closed"));
        QVERIFY(logged("PVCAM uninitializated"));
        QVERIFY(!SimCameraControl::sdkInitialized());
    }

    // Each row pairs a fault spec with the log text it should cause and whether start-up still
    // ends connected. Missing serial number, set-point, post-processing and clear mode are
    // tolerated; the other faults end in CameraNotFound.
    void injectedStartUpFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("connected");
        QTest::newRow("no camera") << "no-camera" << "No cameras found in the system" << false;
        QTest::newRow("camera stops answering")
            << "camera-stops-answering" << "pl_get_param(PARAM_FRAME_CAPABLE) error, Error code: 180" << false;
        QTest::newRow("serial number missing")
            << "unavailable-param=PARAM_HEAD_SER_NUM_ALPHA" << "Parameter PARAM_HEAD_SER_NUM_ALPHA is not available"
            << true;
        QTest::newRow("readout port missing")
            << "unavailable-param=PARAM_READOUT_PORT" << "pl_get_param(PARAM_READOUT_PORT) error, Error code: 7"
            << false;
        QTest::newRow("speed index missing")
            << "unavailable-param=PARAM_SPDTAB_INDEX" << "Parameter PARAM_SPDTAB_INDEX is not available" << false;
        QTest::newRow("gain missing")
            << "unavailable-param=PARAM_GAIN_INDEX" << "pl_get_param(PARAM_GAIN_INDEX) error, Error code: 7" << false;
        QTest::newRow("sensor width missing")
            << "unavailable-param=PARAM_SER_SIZE" << "Couldn't read CCD X-resolution" << false;
        QTest::newRow("sensor height missing")
            << "unavailable-param=PARAM_PAR_SIZE" << "Couldn't read CCD Y-resolution" << false;
        QTest::newRow("set-point missing")
            << "unavailable-param=PARAM_TEMP_SETPOINT" << "pl_set_param(PARAM_TEMP_SETPOINT) error, Error code: 7"
            << true;
        QTest::newRow("post-processing missing")
            << "unavailable-param=PARAM_PP_INDEX" << "Error while setting feature index." << true;
        QTest::newRow("clearing missing")
            << "unavailable-param=PARAM_CLEAR_MODE" << "Parameter PARAM_CLEAR_MODE is not available" << true;
    }
    void injectedStartUpFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        QFETCH(bool, connected);
        QString error;
        // A fault spec the simulator cannot parse fails the test with its error text.
        QVERIFY2(SimCameraControl::applyFaultSpec(fault, &error), qPrintable(error));
        PvRig rig;
        rig.connect();
        QVERIFY2(logged(text), qPrintable(text));
        // Only the final reported state decides the row; earlier Connecting reports are ignored.
        QCOMPARE(rig.take().last(), connected ? S::Connected : S::CameraNotFound);
        QCOMPARE(rig.camera.isReady(), connected);
        if (!connected) {
            // Nothing half-configured is left open or served.
            QVERIFY(!SimCameraControl::sdkInitialized());
            QCOMPARE(SimCameraControl::openCameraCount(), 0);
            // A failed start-up must also refuse a capture request with NotReady.
            QCOMPARE(rig.camera.startCapture(10u), int(WzAbstractCamera::NotReady));
        }
    }

    void previewFrames()
    {
        PvRig rig;
        cab().setLight(SimLight::WhiteUp);
        warmUpRenderer();
        rig.camera.setParam("ExposureMs", 20);
        rig.connect();
        rig.take();
        // The request is only accepted here; the next pass does the work and reports both
        // PreviewStarting and PreviewStarted.
        QCOMPARE(rig.camera.enablePreview(true), int(WzAbstractCamera::Accepted));
        rig.camera.runOnePass();
        QCOMPARE(rig.take(), (QList<S>{S::PreviewStarting, S::PreviewStarted}));
        QVERIFY(logged("Setting readout port to Normal"));
        QVERIFY(logged("Setting readout speed index to 0")); // 50 MHz for preview
        QVERIFY(logged("Setting gain index to 2"));
        QVERIFY(logged("Circular buffer acquisition start successful"));
        QSize size;
        // Asking with a null buffer only reports the size. Up to 200 passes run until the call
        // returns non-zero or the size becomes valid.
        for (int i = 0; i < 200 && rig.camera.copyImage(nullptr, 0, &size) == 0 && !size.isValid(); ++i)
            rig.camera.runOnePass();
        // 2688 / 4 = 672 and 2200 / 4 = 550.
        QCOMPARE(size, QSize(672, 550)); // binning 4 seeded by the camera
        // One byte per pixel, and copyImage returns the number of bytes it copied.
        QByteArray picture(672 * 550, 0);
        QCOMPARE(rig.camera.copyImage(reinterpret_cast<uchar *>(picture.data()), picture.size(), &size), 672 * 550);
        int bright = 0;
        // Counts pixels above mid-gray, 128 of 255.
        for (char c : picture)
            bright += uchar(c) > 128;
        QVERIFY(bright > 1000); // the lit gel, not a black frame
        QVector<quint16> marker;
        // The marker image holds one 16-bit value per preview pixel.
        QCOMPARE(rig.camera.getMarkerImage(marker, &size), int(WzAbstractCamera::MarkerOk));
        QCOMPARE(marker.size(), 672 * 550);

        rig.camera.setParam("IsSlowPreview", true);
        // resetPreview restarts streaming, so the slow-preview setting takes effect on the next
        // pass and selects speed index 1.
        rig.camera.resetPreview();
        rig.camera.runOnePass();
        QVERIFY(logged("Setting readout speed index to 1")); // 25 MHz
        QVERIFY(rig.camera.isStreaming());
        // Turning the preview off also takes effect on the next pass.
        rig.camera.enablePreview(false);
        rig.camera.runOnePass();
        QCOMPARE(rig.take(), (QList<S>{S::PreviewStopping, S::PreviewStopped}));
        QVERIFY(logged("Circular buffer mode acquisition stopped successfully"));
    }

    void singleFramesAndSeries()
    {
        PvRig rig;
        cab().setLight(SimLight::WhiteUp);
        rig.camera.setParam("SampleName", "protein gel");
        rig.camera.setParam("StorageWhite", true);
        rig.connect();
        // With the preview streaming, a capture must stop it first, which is why the expected
        // states begin with PreviewStopping.
        rig.camera.enablePreview(true);
        for (int i = 0; i < 20; ++i)
            rig.camera.runOnePass();
        rig.take();
        // 40 ms is reflected both in the file name suffix _40ms and in the EXIF exposure of 0.040
        // s.
        QCOMPARE(rig.camera.startCapture(40u), int(WzAbstractCamera::Accepted));
        QVERIFY(rig.runUntilState(S::CaptureFinished));
        QCOMPARE(rig.take(), (QList<S>{S::PreviewStopping, S::PreviewStopped, S::CaptureInit, S::Exposure, S::Image,
                                       S::CaptureFinished}));
        // The capture reads out at 25 MHz while the preview used 50 MHz.
        QVERIFY(logged("Setting readout port to Normal, frequency: 25"));
        QVERIFY(logged("Capture, exposure: 40, binning: 4, imageWidth: 672, imageHeight: 550"));

        WzCapturedFrame f = rig.frames().value(0);
        // The file name starts with the sample name as given, space included.
        QVERIFY(QFileInfo(f.imageFile).fileName().startsWith("protein gel_"));
        QVERIFY(f.imageFile.endsWith("_40ms.tif"));
        QVERIFY(QFileInfo::exists(f.thumbFile));
        QVERIFY(QFileInfo::exists(f.whiteFile));
        QVERIFY(f.hasMarkerGray);
        QCOMPARE(f.size, QSize(672, 550));
        WzExif::Fields exif;
        QString error;
        QVERIFY2(WzExif::readFields(f.imageFile, exif, &error), qPrintable(error));
        QVERIFY(exif.hasExposure);
        // EXIF stores the exposure as a rational in seconds: 40 ms must come out as 0.040.
        QCOMPARE(double(exif.exposureNumerator) / exif.exposureDenominator, 0.040);

        // A series at binning 2 with the faster readout asked for.
        rig.camera.setParam("Binning", 2);
        rig.camera.setParam("readoutFrequency", 50);
        const unsigned list[] = {30, 60};
        QCOMPARE(rig.camera.startCapture(list, 2), int(WzAbstractCamera::Accepted));
        // One CaptureFinished is expected per frame of the series, so the wait runs until two have
        // been reported.
        QVERIFY(rig.runUntilState(S::CaptureFinished, 2));
        const QList<WzCapturedFrame> series = rig.frames();
        QCOMPARE(series.size(), 2);
        // Frames of a series get their 1-based position after the exposure in the name.
        QVERIFY(series[0].imageFile.endsWith("_30ms_1.tif"));
        QVERIFY(series[1].imageFile.endsWith("_60ms_2.tif"));
        QCOMPARE(series[1].size, QSize(1344, 1100));
        QVERIFY(logged("Setting readout port to Normal, frequency: 50"));
    }

    void frameThatNeverArrives()
    {
        PvRig rig;
        rig.connect();
        rig.take();
        // Withholds one frame only; the capture that follows receives its frame again.
        SimCameraControl::setFramesNeverArrive(1);
        rig.camera.startCapture(10u);
        QVERIFY(rig.runUntilState(S::CaptureAborted));
        // Exposure and Image are still reported before the abort.
        QCOMPARE(rig.take(), (QList<S>{S::CaptureInit, S::Exposure, S::Image, S::CaptureAborted}));
        // These waits run on the camera's scaled clock, so the 20000 ms limit passes in far less
        // real time.
        QVERIFY(logged("Waiting for the Eof flage, 19500"));
        QVERIFY(logged("No frame arrived within 20000 ms, capture aborted"));
        QVERIFY(logged("Abort the single capture"));
        // An aborted capture queues no frame.
        QVERIFY(rig.frames().isEmpty());
        // The next frame comes again.
        rig.camera.startCapture(10u);
        QVERIFY(rig.runUntilState(S::CaptureFinished));
    }

    void cameraThatStopsAnswering()
    {
        PvRig rig;
        rig.connect();
        rig.take();
        SimCameraControl::setCameraStopsAnswering(true);
        // 250 passes give the camera time to poll the temperature and find it unanswered.
        for (int i = 0; i < 250; ++i)
            rig.camera.runOnePass();
        QVERIFY(logged("pl_get_param(PARAM_TEMP) error, Error code: 180"));
        // Disconnected is the only state expected after the temperature read fails.
        QCOMPARE(rig.take(), (QList<S>{S::Disconnected}));
    }

    // A camera that refuses to stop its preview is treated as lost, is refused while lost, and
    // reconnects with exactly one SDK camera open once it answers again.
    void lostWhilePreviewingAndConnectedAgain()
    {
        warmUpRenderer();
        PvRig rig;
        rig.connect();
        QVERIFY(rig.camera.enablePreview(true) == WzAbstractCamera::Accepted);
        QVERIFY(rig.runUntilState(S::PreviewStarted));
        SimCameraControl::setCameraStopsAnswering(true);
        rig.camera.enablePreview(false);
        // Limited to 10000 ms of camera time.
        QVERIFY(rig.runUntilState(S::Disconnected, 1, 10000));
        QVERIFY(logged("The camera refused to stop the preview; it is treated as lost"));
        // Requests made while the camera is lost are refused with NotReady.
        QCOMPARE(rig.camera.enablePreview(true), int(WzAbstractCamera::NotReady));
        SimCameraControl::setCameraStopsAnswering(false);
        // Two Connected reports in total: the one from rig.connect() and the one from
        // reconnecting.
        QVERIFY(rig.runUntilState(S::Connected, 2, 10000));
        // Exactly one camera open after reconnecting.
        QCOMPARE(SimCameraControl::openCameraCount(), 1);
        QCOMPARE(rig.camera.startCapture(5u), int(WzAbstractCamera::Accepted));
        QVERIFY(rig.runUntilState(S::CaptureFinished));
    }

    // connectCamera starts a worker thread, and this thread keeps reading speedTable and
    // sensorSize while that worker fills them in.
    void identityReadWhileTheWorkerConnects()
    {
        // The GUI thread may read what the worker is writing at start-up.
        PvRig rig;
        // Filled through a queued connection whose context is this object, so it only changes
        // inside processEvents on this thread.
        QList<S> seen;
        // Received on this thread: the worker reports from its own, and the loop below reads the list.
        QObject::connect(&rig.camera, &WzAbstractCamera::cameraState, this, [&](S s) { seen << s; });
        rig.camera.connectCamera();
        // Up to 200000 rounds of reading and event processing, ending as soon as the connection
        // has either succeeded or failed.
        for (int i = 0; i < 200000 && !seen.contains(S::Connected) && !seen.contains(S::CameraNotFound); ++i) {
            rig.camera.speedTable();
            rig.camera.sensorSize();
            QCoreApplication::processEvents();
        }
        QVERIFY(seen.contains(S::Connected));
        QCOMPARE(rig.camera.sensorSize(), QSize(2688, 2200));
        QCOMPARE(rig.camera.speedTable().size(), 2);
        QVERIFY(rig.camera.disconnectCamera());
    }

    // A lit protein gel and a chemiluminescent blot with the light off, both at binning 4.
    void autoExposureInClosedLoop_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("light");
        QTest::addColumn<int>("binning");
        QTest::newRow("white light, protein gel") << "protein_gel" << int(SimLight::WhiteUp) << 4;
        QTest::newRow("chemiluminescent blot") << "chemi_blot" << int(SimLight::Off) << 4;
    }
    void autoExposureInClosedLoop()
    {
        QFETCH(QString, scene);
        QFETCH(int, light);
        QFETCH(int, binning);
        QString error;
        QVERIFY2(cab().loadScene(scene, &error), qPrintable(error));
        cab().setLight(SimLight(light));
        cab().setLensPosition(cab().bestFocusPosition());
        warmUpRenderer();
        PvRig rig;
        // With AE set, the capture is expected to pass through AutoExposure and
        // AutoExposureFinished before its Exposure.
        rig.camera.setParam("AE", true);
        rig.camera.setParam("Binning", binning);
        rig.connect();
        rig.take();
        rig.camera.startCapture(10u);
        // The whole closed loop, auto exposure included, gets up to 700000 ms of camera time.
        QVERIFY(rig.runUntilState(S::CaptureFinished, 1, 700000));
        QCOMPARE(rig.take(), (QList<S>{S::CaptureInit, S::AutoExposure, S::AutoExposureFinished, S::Exposure,
                                       S::Image, S::CaptureFinished}));
        const WzCapturedFrame f = rig.frames().value(0);
        double difference = 0;
        QVERIFY(maxMinusMean(f.imageFile, &difference));
        qDebug("%s: exposure %d ms, maximum - mean %.0f", qPrintable(scene), f.exposureMs, difference);
        // Accepts a maximum-minus-mean within 5 % of 19200, that is from 18240 to 20160.
        QVERIFY2(qAbs(difference - 19200) <= 0.05 * 19200, qPrintable(QString::number(difference)));
    }
};

namespace {
// Fails on an unreadable file and on anything other than a non-empty, single-channel 16-bit image
// with pixel data.
bool maxMinusMean(const QString &file, double *value)
{
    ImageBuffer image;
    WzImageReader reader;
    if (reader.read(file, image) != WzEnum::Success || image.bitDepth != 16 || image.samplesPerPixel != 1 || !image.data16 || image.width == 0
        || image.height == 0)
        return false;
    // The pixel count is computed in qint64, so width × height cannot overflow int.
    const qint64 n = qint64(image.width) * image.height;
    double sum = 0;
    int maximum = 0;
    for (qint64 i = 0; i < n; ++i) {
        sum += image.data16[i];
        maximum = std::max<int>(maximum, image.data16[i]);
    }
    *value = maximum - std::floor(sum / double(n));
    return true;
}
} // namespace

QTEST_MAIN(TestPvCamera)
#include "tst_pv_camera.moc"
