// Faults during use, through the real window on the virtual cabinet (scaled clocks, temporary data
// home, image folder set): the door opened during an exposure, a controller that does not answer,
// and images left without their catalogue row, recovered from the options page. The checks read
// the cabinet's own state, the files written, the catalogue and what the window shows the user.
#include "CaptureWindowRig.h"
#include "ImageBuffer.h"
#include "SimCameraControl.h"
#include "VirtualCabinet.h"
#include "VirtualControllerBackend.h"
#include "WzDatabaseService.h"
#include "WzMcuQml.h"
#include "WzTiffWriter.h"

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

class TestCaptureFaults : public QObject, public CaptureWindowRig {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void doorOpenedDuringExposureKeepsMarkedFileAndTellsUser();
    void unansweredLightSwitchIsReportedAndOffWithTheDoor();
    void unansweredLightSwitchIsOffAfterQuit();
    void unansweredLightSwitchIsOffWhenTheCameraIsLost();
    void optionsPageAddsImagesWithoutRows();
    void unansweredLightSwitchShowsTheLightUnknownUntilSwitchedOff();
    void replacedMarkerFileGoesOnlyWhenNoRowNamesIt();

private:
    WzMcuQml *mcu() const { return qobject_cast<WzMcuQml *>(page()->property("mcu").value<QObject *>()); }
    bool loseEveryReply();
    // The DNA plan's window, ready, whose controller answers nothing from now on, with a short
    // light reply time-out.
    bool openWithRepliesLost();
    QString shownText(const char *name) const { return item(name)->property("text").toString(); }

    QTemporaryDir m_home;
};

void TestCaptureFaults::initTestCase()
{
    enterHome(m_home.path());
    qputenv("NIVO_SIM_CLOCK_SCALE", "50");
}

void TestCaptureFaults::init()
{
    QVERIFY(QDir(m_home.path() + "/images").removeRecursively() || true);
    QVERIFY(QDir().mkpath(m_home.path() + "/images"));
    WzDatabaseService options;
    QVERIFY(options.saveStrOption("image_path", m_home.path() + "/images"));
    VirtualCabinet::shared().setDoorOpen(false);
    VirtualCabinet::shared().setLight(SimLight::Off);
}

void TestCaptureFaults::cleanup()
{
    qunsetenv("NIVO_SIM_FAULTS");
    SimCameraControl::resetFaults();
    closeWindow();
    VirtualCabinet::shared().setDoorOpen(false);
}

// From now on the virtual controller takes every command and answers none.
bool TestCaptureFaults::loseEveryReply()
{
    auto *board = dynamic_cast<VirtualControllerBackend *>(mcu() ? mcu()->backendForTest().get() : nullptr);
    if (!board)
        return false;
    board->setRepliesMissing(-1);
    return true;
}

bool TestCaptureFaults::openWithRepliesLost()
{
    if (!openReady(1) || !loseEveryReply() || !mcu())
        return false;
    mcu()->setLightReplyTimeoutForTest(100);
    return true;
}

// The door opens while the UV transilluminator exposes a DNA gel: the light goes off on the
// cabinet, the (flooded) frame is kept but marked in the catalogue, and the user is told.
void TestCaptureFaults::doorOpenedDuringExposureKeepsMarkedFileAndTellsUser()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openReady(1));
    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvPenetrate, kWaitMs);

    QSignalSpy images(page(), SIGNAL(newImage(QString)));
    QSignalSpy states(service(), SIGNAL(captureState(WzCaptureService::CaptureState)));
    item("exposureTime")->setProperty("exposureMs", 4000);
    QVERIFY(click("buttonManual"));
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().at(0).toInt() == 3, kWaitMs);
    cabinet.setDoorOpen(true);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);

    QTRY_COMPARE_WITH_TIMEOUT(images.count(), 1, kWaitMs);
    const QString file = images.at(0).at(0).toString();
    QVERIFY(QFileInfo(file).isFile());
    QList<int> order;
    for (const auto &s : states)
        order << s.at(0).toInt();
    QVERIFY2(order.contains(7) && order.indexOf(7) < order.lastIndexOf(5), qPrintable(QString::number(order.size())));
    QCOMPARE(WzDatabaseService().getImageByFileName(file).value("captureNote").toString(), QString("doorOpened"));
    QCOMPARE(cabinet.light(), SimLight::Off);
    QVERIFY(!page()->property("exposureRunning").toBool());
    QTRY_VERIFY(item("msgBox")->property("asking").toBool());
    QCOMPARE(shownText("msgBoxText"), QString::fromUtf8("拍摄时柜门被打开"));
}

