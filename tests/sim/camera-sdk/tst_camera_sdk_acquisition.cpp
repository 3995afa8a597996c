// Acquisition through the camera SDK in simulated time: single frames with their timing and
// content, abort, streaming into a circular buffer, and the promises the camera code relies on:
// no callback after stop, close or abort; injected lost frames, error 180 and a door opened mid-exposure.
#include "SimCameraControl.h"
#include "camera_sdk.h"

#include <QtTest>

#include <atomic>
#include <numeric>
#include <vector>

namespace {

// Rendering runs in real time beside the stepped clock; sanitizer builds render slowly.
constexpr int kWaitMs = 30000;

// These counters are written by the SDK's end-of-frame callback, which arrives on another thread,
// and read by the test thread.
std::atomic<int> eofCount{0};
std::atomic<int> lateCallbacks{0};
std::atomic<bool> stopped{false};
void *seenContext = nullptr;

// Every end-of-frame counts, and any that arrives once the test has set stopped also counts as
// late.
void onEof(void *context)
{
    seenContext = context;
    if (stopped)
        ++lateCallbacks;
    ++eofCount;
}

pl_region fullSensor(uint16_t bin)
{
    // Region ends are inclusive, so 0..2687 by 0..2199 covers the whole 2688 by 2200 sensor; equal
    // bins on both axes.
    return pl_region{0, 2687, bin, 0, 2199, bin};
}

double mean(const std::vector<uint16_t> &f)
{
    return std::accumulate(f.begin(), f.end(), 0.0) / f.size();
}

int16_t status(int16_t h)
{
    // Starting at -1 lets a failed status call show up as a status that matches no state.
    int16_t s = -1;
    uint32_t bytes = 0;
    pl_exp_check_status(h, &s, &bytes);
    return s;
}

} // namespace

class TestCameraSdkAcquisition : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void singleFrameInSimulatedTime();
    void abortDeliversNoFrame();
    void frameThatNeverArrives();
    void doorOpenedDuringExposureFloodsTheFrame();
    void streamingFillsTheCircularBuffer();
    void noCallbackAfterStop();
    void cameraStopsAnsweringWhileStreaming();
    void badSetupsAreRefused();

private:
    // The simulated SDK and the test share this cabinet, so advancing its clock drives exposures
    // and readouts.
    VirtualCabinet &cab() { return SimCameraControl::cabinet(); }
    int16_t h = -1;
};

void TestCameraSdkAcquisition::init()
{
    // Faults are cleared first so one test's injected failure cannot leak into the next.
    SimCameraControl::resetFaults();
    cab().reset(true, VirtualClock::Mode::Stepped);
    QString error;
    QVERIFY2(cab().loadScene("protein_gel", &error), qPrintable(error));
    eofCount = 0;
    lateCallbacks = 0;
    stopped = false;
    QVERIFY(pl_pvcam_init());
    char name[PL_CAM_NAME_LEN];
    QVERIFY(pl_cam_get_name(0, name));
    QVERIFY(pl_cam_open(name, &h, PL_OPEN_EXCLUSIVE));
    // Passing this as context lets singleFrameInSimulatedTime check that the callback receives it
    // unchanged.
    QVERIFY(pl_cam_register_callback(h, PL_CALLBACK_EOF, onEof, this));
}

void TestCameraSdkAcquisition::cleanup()
{
    // Uninitialising after each test closes the camera that init opened, so the next init and
    // exclusive open succeed.
    pl_pvcam_uninit();
}

