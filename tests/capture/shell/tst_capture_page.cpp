// The capture page in the real window on the virtual cabinet (scaled clocks, temporary data
// home, image folder set): the plan's start-up state, preview, captures under white and
// transmitted UV light, cancelling, and the lights an opened door or a quit switches off. The
// checks read the cabinet's own state, the files written and the rows handed to the catalogue.
#include "CaptureWindowRig.h"
#include "SimCameraControl.h"
#include "VirtualCabinet.h"
#include "WzDatabaseService.h"
#include "WzI18N.h"

#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const int kWaitMs = 30000;
}

class TestCapturePage : public QObject, public CaptureWindowRig {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void chemiStartsWithPlanHardwarePreviewsAndCaptures();
    void dnaPlanNeverStartsUvAndCaptureLeavesItOff();
    void cancelledCaptureLeavesLightOffAndNoFile();
    void openedDoorSwitchesReflectedUvOff();
    void lostCameraSwitchesLightsOffAndDisablesCapture();
    void closingThePageSwitchesUvOff();
    void whiteImageIsSavedForTheRequestedImage();
    void chemiCaptureWithoutPreviewAsksAboutTheMarker();
    void graySeriesCapturesEveryFrame();
    void fluorescenceLightKeepsTheWhiteFrameAndFollowsItsPlan();
    void silentControllerIsReconnectedThenReported();
    void autoFocusEndsAtTheSharpLayerAndNeedsCalibratedLayers();
    void doorOpenedDuringAnExposureIsReportedAndMarked();
    void liveViewToolsMoveApertureFrameAndZoom();
    void lensButtonsMoveByFirmwareZoneAndKeyboardHold();
    void areaFocusSearchesADrawnAreaUntilStopped();
    void reflectedUvMovesThePlanToFluorescence();
    void defaultPlansPreviewTheirScenesLit();
    void liveViewFrameEndsWithTheCaptureAndZoomKeepsTheMiddle();
    void previewSwitchedOnAfterACancelledExposureStarts();

private:
    QStringList tiffs() const;
    void shot(const QString &name);

    QTemporaryDir m_home;
};

void TestCapturePage::initTestCase()
{
    enterHome(m_home.path());
    qputenv("NIVO_SIM_CLOCK_SCALE", "50");
    const QString language = qEnvironmentVariable("NIVO_SHOT_LANG");
    if (!language.isEmpty())
        WzI18N().switchLanguage(language, false);
}

// A picture of the window for a person to look at, when asked for (run on a display).
void TestCapturePage::shot(const QString &name)
{
    QVERIFY(saveShot("capture_" + name, 300));
}

void TestCapturePage::init()
{
    QVERIFY(QDir(m_home.path() + "/images").removeRecursively() || true);
    QVERIFY(QDir().mkpath(m_home.path() + "/images"));
    WzDatabaseService options;
    QVERIFY(options.saveStrOption("image_path", m_home.path() + "/images"));
    VirtualCabinet::shared().setDoorOpen(false);
    VirtualCabinet::shared().setLight(SimLight::Off);
}

void TestCapturePage::cleanup()
{
    SimCameraControl::resetFaults();
    qunsetenv("NIVO_SIM_FAULTS");
    closeWindow();
}

QStringList TestCapturePage::tiffs() const
{
    QStringList files;
    QDirIterator it(m_home.path() + "/images", {"*.tif", "*.tiff"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

void TestCapturePage::chemiStartsWithPlanHardwarePreviewsAndCaptures()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    cabinet.setAperture(0);
    QVERIFY(openReady(0));
    // The plan's white light, filter 0 and aperture 6 (sent even though the controller's cached
    // value was never set).
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::WhiteUp, kWaitMs);
    QCOMPARE(cabinet.filter(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.aperture(), 6, kWaitMs);

    // The plan started the preview; the switch stops and restarts it.
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QVERIFY(click("switchPreview"));
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("isPreviewing").toBool(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
    QVERIFY(click("switchPreview"));
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::WhiteUp, kWaitMs);
    QVERIFY(waitPreviewFrame());
    shot("preview");

    QSignalSpy images(page(), SIGNAL(newImage(QString)));
    QSignalSpy rows(service(), SIGNAL(frameCatalogued(QVariantMap, bool)));
    QSignalSpy states(service(), SIGNAL(captureState(WzCaptureService::CaptureState)));
    item("exposureTime")->setProperty("exposureMs", 20000);
    QVERIFY(click("buttonManual"));
    QVERIFY(page()->property("exposureRunning").toBool());
    // The reflected white light is off while the sample glows.
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(images.count(), 1, kWaitMs);
    const QString file = images.at(0).at(0).toString();
    QVERIFY(QFileInfo(file).isFile());
    QCOMPARE(rows.count(), 1);
    QVERIFY(rows.at(0).at(1).toBool());
    QCOMPARE(rows.at(0).at(0).toMap().value("imageFile").toString(), file);
    QVERIFY(QFileInfo(rows.at(0).at(0).toMap().value("imageThumbFile").toString()).isFile());
    WzDatabaseService catalogue;
    const QVariantMap row = catalogue.getImageByFileName(file);
    QCOMPARE(row.value("exposureMs").toInt(), 20000);
    // The preview's white frame was kept as the capture's marker.
    QVERIFY(QFileInfo(row.value("imageWhiteFile").toString()).isFile());
    QVERIFY(!page()->property("exposureRunning").toBool());
    QVERIFY(!item("captureProgress")->isVisible());
    QTRY_COMPARE(item("rootView")->property("activePageIndex").toInt(), 1);
    // No preview restart was asked for, so the white light stays off.
    QTest::qWait(200);
    QCOMPARE(cabinet.light(), SimLight::Off);
    QVERIFY(!page()->property("isPreviewing").toBool());
    QList<int> order;
    for (const auto &s : states)
        order << s.at(0).toInt();
    QVERIFY(!order.isEmpty() && order.first() == 0 && order.contains(3) && order.last() == 5);
    QVERIFY(order.indexOf(3) < order.indexOf(4));
}

void TestCapturePage::dnaPlanNeverStartsUvAndCaptureLeavesItOff()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openReady(1));
    // The saved plan's UV transilluminator is not switched on by itself at start.
    QTest::qWait(200);
    QCOMPARE(cabinet.light(), SimLight::Off);
    QCOMPARE(cabinet.filter(), 3);

    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvPenetrate, kWaitMs);
    QSignalSpy images(page(), SIGNAL(newImage(QString)));
    // Looked up before use: a control the page no longer builds fails the test instead of crashing it.
    QQuickItem *exposure = item("exposureTime");
    QQuickItem *multi = item("switchMulti");
    QQuickItem *startSeries = item("buttonStartSeries");
    QVERIFY(exposure);
    QVERIFY(multi);
    QVERIFY(startSeries);
    exposure->setProperty("exposureMs", 500);
    // The camera takes single frames under the transilluminator: no series there.
    QVERIFY(!multi->isEnabled());
    QVERIFY(!startSeries->isEnabled());
    QVERIFY(click("buttonManual"));
    QTRY_COMPARE_WITH_TIMEOUT(images.count(), 1, kWaitMs);
    QVERIFY(QFileInfo(images.at(0).at(0).toString()).isFile());
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
    QVERIFY(!page()->property("exposureRunning").toBool());
}