// Every reply of the controller is lost: switching the UV light on is reported once the reply
// time has passed, the instrument keeps the light as the board last confirmed it (off) and the
// window tells the user; the board took the command all the same, and an opened door still
// switches the lamp off.
void TestCaptureFaults::unansweredLightSwitchIsReportedAndOffWithTheDoor()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openWithRepliesLost());
    QSignalSpy errors(mcu(), SIGNAL(error(QString)));
    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, kWaitMs);
    QCOMPARE(errors.at(0).at(0).toString(), QString("no reply from the controller"));
    QVERIFY(!mcu()->latestLightOpened());
    QObject *popup = m_window->findChild<QObject *>(QStringLiteral("popupMsg"));
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("visible").toBool());
    QCOMPARE(popup->property("contentItem").value<QQuickItem *>()->property("text").toString(),
             QString::fromUtf8("控制器没有应答，灯可能没有切换"));
    // The board took the command and only its answer was lost: the lamp is on, and an opened door
    // must still switch it off.
    QCOMPARE(cabinet.light(), SimLight::UvPenetrate);
    cabinet.setDoorOpen(true);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
}

// The same lost answer, then the window is closed: everything goes off on the cabinet.
void TestCaptureFaults::unansweredLightSwitchIsOffAfterQuit()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openWithRepliesLost());
    QSignalSpy errors(mcu(), SIGNAL(error(QString)));
    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, kWaitMs);
    QCOMPARE(cabinet.light(), SimLight::UvPenetrate);
    m_window->close();
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
}

// The same lost answer, then the camera stops answering: the page's clean-up for a lost camera
// switches the lamp off although the page never saw it confirmed on.
void TestCaptureFaults::unansweredLightSwitchIsOffWhenTheCameraIsLost()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openReady(1));
    QVERIFY(loseEveryReply());
    if (page()->property("isPreviewing").toBool()) {
        QVERIFY(click("switchPreview"));
        QTRY_VERIFY_WITH_TIMEOUT(!page()->property("isPreviewing").toBool(), kWaitMs);
    }
    mcu()->setLightReplyTimeoutForTest(100);
    QSignalSpy errors(mcu(), SIGNAL(error(QString)));
    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, kWaitMs);
    QCOMPARE(cabinet.light(), SimLight::UvPenetrate);
    QVERIFY(!mcu()->latestLightOpened());
    SimCameraControl::setCameraStopsAnswering(true);
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("cameraConnected").toBool(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
}

// A capture cut short between its file and its row leaves a TIFF no row lists: the options page
// adds it on request and says how many were added; a second request finds none.
void TestCaptureFaults::optionsPageAddsImagesWithoutRows()
{
    QVERIFY(load(0));
    QTRY_VERIFY(m_window->isVisible());
    ImageBuffer image;
    QVERIFY(image.allocate(16, 16, 16));
    image.exposureMs = 1500;
    image.captureDate = QDateTime(QDate(2026, 12, 14), QTime(1, 2, 3));
    const QString orphan = m_home.path() + "/images/gel_2026-12-14_01.02.03.tif";
    QVERIFY(WzTiffWriter::writeTiff(image, orphan));
    QVERIFY(WzDatabaseService().getImageByFileName(orphan).isEmpty());

    QVERIFY(QMetaObject::invokeMethod(m_window, "showPage", Q_ARG(QVariant, 2)));
    QTRY_COMPARE(item("rootView")->property("activePageIndex").toInt(), 2);
    QTRY_VERIFY(item("pageOption")->property("opacity").toDouble() == 1.0);
    // The button sits at the end of the list: scrolled into view.
    QQuickItem *list = item("optionList");
    list->setProperty("contentY", std::max(0.0, list->property("contentHeight").toDouble() - list->height()));
    QVERIFY(click("optionRecoverImages"));
    QTRY_COMPARE(shownText("optionRecoverResult"), QString::fromUtf8("已将 1 张图片加入图像目录"));
    QCOMPARE(WzDatabaseService().getImageByFileName(orphan).value("imageFile").toString(), orphan);
    QVERIFY(click("optionRecoverImages"));
    QTRY_COMPARE(shownText("optionRecoverResult"), QString::fromUtf8("没有找到未登记的图片"));
}