void TestCameraSdkAcquisition::singleFrameInSimulatedTime()
{
    cab().setLight(SimLight::WhiteDown);
    const pl_region region = fullSensor(2);
    uint32_t bytes = 0;
    // Bin 2 halves both axes to 1344 by 1100 pixels at 2 bytes each, 2,956,800 bytes; the exposure
    // is 5 ms of simulated time.
    QVERIFY(pl_exp_setup_seq(h, 1, 1, &region, PL_EXPOSE_TIMED, 5, &bytes));
    QCOMPARE(bytes, uint32_t(1344 * 1100 * 2));
    std::vector<uint16_t> frame(bytes / 2, 0);
    QVERIFY(pl_exp_start_seq(h, frame.data()));
    QCOMPARE(status(h), int16_t(PL_STATUS_EXPOSING));
    // At 4 ms the exposure is not yet over; the real wait gives the render thread time to show a
    // wrong state if it had one.
    cab().clock().advance(4);
    QTest::qWait(20);
    QCOMPARE(status(h), int16_t(PL_STATUS_EXPOSING));
    QCOMPARE(eofCount.load(), 0);
    cab().clock().advance(1);
    // Polling with a timeout is needed because rendering and readout finish on a real thread even
    // though the clock is stepped.
    QTRY_COMPARE_WITH_TIMEOUT(status(h), int16_t(PL_STATUS_READING), kWaitMs);
    cab().clock().advance(100); // readout of 1.5 million pixels at 50 MHz: 30 ms
    QTRY_COMPARE_WITH_TIMEOUT(eofCount.load(), 1, kWaitMs);
    QCOMPARE(seenContext, static_cast<void *>(this));
    QCOMPARE(status(h), int16_t(PL_STATUS_COMPLETE));
    const double lit = mean(frame);
    QVERIFY(pl_exp_finish_seq(h, frame.data(), 0));
    QCOMPARE(status(h), int16_t(PL_STATUS_IDLE));

    // The same exposure in the dark sits at the bias.
    cab().setLight(SimLight::Off);
    // Starting again without a new setup reuses the previous region and 5 ms exposure.
    QVERIFY(pl_exp_start_seq(h, frame.data()));
    cab().clock().advance(200);
    QTRY_COMPARE_WITH_TIMEOUT(eofCount.load(), 2, kWaitMs);
    QVERIFY(pl_exp_finish_seq(h, frame.data(), 0));
    // A dark frame stays near the bias, below a mean of 35, while the lit frame averaged above
    // 1000.
    QVERIFY(mean(frame) < 35);
    QVERIFY(lit > 1000);
}

void TestCameraSdkAcquisition::abortDeliversNoFrame()
{
    const pl_region region = fullSensor(4);
    uint32_t bytes = 0;
    QVERIFY(pl_exp_setup_seq(h, 1, 1, &region, PL_EXPOSE_TIMED, 60000, &bytes));
    // Filling with 7 lets the test see that an aborted exposure wrote nothing into the buffer.
    std::vector<uint16_t> frame(bytes / 2, 7);
    QVERIFY(pl_exp_start_seq(h, frame.data()));
    cab().clock().advance(30000);
    QVERIFY(pl_exp_abort(h, CCS_NO_CHANGE));
    QCOMPARE(status(h), int16_t(PL_STATUS_IDLE));
    cab().clock().advance(60000);
    QTest::qWait(50);
    QCOMPARE(eofCount.load(), 0);
    QCOMPARE(frame.front(), uint16_t(7));
    // The camera is ready for the next exposure.
    QVERIFY(pl_exp_start_seq(h, frame.data()));
    // 61000 ms covers a full 60 s exposure plus its readout.
    cab().clock().advance(61000);
    QTRY_COMPARE_WITH_TIMEOUT(eofCount.load(), 1, kWaitMs);
}

void TestCameraSdkAcquisition::frameThatNeverArrives()
{
    // The argument is a count: one frame is lost, and the next start delivers normally.
    SimCameraControl::setFramesNeverArrive(1);
    const pl_region region = fullSensor(4);
    uint32_t bytes = 0;
    QVERIFY(pl_exp_setup_seq(h, 1, 1, &region, PL_EXPOSE_TIMED, 100, &bytes));
    std::vector<uint16_t> frame(bytes / 2);
    QVERIFY(pl_exp_start_seq(h, frame.data()));
    cab().clock().advance(30000);
    QTRY_COMPARE_WITH_TIMEOUT(SimCameraControl::counters().framesLost, uint64_t(1), kWaitMs);
    QTest::qWait(50);
    QCOMPARE(eofCount.load(), 0);
    // A lost frame leaves the status at reading with no callback, so the caller must time out on
    // its own; finish_seq still returns the camera to use.
    QCOMPARE(status(h), int16_t(PL_STATUS_READING));
    QVERIFY(pl_exp_finish_seq(h, frame.data(), 0));
    // Only the one frame was lost.
    QVERIFY(pl_exp_start_seq(h, frame.data()));
    cab().clock().advance(200);
    QTRY_COMPARE_WITH_TIMEOUT(eofCount.load(), 1, kWaitMs);
}

