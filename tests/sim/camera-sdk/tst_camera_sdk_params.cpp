// The camera SDK's start-up, discovery and parameters as the camera code reads them, its errors,
// and the failures a test can inject (no camera, error 180, unavailable parameter).
#include "SimCameraControl.h"
#include "camera_sdk.h"

#include <QtTest>

#include <cstring>

namespace {
// Reads the text for whatever error code the SDK last recorded.
QString lastMessage()
{
    char msg[PL_ERROR_MSG_LEN];
    pl_error_message(pl_error_code(), msg);
    return QString::fromLatin1(msg);
}
} // namespace

class TestCameraSdkParams : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void discoveryAndOpen();
    void identityAndGeometry();
    void readoutPortsAndSpeedTable();
    void writableParametersCheckTheirRange();
    void postProcessingFeature();
    void temperatureFollowsTheSetPoint();
    void callsFailWithCodeAndText();
    void noCamera();
    void unavailableParameter();
    void cameraStopsAnswering();
    void faultTextFromTheEnvironment();

private:
    // Initialises the SDK and opens the only camera; returns -1 if any step fails.
    int16_t open();
    int16_t h = -1;
};

void TestCameraSdkParams::init()
{
    SimCameraControl::resetFaults();
    SimCameraControl::cabinet().reset(true, VirtualClock::Mode::Stepped);
    // Cleared so that a test which never opens a camera does not see a handle from before.
    h = -1;
}

void TestCameraSdkParams::cleanup()
{
    // Some tests uninitialise themselves or never initialise, so uninit is called only when the
    // SDK is still up.
    if (SimCameraControl::sdkInitialized())
        pl_pvcam_uninit();
}

int16_t TestCameraSdkParams::open()
{
    if (!pl_pvcam_init())
        return -1;
    char name[PL_CAM_NAME_LEN];
    int16_t handle = -1;
    if (!pl_cam_get_name(0, name) || !pl_cam_open(name, &handle, PL_OPEN_EXCLUSIVE))
        return -1;
    return handle;
}

void TestCameraSdkParams::discoveryAndOpen()
{
    int16_t total = -1;
    // Any call before init fails with PL_ERR_NOT_INITIALIZED.
    QVERIFY(!pl_cam_get_total(&total));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_NOT_INITIALIZED));
    QVERIFY(pl_pvcam_init());
    // A second init is refused rather than ignored.
    QVERIFY(!pl_pvcam_init());
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_ALREADY_INITIALIZED));
    QVERIFY(pl_cam_get_total(&total));
    QCOMPARE(total, int16_t(1));
    char name[PL_CAM_NAME_LEN];
    QVERIFY(pl_cam_get_name(0, name));
    // With a single camera, index 1 is out of range.
    QVERIFY(!pl_cam_get_name(1, name));
    QVERIFY(pl_cam_open(name, &h, PL_OPEN_EXCLUSIVE));
    int16_t second;
    // The camera is open exclusively, so a second open of the same name fails with
    // PL_ERR_CAMERA_OPEN.
    QVERIFY(!pl_cam_open(name, &second, PL_OPEN_EXCLUSIVE));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_CAMERA_OPEN));
    QVERIFY(pl_cam_close(h));
    // A closed handle is no longer valid, so closing it again fails with PL_ERR_BAD_HANDLE.
    QVERIFY(!pl_cam_close(h));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_BAD_HANDLE));
    QVERIFY(!pl_cam_open("Another camera", &h, PL_OPEN_EXCLUSIVE));
    QVERIFY(pl_pvcam_uninit());
    // After uninit no camera is left open.
    QCOMPARE(SimCameraControl::openCameraCount(), 0);
}