// A switch-on whose answer is lost: the light panel claims neither on nor off for that light (the
// lamp is in fact on), and a click on it switches the cabinet dark and the panel to off.
void TestCaptureFaults::unansweredLightSwitchShowsTheLightUnknownUntilSwitchedOff()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    QVERIFY(openWithRepliesLost());
    QSignalSpy errors(mcu(), SIGNAL(error(QString)));
    QQuickItem *uv = item("light_uv_penetrate");
    QVERIFY(click("light_uv_penetrate"));
    QVERIFY(uv->property("on").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, kWaitMs);
    QCOMPARE(cabinet.light(), SimLight::UvPenetrate);
    QVERIFY(!uv->property("on").toBool());
    QVERIFY(uv->property("uncertain").toBool());
    QVERIFY2(uv->property("text").toString().endsWith(" ?"), qPrintable(uv->property("text").toString()));
    QCOMPARE(item("lightPanel")->property("checkedLight").toString(), QString());

    // The popup of the lost answer fades by itself; the panel stays usable meanwhile.
    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 2, kWaitMs);
    QVERIFY(!uv->property("uncertain").toBool());
    QVERIFY(!uv->property("on").toBool());
    QVERIFY(!mcu()->latestLightOpened());
}

// New markers for images, as the capture page reports them: the replaced marker file is removed
// only once no catalogue row names it (the frames of a series share one, and a marker may be
// another row's image), for an image not shown and for the shown one.
void TestCaptureFaults::replacedMarkerFileGoesOnlyWhenNoRowNamesIt()
{
    const QString dir = m_home.path() + "/images/";
    ImageBuffer picture;
    QVERIFY(picture.allocate(16, 16, 16));
    for (const char *name : {"a", "b", "c", "d", "shared_m", "own_m", "new1_m", "new2_m", "new3_m", "new4_m"})
        QVERIFY(WzTiffWriter::writeTiff(picture, dir + name + ".tif"));
    const auto path = [&dir](const char *name) { return dir + name + ".tif"; };
    WzDatabaseService db;
    QVERIFY(db.saveImage({{"imageFile", path("a")}, {"imageWhiteFile", path("shared_m")}}));
    QVERIFY(db.saveImage({{"imageFile", path("b")}, {"imageWhiteFile", path("shared_m")}}));
    QVERIFY(db.saveImage({{"imageFile", path("c")}, {"imageWhiteFile", path("own_m")}}));
    // d's marker is image a itself.
    QVERIFY(db.saveImage({{"imageFile", path("d")}, {"imageWhiteFile", path("a")}}));
    QVERIFY(load(0));
    QTRY_VERIFY(m_window->isVisible());
    const auto markerSaved = [this](const QString &marker, const QString &image) {
        return QMetaObject::invokeMethod(page(), "markerImageSaved", Q_ARG(QString, marker), Q_ARG(QString, image));
    };
    const auto markerOf = [&db](const QString &image) { return db.getImageByFileName(image).value("imageWhiteFile").toString(); };

    QVERIFY(markerSaved(path("new1_m"), path("a")));
    QCOMPARE(markerOf(path("a")), path("new1_m"));
    QVERIFY(QFileInfo::exists(path("shared_m")));
    QVERIFY(markerSaved(path("new2_m"), path("b")));
    QCOMPARE(markerOf(path("b")), path("new2_m"));
    QVERIFY(!QFileInfo::exists(path("shared_m")));
    QVERIFY(markerSaved(path("new3_m"), path("d")));
    QVERIFY(QFileInfo::exists(path("a")));

    QObject *imagePage = item("pageImage");
    QVariantMap show{{"isNewImage", true}, {"isShow", true}};
    QVERIFY(QMetaObject::invokeMethod(imagePage, "openImage", Q_ARG(QVariant, path("c")), Q_ARG(QVariant, show)));
    QTRY_COMPARE(imagePage->property("imageWhiteFile").toString(), path("own_m"));
    QVERIFY(markerSaved(path("new4_m"), path("c")));
    QCOMPARE(imagePage->property("imageWhiteFile").toString(), path("new4_m"));
    QCOMPARE(markerOf(path("c")), path("new4_m"));
    QVERIFY(!QFileInfo::exists(path("own_m")));
    QVERIFY(QFileInfo::exists(path("new4_m")));
    // The strip entry of a marker saved while its image was not shown follows the row.
    QVERIFY(QMetaObject::invokeMethod(imagePage, "openImage", Q_ARG(QVariant, path("b")), Q_ARG(QVariant, show)));
    QTRY_COMPARE(imagePage->property("imageWhiteFile").toString(), path("new2_m"));
}

QTEST_MAIN(TestCaptureFaults)
#include "tst_capture_faults.moc"