void TestCameraSdkAcquisition::doorOpenedDuringExposureFloodsTheFrame()
{
    SimCameraControl::setDoorOpensDuringExposure(true);
    const pl_region region = fullSensor(4);
    uint32_t bytes = 0;
    // A 2 s exposure; the door is still closed after 999 ms and open by the end, and the frame
    // comes out saturated, with a mean above 60000.
    QVERIFY(pl_exp_setup_seq(h, 1, 1, &region, PL_EXPOSE_TIMED, 2000, &bytes));
    std::vector<uint16_t> frame(bytes / 2);
    QVERIFY(pl_exp_start_seq(h, frame.data()));
    cab().clock().advance(999);
    QVERIFY(!cab().doorOpen());
    cab().clock().advance(1200);
    QTRY_COMPARE_WITH_TIMEOUT(eofCount.load(), 1, kWaitMs);
    QVERIFY(cab().doorOpen());
    QVERIFY(mean(frame) > 60000);
}

void TestCameraSdkAcquisition::streamingFillsTheCircularBuffer()
{
    cab().setLight(SimLight::WhiteUp);
    const pl_region region = fullSensor(4);
    uint32_t bytes = 0;
    // Bin 4 gives 672 by 550 pixels, 739,200 bytes per frame, with frames overwriting the oldest
    // slot in the circular buffer.
    QVERIFY(pl_exp_setup_cont(h, 1, &region, PL_EXPOSE_TIMED, 10, &bytes, PL_CIRC_OVERWRITE));
    QCOMPARE(bytes, uint32_t(672 * 550 * 2));
    // Three frame slots, so the fourth frame wraps back to the start of the buffer.
    std::vector<uint8_t> buffer(bytes * 3);
    void *latest = nullptr;
    QVERIFY(pl_exp_start_cont(h, buffer.data(), uint32_t(buffer.size())));
    // Before any frame is complete there is no latest frame and the error is PL_ERR_NO_FRAME.
    QVERIFY(!pl_exp_get_latest_frame(h, &latest));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_NO_FRAME));
    // One frame per exposure and readout (10 ms + 7.4 ms).
    std::vector<void *> seen;
    for (int i = 1; i <= 4; ++i) {
        // 18 ms covers a 10 ms exposure plus readout of 369,600 pixels at 20 ns each, about 7.4
        // ms.
        cab().clock().advance(18);
        QTRY_COMPARE_WITH_TIMEOUT(eofCount.load(), i, kWaitMs);
        QVERIFY(pl_exp_get_latest_frame(h, &latest));
        seen.push_back(latest);
    }
    QCOMPARE(seen[0], static_cast<void *>(buffer.data()));
    QCOMPARE(seen[1], static_cast<void *>(buffer.data() + bytes));
    QCOMPARE(seen[2], static_cast<void *>(buffer.data() + 2 * bytes));
    QCOMPARE(seen[3], seen[0]); // wrapped around
    const uint16_t *pixels = static_cast<const uint16_t *>(latest);
    QVERIFY(std::accumulate(pixels, pixels + bytes / 2, 0.0) / (bytes / 2) > 1000);
    // After stop, further clock time must produce no frames and no latest frame.
    QVERIFY(pl_exp_stop_cont(h, CCS_HALT_AND_CLEAR));
    cab().clock().advance(1000);
    QTest::qWait(50);
    QCOMPARE(eofCount.load(), 4);
    QVERIFY(!pl_exp_get_latest_frame(h, &latest));
}