void TestCameraSdkParams::identityAndGeometry()
{
    h = open();
    QVERIFY(h >= 0);
    char text[PL_TEXT_PARAM_LEN];
    pl_bool avail = PL_FALSE;
    for (uint32_t id : {PARAM_HEAD_SER_NUM_ALPHA, PARAM_CHIP_NAME}) {
        QVERIFY(pl_get_param(h, id, ATTR_AVAIL, &avail) && avail);
        QVERIFY(pl_get_param(h, id, ATTR_CURRENT, text));
        QVERIFY(std::strlen(text) > 0);
    }
    uint16_t v = 0;
    QVERIFY(pl_get_param(h, PARAM_DD_VERSION, ATTR_CURRENT, &v));
    // The version is packed as major in the high byte, minor in bits 4 to 7 and build in the low 4
    // bits, so 3.1.2 is 0x0312, or 786.
    QCOMPARE(QString("%1.%2.%3").arg(v >> 8).arg((v >> 4) & 15).arg(v & 15), QString("3.1.2"));
    QVERIFY(pl_get_param(h, PARAM_CAM_FW_VERSION, ATTR_CURRENT, &v));
    QVERIFY(v > 0);
    uint16_t w = 0, ht = 0;
    QVERIFY(pl_get_param(h, PARAM_SER_SIZE, ATTR_CURRENT, &w));
    QVERIFY(pl_get_param(h, PARAM_PAR_SIZE, ATTR_CURRENT, &ht));
    QCOMPARE(w, uint16_t(2688));
    QCOMPARE(ht, uint16_t(2200));
    pl_bool frameTransfer = PL_TRUE;
    QVERIFY(pl_get_param(h, PARAM_FRAME_CAPABLE, ATTR_CURRENT, &frameTransfer));
    QCOMPARE(frameTransfer, pl_bool(PL_FALSE));
    int32_t pmode = PMODE_NORMAL;
    QVERIFY(pl_set_param(h, PARAM_PMODE, &pmode));
    pmode = PMODE_FT; // no frame transfer on this sensor
    // The sensor reports no frame transfer, so the frame-transfer mode is out of range while the
    // normal mode is accepted.
    QVERIFY(!pl_set_param(h, PARAM_PMODE, &pmode));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_VALUE_OUT_OF_RANGE));
    // Smart streaming is not on this camera; asking is no error.
    avail = PL_TRUE;
    QVERIFY(pl_get_param(h, PARAM_SMART_STREAM_MODE, ATTR_AVAIL, &avail));
    QCOMPARE(avail, pl_bool(PL_FALSE));
}

void TestCameraSdkParams::readoutPortsAndSpeedTable()
{
    h = open();
    QVERIFY(h >= 0);
    uint32_t ports = 0;
    // ATTR_COUNT gives the number of enum entries, here one readout port.
    QVERIFY(pl_get_param(h, PARAM_READOUT_PORT, ATTR_COUNT, &ports));
    QCOMPARE(ports, 1u);
    uint32_t len = 0;
    // The string length is asked first so the name buffer can be sized before reading the entry.
    QVERIFY(pl_enum_str_length(h, PARAM_READOUT_PORT, 0, &len));
    QVector<char> name(static_cast<int>(len));
    int32_t value = -1;
    QVERIFY(pl_get_enum_param(h, PARAM_READOUT_PORT, 0, &value, name.data(), len));
    QCOMPARE(value, 0);
    QCOMPARE(QString(name.data()), QString("Normal"));
    QVERIFY(!pl_enum_str_length(h, PARAM_READOUT_PORT, 1, &len));

    QVERIFY(pl_set_param(h, PARAM_READOUT_PORT, &value));
    uint32_t speeds = 0;
    QVERIFY(pl_get_param(h, PARAM_SPDTAB_INDEX, ATTR_COUNT, &speeds));
    QCOMPARE(speeds, 2u);
    const uint16_t expectedPixelTime[2] = {20, 40}; // 50 MHz, 25 MHz
    for (int16_t s = 0; s < 2; ++s) {
        // Each speed index selects its own pixel time, while bit depth and the gain range of 1 to
        // 2 stay the same for both.
        QVERIFY(pl_set_param(h, PARAM_SPDTAB_INDEX, &s));
        uint16_t pix = 0;
        int16_t depth = 0, gmin = 0, gmax = 0, ginc = 0;
        QVERIFY(pl_get_param(h, PARAM_PIX_TIME, ATTR_CURRENT, &pix));
        QVERIFY(pl_get_param(h, PARAM_BIT_DEPTH, ATTR_CURRENT, &depth));
        QVERIFY(pl_get_param(h, PARAM_GAIN_INDEX, ATTR_MIN, &gmin));
        QVERIFY(pl_get_param(h, PARAM_GAIN_INDEX, ATTR_MAX, &gmax));
        QVERIFY(pl_get_param(h, PARAM_GAIN_INDEX, ATTR_INCREMENT, &ginc));
        QCOMPARE(pix, expectedPixelTime[s]);
        QCOMPARE(depth, int16_t(16));
        QCOMPARE(gmin, int16_t(1));
        QCOMPARE(gmax, int16_t(2));
        QCOMPARE(ginc, int16_t(1));
        QVERIFY(pl_set_param(h, PARAM_GAIN_INDEX, &gmax));
    }
    int16_t beyond = 2;
    // Index 2 lies past the two table entries.
    QVERIFY(!pl_set_param(h, PARAM_SPDTAB_INDEX, &beyond));
}