void TestCapturePage::cancelledCaptureLeavesLightOffAndNoFile()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openReady(1));
    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvPenetrate, kWaitMs);

    QSignalSpy images(page(), SIGNAL(newImage(QString)));
    QSignalSpy rows(service(), SIGNAL(frameCatalogued(QVariantMap, bool)));
    QSignalSpy states(service(), SIGNAL(captureState(WzCaptureService::CaptureState)));
    item("exposureTime")->setProperty("exposureMs", 600000);
    QVERIFY(click("buttonManual"));
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().at(0).toInt() == 3, kWaitMs);
    QVERIFY(click("buttonCancelCapture"));
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("exposureRunning").toBool(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
    QCOMPARE(states.last().at(0).toInt(), 6);
    QVERIFY(!item("captureProgress")->isVisible());
    QCOMPARE(images.count(), 0);
    QCOMPARE(rows.count(), 0);
    QVERIFY(tiffs().isEmpty());
    QVERIFY(WzDatabaseService().getImages().isEmpty());
    QCOMPARE(item("rootView")->property("activePageIndex").toInt(), 0);
}

void TestCapturePage::openedDoorSwitchesReflectedUvOff()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openReady(2));
    QVERIFY(click("light_uv_reflex"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvReflex1, kWaitMs);
    cabinet.setDoorOpen(true);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
    QTRY_VERIFY(item("light_uv_reflex")->property("text").toString().endsWith("OFF"));
    cabinet.setDoorOpen(false);

    // Switched off and at once on again: the board's late answer to the "off" must not leave the
    // page believing the lamp off, or the opened door would pass it by.
    QObject *mcu = page()->property("mcu").value<QObject *>();
    QVERIFY(mcu);
    QVERIFY(click("light_uv_reflex"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvReflex1, kWaitMs);
    QSignalSpy switched(mcu, SIGNAL(lightSwitched(QString, bool)));
    QVERIFY(QMetaObject::invokeMethod(mcu, "switchLight", Q_ARG(QString, "uv_reflex1"), Q_ARG(bool, false)));
    QVERIFY(QMetaObject::invokeMethod(mcu, "switchLight", Q_ARG(QString, "uv_reflex1"), Q_ARG(bool, true)));
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(switched.cbegin(), switched.cend(),
                                         [](const QList<QVariant> &args) { return !args.at(1).toBool(); }),
                             kWaitMs);
    QCOMPARE(cabinet.light(), SimLight::UvReflex1);
    cabinet.setDoorOpen(true);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
}

// The camera notices its loss while idle; a UV light switched on by hand goes off with it.
void TestCapturePage::lostCameraSwitchesLightsOffAndDisablesCapture()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openReady(0));
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QVERIFY(click("switchPreview"));
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("isPreviewing").toBool(), kWaitMs);
    QVERIFY(click("light_uv_reflex"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvReflex1, kWaitMs);
    SimCameraControl::setCameraStopsAnswering(true);
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("cameraConnected").toBool(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
    QVERIFY(item("light_uv_reflex")->property("text").toString().endsWith("OFF"));
    QVERIFY(!item("switchPreview")->property("checked").toBool());
    QVERIFY(!item("buttonManual")->isEnabled());
    QVERIFY(!item("switchPreview")->isEnabled());
}

// The program ending without the window's closing steps (the page destroyed with its engine).
void TestCapturePage::closingThePageSwitchesUvOff()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openReady(1));
    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvPenetrate, kWaitMs);
    m_engine.reset();
    m_window = nullptr;
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
}

// The image page asks for the marker of an image it does not show: white light and no filter
// while the frame is taken, the marker file linked to that image's row, then the DNA plan's
// filter back and no light left on.
void TestCapturePage::whiteImageIsSavedForTheRequestedImage()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    const QString image = m_home.path() + "/images/earlier.tif";
    QVERIFY(WzDatabaseService().saveImage({{"imageFile", image}, {"exposureMs", 1000}}));
    QVERIFY(openReady(1));
    QCOMPARE(cabinet.filter(), 3);
    QCOMPARE(item("pageImage")->property("imageFile").toString(), QString());

    QSignalSpy saved(page(), SIGNAL(markerImageSaved(QString, QString)));
    QVERIFY(QMetaObject::invokeMethod(item("pageImage"), "captureWhiteImage", Q_ARG(QString, image)));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::WhiteUp, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.filter(), 0, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QVERIFY(!item("buttonManual")->isEnabled());
    QTRY_VERIFY(item("whiteImageConfirm")->isVisible());
    // The user confirms once the preview shows the sample.
    QVERIFY(waitPreviewFrame());
    shot("white_image");
    QVERIFY(click("buttonConfirmWhite"));
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, kWaitMs);
    const QString marker = saved.at(0).at(0).toString();
    QCOMPARE(saved.at(0).at(1).toString(), image);
    QVERIFY(QFileInfo(marker).isFile());
    QCOMPARE(WzDatabaseService().getImageByFileName(image).value("imageWhiteFile").toString(), marker);
    QVERIFY(!item("whiteImageConfirm")->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.filter(), 3, kWaitMs);
    QTRY_COMPARE(item("rootView")->property("activePageIndex").toInt(), 1);
}