void TestCameraSdkAcquisition::noCallbackAfterStop()
{
    // Frames as fast as the renderer goes; every stop, abort or close must leave no callback behind.
    cab().clock().setScaled(1000);
    const pl_region region = fullSensor(8);
    uint32_t bytes = 0;
    // Bin 8 gives small 336 by 275 frames with a 1 ms exposure, so frames arrive as fast as
    // rendering allows.
    QVERIFY(pl_exp_setup_cont(h, 1, &region, PL_EXPOSE_TIMED, 1, &bytes, PL_CIRC_OVERWRITE));
    std::vector<uint8_t> buffer(bytes * 5);
    for (int round = 0; round < 20; ++round) {
        stopped = false;
        const int before = eofCount;
        QVERIFY(pl_exp_start_cont(h, buffer.data(), uint32_t(buffer.size())));
        // Each round waits for at least three new frames so stop or abort always lands while
        // streaming is running.
        QTRY_VERIFY_WITH_TIMEOUT(eofCount > before + 2, kWaitMs);
        // Odd rounds stop and even rounds abort, so both paths are covered ten times.
        if (round % 2)
            QVERIFY(pl_exp_stop_cont(h, CCS_HALT_AND_CLEAR));
        else
            QVERIFY(pl_exp_abort(h, CCS_NO_CHANGE));
        // stopped is set only after the call returns; any callback from then on is counted in
        // lateCallbacks, and the short wait gives stray callbacks time to show.
        stopped = true;
        QTest::qWait(5);
    }
    QVERIFY(pl_exp_start_cont(h, buffer.data(), uint32_t(buffer.size())));
    QTRY_VERIFY_WITH_TIMEOUT(eofCount > 0, kWaitMs);
    stopped = false;
    // Closing the camera while it streams must also end all callbacks before close returns.
    QVERIFY(pl_cam_close(h));
    stopped = true;
    QTest::qWait(20);
    QCOMPARE(lateCallbacks.load(), 0);
}

void TestCameraSdkAcquisition::cameraStopsAnsweringWhileStreaming()
{
    const pl_region region = fullSensor(4);
    uint32_t bytes = 0;
    QVERIFY(pl_exp_setup_cont(h, 1, &region, PL_EXPOSE_TIMED, 10, &bytes, PL_CIRC_OVERWRITE));
    std::vector<uint8_t> buffer(bytes * 2);
    QVERIFY(pl_exp_start_cont(h, buffer.data(), uint32_t(buffer.size())));
    cab().clock().advance(18);
    QTRY_COMPARE_WITH_TIMEOUT(eofCount.load(), 1, kWaitMs);
    // Once the camera stops answering, no further frames arrive and calls fail with code 180.
    SimCameraControl::setCameraStopsAnswering(true);
    cab().clock().advance(1000);
    QTest::qWait(50);
    QCOMPARE(eofCount.load(), 1);
    void *latest = nullptr;
    QVERIFY(!pl_exp_get_latest_frame(h, &latest));
    QCOMPARE(pl_error_code(), int16_t(180));
    int16_t t;
    QVERIFY(!pl_get_param(h, PARAM_TEMP, ATTR_CURRENT, &t));
    QCOMPARE(pl_error_code(), int16_t(180));
}

void TestCameraSdkAcquisition::badSetupsAreRefused()
{
    uint32_t bytes = 0;
    pl_region outside = fullSensor(1);
    // 2688 is one column past the last one, 2687.
    outside.serialEnd = 2688;
    QVERIFY(!pl_exp_setup_seq(h, 1, 1, &outside, PL_EXPOSE_TIMED, 10, &bytes));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_BAD_REGION));
    // A bin of 0 is refused; its error code is not checked.
    pl_region zeroBin = fullSensor(0);
    QVERIFY(!pl_exp_setup_seq(h, 1, 1, &zeroBin, PL_EXPOSE_TIMED, 10, &bytes));
    const pl_region region = fullSensor(4);
    // The same region with the count argument raised from 1 to 2 is refused as a bad argument.
    QVERIFY(!pl_exp_setup_seq(h, 2, 1, &region, PL_EXPOSE_TIMED, 10, &bytes));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_BAD_ARGUMENT));
    std::vector<uint16_t> frame(10);
    // None of the setups above succeeded, so there is no setup to start from.
    QVERIFY(!pl_exp_start_seq(h, frame.data())); // nothing set up yet
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_NOT_SET_UP));
    QVERIFY(pl_exp_setup_cont(h, 1, &region, PL_EXPOSE_TIMED, 10, &bytes, PL_CIRC_OVERWRITE));
    // 20 bytes is far below one 739,200-byte frame.
    QVERIFY(!pl_exp_start_cont(h, frame.data(), 20));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_BUFFER_TOO_SMALL));
    // One slot would leave the newest frame to be rewritten by the next: two at least.
    std::vector<uint8_t> oneSlot(size_t(bytes) * 2 - 1);
    QVERIFY(!pl_exp_start_cont(h, oneSlot.data(), uint32_t(oneSlot.size())));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_BUFFER_TOO_SMALL));
}

QTEST_GUILESS_MAIN(TestCameraSdkAcquisition)
#include "tst_camera_sdk_acquisition.moc"