void TestCameraSdkParams::writableParametersCheckTheirRange()
{
    h = open();
    QVERIFY(h >= 0);
    uint16_t cycles = 2;
    QVERIFY(pl_set_param(h, PARAM_CLEAR_CYCLES, &cycles));
    int32_t mode = CLEAR_PRE_EXPOSURE;
    QVERIFY(pl_set_param(h, PARAM_CLEAR_MODE, &mode));
    mode = 99;
    // 99 is not one of the clear modes.
    QVERIFY(!pl_set_param(h, PARAM_CLEAR_MODE, &mode));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_VALUE_OUT_OF_RANGE));
    uint16_t size = 100;
    // The sensor size is read-only, so writing it fails with PL_ERR_PARAM_READ_ONLY.
    QVERIFY(!pl_set_param(h, PARAM_SER_SIZE, &size));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_PARAM_READ_ONLY));
    int16_t setPoint = -5000;
    // Temperatures are in hundredths of a degree, so -5000 is -50 °C, below the minimum; the
    // minimum is at most -3000, i.e. -30 °C.
    QVERIFY(!pl_set_param(h, PARAM_TEMP_SETPOINT, &setPoint));
    int16_t lo = 0, hi = 0;
    QVERIFY(pl_get_param(h, PARAM_TEMP_SETPOINT, ATTR_MIN, &lo));
    QVERIFY(pl_get_param(h, PARAM_TEMP_SETPOINT, ATTR_MAX, &hi));
    QVERIFY(lo <= -3000 && hi > lo);
    char text[PL_TEXT_PARAM_LEN];
    // Text parameters have no minimum, so ATTR_MIN fails with PL_ERR_ATTR_NOT_SUPPORTED.
    QVERIFY(!pl_get_param(h, PARAM_CHIP_NAME, ATTR_MIN, text));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_ATTR_NOT_SUPPORTED));
    // An id the camera does not know fails with PL_ERR_PARAM_NOT_AVAILABLE.
    QVERIFY(!pl_get_param(h, 0x12345678u, ATTR_CURRENT, text));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_PARAM_NOT_AVAILABLE));
}

void TestCameraSdkParams::postProcessingFeature()
{
    h = open();
    QVERIFY(h >= 0);
    int16_t index = 0;
    char name[PL_TEXT_PARAM_LEN];
    // The feature index selects a post-processing feature and the parameter index a parameter
    // within it; the value written then reads back through PARAM_PP_PARAM.
    QVERIFY(pl_set_param(h, PARAM_PP_INDEX, &index));
    QVERIFY(pl_get_param(h, PARAM_PP_FEAT_NAME, ATTR_CURRENT, name));
    QVERIFY(std::strlen(name) > 0);
    QVERIFY(pl_set_param(h, PARAM_PP_PARAM_INDEX, &index));
    QVERIFY(pl_get_param(h, PARAM_PP_PARAM_NAME, ATTR_CURRENT, name));
    uint32_t on = 1, back = 0;
    QVERIFY(pl_set_param(h, PARAM_PP_PARAM, &on));
    QVERIFY(pl_get_param(h, PARAM_PP_PARAM, ATTR_CURRENT, &back));
    QCOMPARE(back, 1u);
    index = 1;
    // Index 1 is refused, so only the feature at index 0 is offered.
    QVERIFY(!pl_set_param(h, PARAM_PP_INDEX, &index));
}

void TestCameraSdkParams::temperatureFollowsTheSetPoint()
{
    h = open();
    QVERIFY(h >= 0);
    int16_t t = 0;
    QVERIFY(pl_get_param(h, PARAM_TEMP, ATTR_CURRENT, &t));
    // 2200 is the 22 °C ambient in hundredths of a degree.
    QCOMPARE(t, int16_t(2200)); // ambient at power-on
    int16_t setPoint = -3000;
    QVERIFY(pl_set_param(h, PARAM_TEMP_SETPOINT, &setPoint));
    SimCameraControl::cabinet().clock().advance(30000);
    QVERIFY(pl_get_param(h, PARAM_TEMP, ATTR_CURRENT, &t));
    QVERIFY(t < 0 && t > -3000); // on its way down
    SimCameraControl::cabinet().clock().advance(300000);
    QVERIFY(pl_get_param(h, PARAM_TEMP, ATTR_CURRENT, &t));
    // After 330 s in all the sensor is within 0.05 °C of the -30 °C set point.
    QVERIFY(std::abs(t + 3000) <= 5);
    int16_t back = 0;
    QVERIFY(pl_get_param(h, PARAM_TEMP_SETPOINT, ATTR_CURRENT, &back));
    QCOMPARE(back, setPoint);
}