// Without preview and without a held marker the chemiluminescence capture asks first;
// "确定拍摄" captures without asking again.
void TestCapturePage::chemiCaptureWithoutPreviewAsksAboutTheMarker()
{
    QVERIFY(openReady(0));
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QVERIFY(click("switchPreview"));
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("isPreviewing").toBool(), kWaitMs);

    QSignalSpy images(page(), SIGNAL(newImage(QString)));
    // A preset of the exposure menu is kept with the plan.
    QVERIFY(QMetaObject::invokeMethod(page(), "exposurePreset", Q_ARG(QVariant, 5000)));
    QCOMPARE(item("exposureTime")->property("exposureMs").toInt(), 5000);
    QCOMPARE(WzDatabaseService().readAdminSettingFromDisk().value("chemi").toMap().value("exposureMs").toInt(), 5000);
    QVERIFY(click("buttonManual"));
    QObject *box = item("msgBox");
    QVERIFY(box->property("asking").toBool());
    QVERIFY(!page()->property("exposureRunning").toBool());
    QVERIFY(QMetaObject::invokeMethod(box, "answer", Q_ARG(QVariant, 2)));
    QVERIFY(page()->property("exposureRunning").toBool());
    QVERIFY(!box->property("asking").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(images.count(), 1, kWaitMs);
    const QVariantMap row = WzDatabaseService().getImageByFileName(images.at(0).at(0).toString());
    QCOMPARE(row.value("exposureMs").toInt(), 5000);
    QVERIFY(!page()->property("captureWithoutMarker").toBool());
}

// A grey accumulation of three frames started from the dialog: three images and rows, the
// parameters stored, the light off at the end.
void TestCapturePage::graySeriesCapturesEveryFrame()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openReady(0));
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    item("exposureTime")->setProperty("exposureMs", 2000);
    QVERIFY(click("buttonMultiSettings"));
    QQuickItem *dialog = item("multiCaptureDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(click("tabGray"));
    QQuickItem *count = item("spinGrayCount");
    QVERIFY(count);
    count->setProperty("value", 3);
    QVERIFY(QMetaObject::invokeMethod(dialog, "collect"));
    QCOMPARE(dialog->property("frameList").toList().size(), 3);
    shot("series_dialog");

    QSignalSpy images(page(), SIGNAL(newImage(QString)));
    QSignalSpy rows(service(), SIGNAL(frameCatalogued(QVariantMap, bool)));
    QVERIFY(click("buttonStartSeries"));
    QVERIFY(page()->property("exposureRunning").toBool());
    QVERIFY(!dialog->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(images.count(), 1, 60000);
    shot("series_running");
    QTRY_COMPARE_WITH_TIMEOUT(images.count(), 3, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("exposureRunning").toBool(), kWaitMs);
    QCOMPARE(rows.count(), 3);
    for (const auto &r : rows) {
        QVERIFY(r.at(1).toBool());
        QVERIFY(QFileInfo(r.at(0).toMap().value("imageFile").toString()).isFile());
    }
    QCOMPARE(rows.at(0).at(0).toMap().value("groupId"), rows.at(2).at(0).toMap().value("groupId"));
    QVERIFY(rows.at(0).at(0).toMap().value("groupId").toLongLong() > 0);
    QCOMPARE(cabinet.light(), SimLight::Off);
    const QString stored = WzDatabaseService().readStrOption("multi_capture_params", "");
    QVERIFY(stored.contains("\"grayAccumulate_frameCount\":3"));
    QTRY_COMPARE(item("rootView")->property("activePageIndex").toInt(), 1);
}

// Green excitation chosen while the preview shows the sample under reflected white: the white
// frame stays as the marker, the light and the green plan's filter follow, the wheel answers a
// click, and switching the excitation off leaves no light on.
void TestCapturePage::fluorescenceLightKeepsTheWhiteFrameAndFollowsItsPlan()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openReady(0));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::WhiteUp, kWaitMs);
    // A steady preview: its frames reach the live view before the marker is taken from it.
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(item("liveImageView")->property("imageWidth").toInt() > 0, kWaitMs);
    QVERIFY(waitPreviewFrame());
    QVERIFY(QMetaObject::invokeMethod(service(), "clearMarkerImage"));

    QVERIFY(click("fluor_green"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Green, kWaitMs);
    QCOMPARE(item("comboPlan")->property("currentIndex").toInt(), 3);
    QVERIFY(item("light_white_up")->property("text").toString().endsWith("OFF"));
    bool held = false;
    QVERIFY(QMetaObject::invokeMethod(service(), "hasMarkerImage", Q_RETURN_ARG(bool, held), Q_ARG(int, -1)));
    QVERIFY(held);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.filter(), 2, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("hardwareAdjusting").toBool(), kWaitMs);
    QCOMPARE(item("filter_2")->property("active").toBool(), true);
    shot("fluorescence");

    QVERIFY(click("filter_4"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.filter(), 4, kWaitMs);
    QVERIFY(item("filter_4")->property("active").toBool());
    QVERIFY(!item("filter_2")->property("active").toBool());

    QVERIFY(click("fluor_green"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
    QVERIFY(item("fluor_green")->property("text").toString().endsWith("OFF"));
}

// A controller that never answers its firmware query: three reconnects, then the message, and
// no plan is applied to hardware that does not answer.
void TestCapturePage::silentControllerIsReconnectedThenReported()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    qputenv("NIVO_SIM_FAULTS", "reply-missing");
    QVERIFY(load(0));
    QTRY_VERIFY(m_window->isVisible());
    QObject *mcu = page()->property("mcu").value<QObject *>();
    QVERIFY(mcu);
    QObject *box = item("msgBox");
    QTRY_VERIFY_WITH_TIMEOUT(box->property("asking").toBool(), kWaitMs);
    QCOMPARE(mcu->property("connectMainCount").toInt(), 0);
    QCOMPARE(mcu->property("mainFirmwareVersion").toString(), QString());
    QVERIFY(!page()->property("firstPlanApplied").toBool());
    QCOMPARE(cabinet.light(), SimLight::Off);
}

// Uncalibrated layers (the default: all zero) refuse the auto focus without moving the lens;
// with layers around the sample's sharp position (measured under reflected white light) it ends at the sharp layer and the capture
// buttons come back.
void TestCapturePage::autoFocusEndsAtTheSharpLayerAndNeedsCalibratedLayers()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    cabinet.setLensPosition(0);
    QVERIFY(openReady(0));
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QVERIFY(waitPreviewFrame());
    QObject *focus = item("focus2");
    QVERIFY(!focus->property("layersCalibrated").toBool());
    QVERIFY(click("buttonAutoFocus"));
    QVERIFY(!page()->property("isAutoFocusing").toBool());
    QVERIFY(item("msgBox")->property("asking").toBool());
    QVERIFY(QMetaObject::invokeMethod(item("msgBox"), "answer", Q_ARG(QVariant, 1)));
    // The box stays modal through its fade-out: the next click waits until it is gone.
    QTRY_VERIFY(!item("msgBox")->isVisible());
    QCOMPARE(cabinet.lensPosition(), 0.0);

    const int best = int(cabinet.bestFocusPosition());
    const int max = 24000;
    QVERIFY2(best > 1000 && best < max - 1000, qPrintable(QString::number(best)));
    const QList<int> nearCounts{best / 2, best, (best + max) / 2};
    QString cmd = "focus,setlayer";
    for (int n : nearCounts)
        cmd += "," + QString::number(n);
    cmd += ",-1";
    for (int n : nearCounts)
        cmd += "," + QString::number(max - n);
    cmd += ",-1";
    QVariant accepted;
    QVERIFY(QMetaObject::invokeMethod(focus, "execCmd", Q_RETURN_ARG(QVariant, accepted), Q_ARG(QVariant, cmd)));
    QVERIFY(accepted.toBool());
    QVERIFY(focus->property("layersCalibrated").toBool());

    QSignalSpy done(focus, SIGNAL(afDone()));
    // On a slow build the plan's delayed preview restart can fall on the click and end the
    // focus it started: wait for a steady preview, and click again while none runs.
    QVERIFY(waitPreviewFrame());
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isAutoFocusing").toBool()
                                 || (!item("msgBox")->isVisible() && click("buttonAutoFocus")
                                     && page()->property("isAutoFocusing").toBool()),
                             kWaitMs);
    QVERIFY(!item("buttonManual")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(done.count() >= 1 && !page()->property("isAutoFocusing").toBool(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!cabinet.lensMoving(), kWaitMs);
    QVERIFY2(qAbs(cabinet.lensPosition() - best) < 300,
             qPrintable(QString("lens %1, sharp at %2, measures %3").arg(cabinet.lensPosition()).arg(best)
                            .arg(focus->property("layerDiff").toStringList().join(" "))));
    QVERIFY(!page()->property("isAutoFocusing").toBool());
    QVERIFY(item("buttonManual")->isEnabled());
}

// The door opened while a frame is exposed under the transilluminator: the UV goes off at once,
// the user hears of it, and the saved frame's row says the door was opened.
void TestCapturePage::doorOpenedDuringAnExposureIsReportedAndMarked()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openReady(1));
    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvPenetrate, kWaitMs);

    QSignalSpy rows(service(), SIGNAL(frameCatalogued(QVariantMap, bool)));
    QSignalSpy states(service(), SIGNAL(captureState(WzCaptureService::CaptureState)));
    item("exposureTime")->setProperty("exposureMs", 5000);
    QVERIFY(click("buttonManual"));
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().at(0).toInt() == 3, kWaitMs);
    cabinet.setDoorOpen(true);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
    QTRY_VERIFY(item("msgBox")->property("asking").toBool());
    QVERIFY(QMetaObject::invokeMethod(item("msgBox"), "answer", Q_ARG(QVariant, 1)));
    cabinet.setDoorOpen(false);
    QTRY_COMPARE_WITH_TIMEOUT(rows.count(), 1, 60000);
    QCOMPARE(rows.at(0).at(0).toMap().value("captureNote").toString(), QStringLiteral("doorOpened"));
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("exposureRunning").toBool(), kWaitMs);
    QCOMPARE(cabinet.light(), SimLight::Off);
}