void TestCameraSdkParams::callsFailWithCodeAndText()
{
    h = open();
    QVERIFY(h >= 0);
    // A null output pointer is refused as a bad argument, and the error comes with text.
    QVERIFY(!pl_get_param(h, PARAM_TEMP, ATTR_CURRENT, nullptr));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_BAD_ARGUMENT));
    QVERIFY(!lastMessage().isEmpty());
    int16_t t;
    // h + 5 is not an open handle.
    QVERIFY(!pl_get_param(int16_t(h + 5), PARAM_TEMP, ATTR_CURRENT, &t));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_BAD_HANDLE));
    QCOMPARE(lastMessage(), QString("Invalid camera handle"));
    // A success does not clear the last error.
    QVERIFY(pl_get_param(h, PARAM_TEMP, ATTR_CURRENT, &t));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_BAD_HANDLE));
}

void TestCameraSdkParams::noCamera()
{
    // With no camera, init still succeeds and the count is 0; only asking for a name fails, with
    // PL_ERR_NO_CAMERA.
    SimCameraControl::setNoCamera(true);
    QVERIFY(pl_pvcam_init());
    int16_t total = -1;
    QVERIFY(pl_cam_get_total(&total));
    QCOMPARE(total, int16_t(0));
    char name[PL_CAM_NAME_LEN];
    QVERIFY(!pl_cam_get_name(0, name));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_NO_CAMERA));
}

void TestCameraSdkParams::unavailableParameter()
{
    h = open();
    QVERIFY(h >= 0);
    // Availability can be switched while the camera is open: setting is refused while it is off
    // and accepted again once it is back.
    SimCameraControl::setParameterAvailable(PARAM_CLEAR_MODE, false);
    pl_bool avail = PL_TRUE;
    QVERIFY(pl_get_param(h, PARAM_CLEAR_MODE, ATTR_AVAIL, &avail));
    QCOMPARE(avail, pl_bool(PL_FALSE));
    int32_t mode = CLEAR_PRE_EXPOSURE;
    QVERIFY(!pl_set_param(h, PARAM_CLEAR_MODE, &mode));
    QCOMPARE(pl_error_code(), int16_t(PL_ERR_PARAM_NOT_AVAILABLE));
    SimCameraControl::setParameterAvailable(PARAM_CLEAR_MODE, true);
    QVERIFY(pl_set_param(h, PARAM_CLEAR_MODE, &mode));
}

void TestCameraSdkParams::cameraStopsAnswering()
{
    h = open();
    QVERIFY(h >= 0);
    // The moment is in simulated time, 1000 ms from now, so calls before it still succeed.
    SimCameraControl::setCameraStopsAnsweringAt(SimCameraControl::cabinet().clock().nowMsExact() + 1000);
    int16_t t;
    QVERIFY(pl_get_param(h, PARAM_TEMP, ATTR_CURRENT, &t));
    SimCameraControl::cabinet().clock().advance(1000);
    QVERIFY(!pl_get_param(h, PARAM_TEMP, ATTR_CURRENT, &t));
    QCOMPARE(pl_error_code(), int16_t(180));
    QVERIFY(!pl_cam_close(h)); // released on our side, but the camera did not answer
    QCOMPARE(pl_error_code(), int16_t(180));
    // Although close reports error 180, the handle is released, so no camera stays open.
    QCOMPARE(SimCameraControl::openCameraCount(), 0);
}

void TestCameraSdkParams::faultTextFromTheEnvironment()
{
    // The fault text is read while open runs: the variable is removed straight after, yet the
    // unavailable parameter still holds.
    qputenv("NIVO_SIM_FAULTS", "unavailable-param=PARAM_TEMP,reply-delay=10");
    h = open();
    qunsetenv("NIVO_SIM_FAULTS");
    QVERIFY(h >= 0);
    pl_bool avail = PL_TRUE;
    QVERIFY(pl_get_param(h, PARAM_TEMP, ATTR_AVAIL, &avail));
    QCOMPARE(avail, pl_bool(PL_FALSE));

    QString error;
    // Both a bad value for a known key and an unknown key are refused, and the error names the
    // offending key.
    QVERIFY(!SimCameraControl::applyFaultSpec("frame-never-arrives=many", &error));
    QVERIFY(error.contains("frame-never-arrives"));
    QVERIFY(!SimCameraControl::applyFaultSpec("camera-explodes", &error));
    QVERIFY(error.contains("camera-explodes"));
}

QTEST_GUILESS_MAIN(TestCameraSdkParams)
#include "tst_camera_sdk_params.moc"