// The plan's aperture goes through the hidden slider; setting the slider moves the cabinet's
// aperture. A drag down-right on the live view shows the exposure-area frame, up-left hides it;
// the zoom box takes a typed zoom.
void TestCapturePage::liveViewToolsMoveApertureFrameAndZoom()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    cabinet.setAperture(0);
    QVERIFY(openReady(0));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.aperture(), 6, kWaitMs);
    QObject *slider = item("apertureSliderBox");
    QVERIFY(slider);
    QCOMPARE(slider->property("value").toInt(), 6);
    QVERIFY(!slider->property("visible").toBool());
    QSignalSpy sent(slider, SIGNAL(switchAperture(int)));
    QVERIFY(QMetaObject::invokeMethod(slider, "setApertureIndex", Q_ARG(QVariant, 2)));
    QCOMPARE(sent.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.aperture(), 2, kWaitMs);
    QVERIFY(QMetaObject::invokeMethod(slider, "setApertureIndex", Q_ARG(QVariant, 5)));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.aperture(), 5, kWaitMs);

    QQuickItem *view = item("liveImageView");
    QQuickItem *frame = item("exposureArea");
    QVERIFY(view && frame);
    const QPoint press = view->mapToScene(QPointF(100, 80)).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, {}, press);
    QTest::mouseMove(m_window, press + QPoint(60, 40));
    QTRY_VERIFY(frame->isVisible());
    // The window is scaled: compare with the press and pointer in the view's own coordinates.
    const QPointF start = view->mapFromScene(press);
    const QPointF end = view->mapFromScene(press + QPoint(60, 40));
    const auto near = [](qreal a, qreal b) { return qAbs(a - b) < 0.5; };
    QVERIFY(near(frame->x(), start.x()) && near(frame->y(), start.y()));
    QVERIFY(near(frame->width(), end.x() - start.x()) && near(frame->height(), end.y() - start.y()));
    QTest::mouseMove(m_window, press + QPoint(-20, -10));
    QTRY_VERIFY(!frame->isVisible());
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, press + QPoint(-20, -10));

    // The zoom box stands above the preview exposure box of the previewing chemi plan.
    page()->setProperty("previewImageControlEnabled", true);
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QQuickItem *zoomBox = item("previewImageControl");
    QTRY_VERIFY(zoomBox->isVisible());
    item("previewZoomText")->setProperty("text", QStringLiteral("250%"));
    QVERIFY(QMetaObject::invokeMethod(zoomBox, "commitText"));
    QCOMPARE(view->property("zoom").toInt(), 250);
    item("previewZoomText")->setProperty("text", QStringLiteral("abc"));
    QVERIFY(QMetaObject::invokeMethod(zoomBox, "commitText"));
    QCOMPARE(view->property("zoom").toInt(), 250);
    QCOMPARE(item("previewZoomText")->property("text").toString(), QStringLiteral("250%"));
    // The buttons step the zoom and the text follows after it was typed into.
    QVERIFY(click("previewZoom_in"));
    QCOMPARE(view->property("zoom").toInt(), 260);
    QCOMPARE(item("previewZoomText")->property("text").toString(), QStringLiteral("260%"));
    QVERIFY(click("previewZoom_one"));
    QCOMPARE(view->property("zoom").toInt(), 100);
    QCOMPARE(item("previewZoomText")->property("text").toString(), QStringLiteral("100%"));
    // Fitted, the picture fills the frame in one direction and stays inside it in the other. The
    // fit is for the frame shown when it is clicked: on a loaded machine a frame of another size
    // can still arrive after it, and the user then fits again.
    qreal fill = 0;
    QTRY_VERIFY2_WITH_TIMEOUT(click("previewZoom_fit")
                                  && (fill = qMax(view->property("showWidth").toReal() / view->width(),
                                                  view->property("showHeight").toReal() / view->height()),
                                      fill > 0.97 && fill <= 1.0),
                              qPrintable(QString::number(fill)), kWaitMs);
    // A preview exposure stepped in the box is kept with the chemi plan and used by the camera.
    QQuickItem *spin = item("previewExposureSpin");
    QVERIFY(spin && spin->isVisible());
    const int before = spin->property("value").toInt();
    QVERIFY(QMetaObject::invokeMethod(spin, "step", Q_ARG(QVariant, true)));
    QCOMPARE(service()->property("previewExposureMs").toInt(), before + 1);
    QCOMPARE(WzDatabaseService().readValueFromDisk("chemi/previewExposureMs").toInt(), before + 1);
    QVERIFY(QMetaObject::invokeMethod(spin, "step", Q_ARG(QVariant, false)));
    QCOMPARE(WzDatabaseService().readValueFromDisk("chemi/previewExposureMs").toInt(), before);

    QTest::mousePress(m_window, Qt::LeftButton, {}, press);
    QTest::mouseMove(m_window, press + QPoint(300, 200));
    QTRY_VERIFY(frame->isVisible());
    shot("live-view-tools");
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, press + QPoint(300, 200));
}

namespace {
// The lens tests watch the motor move: a slower cabinet clock and page timers for their span.
struct LensWatchClocks {
    QQuickWindow *window;
    explicit LensWatchClocks(QQuickWindow *w) : window(w)
    {
        VirtualCabinet::shared().clock().setScaled(1);
        window->setProperty("timeScale", 0.2);
    }
    ~LensWatchClocks()
    {
        VirtualCabinet::shared().clock().setScaled(50);
        VirtualCabinet::shared().setLensFirmware(22, 4, 13);
        window->setProperty("timeScale", 0.02);
    }
};

// Lens speed in steps per simulated second, sampled over `ms` of real time.
double lensSpeed(int ms)
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    const double p0 = cabinet.lensPosition();
    const double t0 = double(cabinet.powerOnMs());
    QTest::qWait(ms);
    const double p1 = cabinet.lensPosition();
    const double t1 = double(cabinet.powerOnMs());
    return t1 > t0 ? qAbs(p1 - p0) * 1000.0 / (t1 - t0) : 0;
}
} // namespace

// The lens board's firmware reaches the focus buttons through the console's "lens,info". With
// the zoned firmware the press position picks the speed: right third fast and middle third
// slower, both running until released; left third 100-step moves repeated until released.
// Space held on a focused button moves the lens; its release or the focus leaving stops it.
// Another firmware runs the controller's own move. The motor never runs on after a hold ends.
void TestCapturePage::lensButtonsMoveByFirmwareZoneAndKeyboardHold()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    cabinet.setLensFirmware(22, 4, 13);
    QVERIFY(openReady(0));
    QObject *lens = item("lensControl");
    QTRY_COMPARE_WITH_TIMEOUT(lens->property("lensVersion").toString(), QStringLiteral("22.4.13"), kWaitMs);
    QSignalSpy answers(m_window, SIGNAL(commandResponse(QString)));
    QVERIFY(QMetaObject::invokeMethod(m_window, "execCommand", Q_ARG(QVariant, QStringLiteral("lens,info"))));
    QVERIFY(answers.count() >= 1);
    QCOMPARE(answers.last().at(0).toString(), QStringLiteral("lens,info,22.4.13"));
    // The console's "show af" shows the live measure of the preview, and hides it again.
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QVERIFY(waitPreviewFrame());
    QVERIFY(QMetaObject::invokeMethod(m_window, "execCommand", Q_ARG(QVariant, QStringLiteral("show af"))));
    QTRY_VERIFY(item("focusMeasurePanel")->isVisible());
    QTRY_VERIFY(item("focusMeasureText")->property("text").toString().contains(QRegularExpression("\\d+$")));
    shot("focus-panel");
    QVERIFY(QMetaObject::invokeMethod(m_window, "execCommand", Q_ARG(QVariant, QStringLiteral("show af"))));
    QTRY_VERIFY(!item("focusMeasurePanel")->isVisible());

    LensWatchClocks clocks(m_window);
    QQuickItem *far = item("buttonFocusFar");
    QQuickItem *near = item("buttonFocusNear");
    QVERIFY(far && near && far->isEnabled());
    const auto at = [this](QQuickItem *button, qreal fraction) {
        return button->mapToScene(QPointF(button->width() * fraction, button->height() / 2)).toPoint();
    };
    // A hold's end is proven by the controller's answer to its stop, not by a still lens: a move
    // sent just before the release may still be on its way to the board. The board takes frames
    // in the order they are sent, so once the stop is answered the lens stands still and no
    // later frame may move it again. `replies` is cleared just before each release.
    QSignalSpy replies(page()->property("mcu").value<QObject *>(), SIGNAL(response(QString)));
    QVERIFY(replies.isValid());
    const auto stopAnswered = [&replies] {
        for (const QList<QVariant> &r : qAsConst(replies))
            if (r.at(0).toString() == QLatin1String("data_received,5a,a5,0,2,1,67,aa,bb"))
                return true;
        return false;
    };
    const auto stoppedInside = [&cabinet, &stopAnswered]() {
        if (!QTest::qWaitFor(stopAnswered, kWaitMs) || cabinet.lensMoving())
            return false;
        const double p = cabinet.lensPosition();
        QTest::qWait(250); // a few of the repeat's ticks
        return !cabinet.lensMoving() && cabinet.lensPosition() == p && p > 0 && p < 24000;
    };

    struct Zone { qreal fraction; double low, high; };
    for (const Zone &zone : {Zone{5.0 / 6, 7000, 13000}, Zone{0.5, 2000, 4500}}) {
        cabinet.setLensPosition(1000);
        QTest::mousePress(m_window, Qt::LeftButton, {}, at(far, zone.fraction));
        QTRY_VERIFY(cabinet.lensMoving());
        const double speed = lensSpeed(150);
        replies.clear();
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, at(far, zone.fraction));
        QVERIFY2(speed > zone.low && speed < zone.high, qPrintable(QString::number(speed)));
        QVERIFY(stoppedInside());
    }
    // Slow zone: the lens stands still between the 100-step moves while the button is held. The
    // repeat runs at its own 300 ms here: squeezed by the test's time scale, a loaded machine let
    // the next move overtake one still running.
    cabinet.setLensPosition(1000);
    m_window->setProperty("timeScale", 1.0);
    QTest::mousePress(m_window, Qt::LeftButton, {}, at(far, 1.0 / 6));
    QTRY_VERIFY_WITH_TIMEOUT(!cabinet.lensMoving() && cabinet.lensPosition() >= 1200, kWaitMs);
    const double moved = cabinet.lensPosition() - 1000;
    replies.clear();
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, at(far, 1.0 / 6));
    m_window->setProperty("timeScale", 0.2);
    QVERIFY2(qAbs(moved - 100 * qRound(moved / 100)) < 1, qPrintable(QString::number(moved)));
    QVERIFY(stoppedInside());

    // Keyboard: Space held on near, released; held on far, then the focus moves away.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    cabinet.setLensPosition(20000);
    near->forceActiveFocus();
    QTest::keyPress(m_window, Qt::Key_Space);
    QTRY_VERIFY(cabinet.lensMoving() && cabinet.lensPosition() < 19900);
    replies.clear();
    QTest::keyRelease(m_window, Qt::Key_Space);
    QVERIFY(stoppedInside());
    far->forceActiveFocus();
    QTest::keyPress(m_window, Qt::Key_Space);
    const double before = cabinet.lensPosition();
    QTRY_VERIFY(cabinet.lensMoving() && cabinet.lensPosition() > before + 100);
    replies.clear();
    near->forceActiveFocus();
    QVERIFY(stoppedInside());
    QTest::keyRelease(m_window, Qt::Key_Space);

    // Another lens firmware: the controller's own move at its one speed, stopped on release.
    cabinet.setLensFirmware(21, 1, 1);
    QVERIFY(QMetaObject::invokeMethod(page()->property("mcu").value<QObject *>(), "queryMcuInfo"));
    QTRY_COMPARE_WITH_TIMEOUT(lens->property("lensVersion").toString(), QStringLiteral("21.1.1"), kWaitMs);
    cabinet.setLensPosition(1000);
    QTest::mousePress(m_window, Qt::LeftButton, {}, at(far, 0.1));
    QTRY_VERIFY(cabinet.lensMoving());
    const double speed = lensSpeed(150);
    replies.clear();
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, at(far, 0.1));
    QVERIFY2(speed > 7000 && speed < 13000, qPrintable(QString::number(speed)));
    QVERIFY(stoppedInside());
}

// Auto focus on a drawn area, from the lens menu: the drag on the live view starts the capture
// service's search, whose moves reach the lens; capture is blocked meanwhile; a click on the hint
// stops it and the lens with it. Esc leaves the drawing before anything started.
void TestCapturePage::areaFocusSearchesADrawnAreaUntilStopped()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    cabinet.setLensPosition(2000);
    QVERIFY(openReady(0));
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QVERIFY(waitPreviewFrame());
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QObject *action = m_window->findChild<QObject *>(QStringLiteral("actionAreaFocus"));
    QVERIFY(action);

    if (!qEnvironmentVariableIsEmpty("NIVO_SHOT_DIR")) {
        QObject *menu = m_window->findChild<QObject *>(QStringLiteral("lensMenu"));
        QVERIFY(menu && click("buttonLensMenu"));
        QTRY_VERIFY(menu->property("opened").toBool());
        shot("lens-menu");
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("visible").toBool());
    }
    QVERIFY(QMetaObject::invokeMethod(action, "trigger"));
    QVERIFY(page()->property("isAutoFocusSelectRect").toBool());
    QTRY_VERIFY(item("areaFocusHint")->isVisible());
    shot("area-focus-select");
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!page()->property("isAutoFocusSelectRect").toBool());
    QCOMPARE(cabinet.lensPosition(), 2000.0);

    QVERIFY(QMetaObject::invokeMethod(action, "trigger"));
    QQuickItem *view = item("liveImageView");
    const QPoint from = view->mapToScene(QPointF(view->width() * 0.3, view->height() * 0.3)).toPoint();
    const QPoint to = view->mapToScene(QPointF(view->width() * 0.6, view->height() * 0.6)).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, {}, from);
    QTest::mouseMove(m_window, to);
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, to);
    QVERIFY(!page()->property("isAutoFocusSelectRect").toBool());
    QVERIFY(page()->property("isAutoFocusing").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(cabinet.lensPosition() != 2000.0, kWaitMs);
    QVERIFY(!item("buttonManual")->isEnabled());
    shot("area-focus");

    QVERIFY(click("autoFocusHint"));
    QTRY_VERIFY(!page()->property("isAutoFocusing").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!cabinet.lensMoving(), kWaitMs);
    const double p = cabinet.lensPosition();
    QTest::qWait(300);
    QCOMPARE(cabinet.lensPosition(), p);
    QTRY_VERIFY(item("buttonManual")->isEnabled());
}

// Reflected UV switched on in the chemi plan under white light: the white frame is kept as the
// marker, the plan becomes fluorescence with the UV settings (filter 1, 4x4) and the lamp stays on
// although the plan change stops the preview. The menu's other tube replaces the lit one.
void TestCapturePage::reflectedUvMovesThePlanToFluorescence()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openReady(0));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::WhiteUp, kWaitMs);
    QVERIFY(QMetaObject::invokeMethod(item("comboUvReflex"), "activated", Q_ARG(int, 1)));
    QCOMPARE(WzDatabaseService().readIntOption("uv_reflex", 0), 1);
    QCOMPARE(cabinet.light(), SimLight::WhiteUp);

    // A steady preview: its frames reach the live view.
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(item("liveImageView")->property("imageWidth").toInt() > 0, kWaitMs);
    QVERIFY(waitPreviewFrame());
    QVERIFY(QMetaObject::invokeMethod(service(), "clearMarkerImage"));
    QVERIFY(click("light_uv_reflex"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvReflex2, kWaitMs);
    QCOMPARE(item("comboPlan")->property("currentIndex").toInt(), 3);
    QCOMPARE(page()->property("latestLightTypeForFluor").toString(), QStringLiteral("uv_reflex2"));
    bool held = false;
    QVERIFY(QMetaObject::invokeMethod(service(), "hasMarkerImage", Q_RETURN_ARG(bool, held), Q_ARG(int, -1)));
    QVERIFY(held);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.filter(), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("hardwareAdjusting").toBool(), kWaitMs);
    QCOMPARE(item("comboBinning")->property("currentIndex").toInt(), 3);
    QCOMPARE(cabinet.light(), SimLight::UvReflex2);
    QTRY_VERIFY(item("light_uv_reflex")->property("text").toString().endsWith("ON"));
    shot("uv_reflex");

    QVERIFY(QMetaObject::invokeMethod(item("comboUvReflex"), "activated", Q_ARG(int, 0)));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvReflex1, kWaitMs);
    QCOMPARE(item("comboPlan")->property("currentIndex").toInt(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("hardwareAdjusting").toBool(), kWaitMs);
    QVERIFY(item("light_uv_reflex")->property("text").toString().endsWith("ON"));
    QVERIFY(click("light_uv_reflex"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
}

// With the built-in plan settings each plan's preview of its scene shows the sample: the
// fluorescence plan under its red excitation (10 ms, 4x4), and the DNA plan once the user switches
// the UV transilluminator on (it starts dark, as no UV comes on by itself, and says so).
void TestCapturePage::defaultPlansPreviewTheirScenesLit()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    // Mean gray of the rows the marker check samples; the dark frame is about the camera's bias (30).
    const int litMean = 60;
    const auto lit = [this, litMean]() {
        return QTest::qWaitFor([this, litMean]() {
            bool ok = false;
            QMetaObject::invokeMethod(service(), "getMarkerImage");
            QMetaObject::invokeMethod(service(), "hasMarkerImage", Q_RETURN_ARG(bool, ok), Q_ARG(int, litMean));
            return ok;
        }, kWaitMs);
    };
    struct SceneBack {
        ~SceneBack() { VirtualCabinet::shared().loadScene(QLatin1String(VirtualCabinet::kDefaultScene)); }
    } sceneBack;

    QVERIFY(cabinet.loadScene(QStringLiteral("fluor_3colour")));
    QVERIFY(openReady(3));
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QCOMPARE(cabinet.light(), SimLight::Red);
    QCOMPARE(cabinet.filter(), 1);
    QCOMPARE(service()->property("previewExposureMs").toInt(), 10);
    QVERIFY(lit());
    QVERIFY(!item("noLightHint")->isVisible());
    shot("fluor_preview");
    m_engine.reset();
    m_window = nullptr;

    QVERIFY(cabinet.loadScene(QStringLiteral("dna_gel")));
    QVERIFY(openReady(1));
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QCOMPARE(cabinet.light(), SimLight::Off);
    QTRY_VERIFY(item("noLightHint")->isVisible());
    shot("dna_no_light");
    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvPenetrate, kWaitMs);
    QTRY_VERIFY(!item("noLightHint")->isVisible());
    QVERIFY(lit());
    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
}

// The exposure-area frame is gone once the capture is done; a zoom keeps the picture point in the
// middle of the scrolled live view there.
void TestCapturePage::liveViewFrameEndsWithTheCaptureAndZoomKeepsTheMiddle()
{
    QVERIFY(openReady(0));
    page()->setProperty("previewImageControlEnabled", true);
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QVERIFY(waitPreviewFrame());
    QQuickItem *view = item("liveImageView");
    QQuickItem *flick = item("liveFlick");
    QVERIFY(view && flick);
    QTRY_VERIFY(view->property("imageWidth").toInt() > 0);

    view->setProperty("zoom", 200);
    QTRY_VERIFY(flick->property("contentWidth").toReal() > flick->width() * 1.2);
    const auto middle = [flick](const char *offset, const char *size, qreal extent) {
        return (flick->property(offset).toReal() + extent / 2) / flick->property(size).toReal();
    };
    flick->setProperty("contentX", (flick->property("contentWidth").toReal() - flick->width()) / 4);
    flick->setProperty("contentY", (flick->property("contentHeight").toReal() - flick->height()) * 3 / 4);
    const qreal mx = middle("contentX", "contentWidth", flick->width());
    const qreal my = middle("contentY", "contentHeight", flick->height());
    QVERIFY2(qAbs(mx - 0.5) > 0.05, qPrintable(QString::number(mx)));
    view->setProperty("zoom", 300);
    QTRY_VERIFY(flick->property("contentWidth").toReal() > flick->width() * 2);
    QVERIFY2(qAbs(middle("contentX", "contentWidth", flick->width()) - mx) < 0.01,
             qPrintable(QString::number(middle("contentX", "contentWidth", flick->width()))));
    QVERIFY(qAbs(middle("contentY", "contentHeight", flick->height()) - my) < 0.01);
    view->setProperty("zoom", 100);
    QTRY_VERIFY(flick->property("contentX").toReal() <= flick->property("contentWidth").toReal() - flick->width());

    QQuickItem *frame = item("exposureArea");
    const QPoint press = item("exposureAreaMouse")->mapToScene(QPointF(100, 80)).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, {}, press);
    QTest::mouseMove(m_window, press + QPoint(200, 150));
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, press + QPoint(200, 150));
    QTRY_VERIFY(frame->isVisible());
    QSignalSpy images(page(), SIGNAL(newImage(QString)));
    item("exposureTime")->setProperty("exposureMs", 1000);
    QVERIFY(click("buttonManual"));
    QTRY_COMPARE_WITH_TIMEOUT(images.count(), 1, kWaitMs);
    QTRY_COMPARE(item("rootView")->property("activePageIndex").toInt(), 1);
    QVERIFY(QMetaObject::invokeMethod(m_window, "showPage", Q_ARG(QVariant, 0)));
    QTRY_COMPARE(item("pageCapture")->property("opacity").toReal(), 1.0);
    QVERIFY(item("liveImageView")->isVisible());
    QVERIFY(!frame->isVisible());
}

// The camera ends a running preview when an exposure starts under a light the page keeps on (here
// the UV transilluminator). The preview switch must say so: after the exposure is cancelled the
// user switches the preview on with one click, it runs, and switching it off leaves no light on.
void TestCapturePage::previewSwitchedOnAfterACancelledExposureStarts()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openReady(1));
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvPenetrate, kWaitMs);
    QQuickItem *toggle = item("switchPreview");
    QVERIFY(toggle->property("checked").toBool());

    QSignalSpy states(service(), SIGNAL(captureState(WzCaptureService::CaptureState)));
    item("exposureTime")->setProperty("exposureMs", 600000);
    QVERIFY(click("buttonManual"));
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().at(0).toInt() == 3, kWaitMs);
    QCOMPARE(cabinet.light(), SimLight::UvPenetrate);
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("isPreviewing").toBool(), kWaitMs);
    QTRY_VERIFY(!toggle->property("checked").toBool());

    QVERIFY(click("buttonCancelCapture"));
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("exposureRunning").toBool(), kWaitMs);
    QCOMPARE(states.last().at(0).toInt(), 6);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
    QVERIFY(!toggle->property("checked").toBool());

    // Switched on again at once: it starts well before the cancelled exposure would have ended.
    const qint64 switchedOnAt = cabinet.clock().nowMs();
    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvPenetrate, kWaitMs);
    QVERIFY(click("switchPreview"));
    QVERIFY(toggle->property("checked").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("isPreviewing").toBool(), kWaitMs);
    QVERIFY(waitPreviewFrame());
    QVERIFY(cabinet.clock().nowMs() - switchedOnAt < 60000);

    QVERIFY(click("switchPreview"));
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("isPreviewing").toBool(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
}

QTEST_MAIN(TestCapturePage)
#include "tst_capture_page.moc"
