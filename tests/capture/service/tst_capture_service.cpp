// The capture service over the test camera: preview into the live view without per-frame
// allocation, single captures and their catalogue entries by light, the refusal of a second
// capture, multi-frame series with their exposures and groups, the marker frame, and the
// conditions under which auto focus starts.
#include "IsolatedTestMode.h"
#include "LiveImageView.h"
#include "ServiceTestRig.h"
#include "WzDatabaseService.h"
#include "WzImageReader.h"

#include "ImageBuffer.h"

#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>

using CS = WzCaptureService::CaptureState;

namespace {
int pixel(const QString &file, int row, int col)
{
    ImageBuffer buffer;
    WzImageReader reader;
    int value = -1;
    if (reader.read(file, buffer) != WzEnum::Success || !buffer.rawGrayAt(uint32_t(row), uint32_t(col), value))
        return -1;
    return value;
}
} // namespace

class TestCaptureService : public QObject {
    Q_OBJECT
    QTemporaryDir m_data;

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        enterIsolatedTestMode();
    }

    void previewReachesTheLiveViewThroughOneReusedBuffer()
    {
        ServiceRig rig;
        LiveImageView view;
        rig.service->setLiveView(&view);
        QVERIFY(rig.connect());
        QSignalSpy frames(rig.camera, &WzAbstractCamera::previewImageUpdated);
        QVERIFY(rig.startPreview(1));
        QTRY_VERIFY(view.hasImage());
        QCOMPARE(QSize(view.imageWidth(), view.imageHeight()), QSize(672, 550));
        const uchar *buffer = rig.service->previewData();
        const int seen = frames.count();
        QTRY_VERIFY(frames.count() >= seen + 3);
        QCOMPARE(rig.service->previewData(), buffer);
        QCOMPARE(rig.service->previewSize(), QSize(672, 550));
        // The view shows the service's frame, byte for byte.
        QCOMPARE(view.picture().constScanLine(10)[20], rig.service->previewData()[10 * 672 + 20]);
        QVERIFY(rig.stopPreview());
    }

    void singleCaptureByLight_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("light");
        QTest::addColumn<int>("invert");
        QTest::addColumn<bool>("negativeThumb");
        QTest::addColumn<bool>("white");
        QTest::newRow("no light") << false << "white_up" << 1 << true << true;
        QTest::newRow("white_down") << true << "white_down" << 4 << false << false;
        QTest::newRow("uv_reflex1") << true << "uv_reflex1" << 2 << false << true;
        QTest::newRow("uv_penetrate") << true << "uv_penetrate" << 2 << false << false;
        QTest::newRow("epi light") << true << "white_up" << 1 << true << true;
    }
    void singleCaptureByLight()
    {
        QFETCH(bool, opened);
        QFETCH(QString, light);
        QFETCH(int, invert);
        QFETCH(bool, negativeThumb);
        QFETCH(bool, white);
        ServiceRig rig;
        QVERIFY(rig.connect());
        // Marker held at preview binning 2, capture at binning 1: the white file is scaled up.
        QVERIFY(rig.startPreview(2));
        QTRY_VERIFY(!rig.service->getMarkerImage());
        QCOMPARE(rig.service->markerSize(), QSize(336, 275));
        QVERIFY(rig.stopPreview());
        rig.states.clear();

        const QVariantMap params{{"exposureMs", 0}, {"binning", 1}, {"sampleName", "gel 1"},
                                 {"isLightOpened", opened}, {"openedLightType", light}};
        QCOMPARE(rig.service->capture(params), false);
        QVERIFY(rig.waitFinished(1));
        QCOMPARE(rig.camera->startedExposures().last(), 1);
        QCOMPARE(rig.states.first(), CS::Init);
        QVERIFY(rig.states.count(CS::Init) == 2);
        QVERIFY(rig.states.indexOf(CS::Exposure) < rig.states.indexOf(CS::Image));
        QCOMPARE(rig.states.last(), CS::Finished);
        QVERIFY(!rig.service->isCapturing());
        QCOMPARE(rig.service->getCameraParam("isThumbNegative").toBool(), negativeThumb);

        QCOMPARE(rig.entries.size(), 1);
        const QVariantMap entry = rig.entries.first();
        QVERIFY(QFile::exists(entry.value("imageFile").toString()));
        QVERIFY(QFile::exists(entry.value("imageThumbFile").toString()));
        QCOMPARE(entry.value("imageFile").toString(), rig.service->latestImageFile());
        QCOMPARE(entry.value("openedLight").toString(), opened ? light : QString());
        QCOMPARE(entry.value("imageInvert").toInt(), invert);
        QCOMPARE(entry.value("exposureMs").toInt(), 1);
        QCOMPARE(entry.value("groupId").toLongLong(), 0);
        QCOMPARE(entry.contains("imageWhiteFile"), white);
        if (white) {
            const QString marker = entry.value("imageWhiteFile").toString();
            QVERIFY(marker.contains("/.nivo_marker/marker_"));
            QCOMPARE(tiffSize(marker), QSize(672, 550));
        }

        WzDatabaseService db;
        const QVariantMap row = db.getImageByFileName(entry.value("imageFile").toString());
        QCOMPARE(row.value("sampleName").toString(), QString("gel 1"));
        QCOMPARE(row.value("imageInvert").toInt(), invert);
        QCOMPARE(row.value("imageWhiteFile").toString(), entry.value("imageWhiteFile").toString());
        QVERIFY(row.value("grayHighMarker").toInt() > 0);
    }

    void secondCaptureIsRefusedAndKeepsTheFirstOnesParameters()
    {
        ServiceRig rig;
        QVERIFY(rig.connect());
        QCOMPARE(rig.service->capture({{"exposureMs", 60000}, {"sampleName", "first"}}), false);
        QCOMPARE(rig.service->capture({{"exposureMs", 5}, {"sampleName", "second"},
                                       {"isLightOpened", true}, {"openedLightType", "white_down"}}),
                 true);
        QVERIFY(rig.waitFinished(1));
        QCOMPARE(rig.entries.size(), 1);
        QCOMPARE(rig.entries[0].value("sampleName").toString(), QString("first"));
        QCOMPARE(rig.entries[0].value("imageInvert").toInt(), 1);
        QCOMPARE(rig.camera->startedExposures(), QList<int>{60000});
        // Once it is over the next capture goes through.
        QCOMPARE(rig.service->capture({{"exposureMs", 5}, {"sampleName", "second"}}), false);
        QVERIFY(rig.waitFinished(2));
        QCOMPARE(rig.entries[1].value("sampleName").toString(), QString("second"));
    }

    void progressAndAbort()
    {
        ServiceRig rig;
        QVERIFY(rig.connect());
        QVERIFY(rig.service->captureMulti({{"multiType", "time_list"}, {"timeSequenceExposureMsList", QVariantList{5, 120000}}}));
        // Second frame: 120 s at 200x, long enough to see its progress and abort it.
        QTRY_COMPARE(rig.service->captureIndex(), 1);
        QTRY_VERIFY(rig.states.count(CS::Exposure) >= 2);
        const int percent = rig.service->exposurePercent();
        QVERIFY(percent >= 0 && percent <= 100);
        QVERIFY(rig.service->property("leftExposureTime").toString().contains(':'));
        QVERIFY(rig.service->isCapturing());
        rig.service->abortCapture();
        QTRY_COMPARE(rig.states.last(), CS::Aborted);
        QVERIFY(!rig.service->isCapturing());
        // The frame finished before the abort stays catalogued; the next capture is taken.
        QCOMPARE(rig.entries.size(), 1);
        QCOMPARE(rig.service->capture({{"exposureMs", 5}}), false);
        QVERIFY(rig.waitFinished(2));
    }

    void series_data()
    {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QList<int>>("exposed");
        QTest::addColumn<QList<int>>("recorded");
        QTest::newRow("gray, exposure added") << QVariantMap{{"multiType", "gray"}, {"grayAccumulate_frameCount", 3},
                                                             {"exposureMs", 2000}, {"grayAccumulateAddExposure", true}}
                                              << QList<int>{2000, 2000, 2000} << QList<int>{2000, 4000, 6000};
        QTest::newRow("gray") << QVariantMap{{"multiType", "gray"}, {"grayAccumulate_frameCount", 2}, {"exposureMs", 500}}
                              << QList<int>{500, 500} << QList<int>{500, 500};
        QTest::newRow("time") << QVariantMap{{"multiType", "time"}, {"timeAccumulate_frameCount", 3}, {"exposureMs", 1000},
                                             {"timeAccumulate_exposureMs", 500}}
                              << QList<int>{1000, 1500, 2000, 2500} << QList<int>{1000, 1500, 2000, 2500};
        QTest::newRow("time_list") << QVariantMap{{"multiType", "time_list"},
                                                  {"timeSequenceExposureMsList", QVariantList{0, 300}}}
                                   << QList<int>{1, 300} << QList<int>{1, 300};
        // A summed list records the total its image holds, with or without the added-exposure switch.
        for (bool add : {false, true})
            QTest::newRow(add ? "graytime_list, exposure added" : "graytime_list")
                << QVariantMap{{"multiType", "graytime_list"}, {"grayAccumulateAddExposure", add},
                               {"timeCumulativeSequenceMsList", QVariantList{1000, 3000, 6000}}}
                << QList<int>{1000, 2000, 3000} << QList<int>{1000, 3000, 6000};
    }
    void series()
    {
        QFETCH(QVariantMap, params);
        QFETCH(QList<int>, exposed);
        QFETCH(QList<int>, recorded);
        ServiceRig rig;
        QVERIFY(rig.connect());
        QVERIFY(rig.service->captureMulti(params));
        QCOMPARE(rig.service->captureCount(), exposed.size());
        QVERIFY(rig.waitFinished(exposed.size()));
        QTRY_VERIFY(!rig.service->isCapturing());
        QCOMPARE(rig.camera->startedExposures(), exposed);
        QList<int> got;
        for (const QVariantMap &e : rig.entries) {
            got << e.value("exposureMs").toInt();
            QCOMPARE(e.value("groupId").toLongLong(), rig.service->groupId());
        }
        QCOMPARE(got, recorded);
        QVERIFY(rig.service->groupId() > 0);
        if (params.value("multiType") == "gray") {
            // Each saved image is the sum of the frames so far, saturating instead of wrapping.
            const int first = pixel(rig.entries.first().value("imageFile").toString(), 200, 300);
            const int last = pixel(rig.entries.last().value("imageFile").toString(), 200, 300);
            QVERIFY(first > 0);
            QCOMPARE(last, int(std::min<qint64>(qint64(first) * rig.entries.size(), 65535)));
        }
        QCOMPARE(rig.service->capturedCount(), exposed.size());

        // The next series gets a group of its own, and the summed exposure starts again.
        const qint64 first = rig.service->groupId();
        rig.entries.clear();
        rig.states.clear();
        QVERIFY(rig.service->captureMulti(params));
        QVERIFY(rig.waitFinished(exposed.size()));
        QVERIFY(rig.service->groupId() != first);
        got.clear();
        for (const QVariantMap &e : rig.entries)
            got << e.value("exposureMs").toInt();
        QCOMPARE(got, recorded);
    }

    void refusedSeriesEndAborted_data()
    {
        QTest::addColumn<QVariantMap>("params");
        QTest::newRow("unknown type") << QVariantMap{{"multiType", "spiral"}, {"exposureMs", 10}};
        QTest::newRow("no type") << QVariantMap{{"exposureMs", 10}};
        QTest::newRow("missing list") << QVariantMap{{"multiType", "time_list"}};
        QTest::newRow("no frames") << QVariantMap{{"multiType", "gray"}, {"grayAccumulate_frameCount", 0}, {"exposureMs", 10}};
    }
    void refusedSeriesEndAborted()
    {
        QFETCH(QVariantMap, params);
        ServiceRig rig;
        QVERIFY(rig.connect());
        QCOMPARE(rig.service->captureMulti(params), false);
        QCOMPARE(rig.states, QList<CS>{CS::Aborted});
        QVERIFY(!rig.service->isCapturing());
        QCOMPARE(rig.camera->startedExposures(), QList<int>{});
        // Nothing is left blocked: a valid series still runs.
        QVERIFY(rig.service->captureMulti({{"multiType", "time_list"}, {"timeSequenceExposureMsList", QVariantList{5}}}));
        QVERIFY(rig.waitFinished(1));
    }

    void seriesRefusedByTheCameraEndsAborted()
    {
        ServiceRig rig; // never connected: the camera refuses
        QCOMPARE(rig.service->captureMulti({{"multiType", "time_list"}, {"timeSequenceExposureMsList", QVariantList{5}}}),
                 false);
        QCOMPARE(rig.states, (QList<CS>{CS::Init, CS::Aborted}));
        QVERIFY(!rig.service->isCapturing());
        QCOMPARE(rig.service->capture({{"exposureMs", 5}}), true);
        QCOMPARE(rig.states.last(), CS::Aborted);
    }

    // Faults the user must hear of: a door opened during the exposure, a catalogue that does not
    // take the row, and a light capture without the controller.
    void silentFaultsReachTheCaptureState()
    {
        ServiceRig rig;
        QVERIFY(rig.connect());
        const QVariantMap params{{"exposureMs", 2000}, {"sampleName", "door"}};

        // The frame is kept, its row marked, and DoorOpened comes before Finished.
        QCOMPARE(rig.service->capture(params), false);
        rig.service->doorOpened();
        QVERIFY(rig.waitFinished(1));
        QCOMPARE(rig.states.mid(rig.states.size() - 2), (QList<CS>{CS::DoorOpened, CS::Finished}));
        const QString marked = rig.entries.last().value("imageFile").toString();
        QVERIFY(QFile::exists(marked));
        {
            WzDatabaseService db;
            QCOMPARE(db.getImageByFileName(marked).value("captureNote").toString(), QString("doorOpened"));
        }
        // While the door stands open the next frame is marked too; once closed, no more.
        rig.states.clear();
        QCOMPARE(rig.service->capture(params), false);
        QVERIFY(rig.waitFinished(1));
        QVERIFY(rig.states.contains(CS::DoorOpened));
        rig.service->doorClosed();
        rig.states.clear();
        QCOMPARE(rig.service->capture(params), false);
        QVERIFY(rig.waitFinished(1));
        QVERIFY(!rig.states.contains(CS::DoorOpened));
        QVERIFY(rig.entries.last().value("captureNote").isNull());

        // A catalogue that refuses the row: the file stays, the state says it is not catalogued.
        {
            WzDatabaseService db;
            QSqlQuery trigger;
            QVERIFY(trigger.exec("create trigger refuse before insert on images begin select raise(abort, 'refused'); end"));
        }
        rig.expectSaved = false;
        rig.states.clear();
        QCOMPARE(rig.service->capture(params), false);
        QVERIFY(rig.waitFinished(1));
        QCOMPARE(rig.saved.last(), false);
        QVERIFY(QFile::exists(rig.entries.last().value("imageFile").toString()));
        QCOMPARE(rig.states.mid(rig.states.size() - 2), (QList<CS>{CS::NotCatalogued, CS::Finished}));
        {
            WzDatabaseService db;
            QSqlQuery drop;
            QVERIFY(drop.exec("drop trigger refuse"));
        }

        // Without the controller a capture that needs a light is refused; one in the dark goes on.
        QSignalSpy controller(rig.service.get(), &WzCaptureService::controllerConnectedChanged);
        rig.service->setControllerConnected(false);
        QCOMPARE(controller.count(), 1);
        rig.states.clear();
        QCOMPARE(rig.service->capture({{"exposureMs", 5}, {"isLightOpened", true}, {"openedLightType", "uv_penetrate"}}), true);
        QCOMPARE(rig.states, QList<CS>{CS::Aborted});
        QVERIFY(!rig.service->isCapturing());
        QCOMPARE(rig.service->captureMulti({{"isLightOpened", true}, {"openedLightType", "white_up"}}), false);
        QCOMPARE(rig.states, (QList<CS>{CS::Aborted, CS::Aborted}));
        rig.states.clear();
        QCOMPARE(rig.service->capture({{"exposureMs", 5}, {"isLightOpened", false}}), false);
        QVERIFY(rig.waitFinished(1));
    }

    void markerFrame()
    {
        ServiceRig rig;
        QVERIFY(rig.connect());
        // Nothing to hold before any preview.
        QCOMPARE(rig.service->getMarkerImage(), true);
        QCOMPARE(rig.service->hasMarkerImage(-1), false);
        QCOMPARE(rig.service->saveMarkerImage(QDateTime::currentDateTime()), QString());
        QCOMPARE(rig.service->getPreviewImageDiff(), QString());
        QCOMPARE(rig.service->getPreviewImageDiff(1), QString());

        QVERIFY(rig.startPreview(2));
        QTRY_VERIFY(!rig.service->getMarkerImage());
        QCOMPARE(rig.service->markerSize(), QSize(336, 275));
        QVERIFY(rig.service->hasMarkerImage(0));
        QVERIFY(rig.service->hasMarkerImage(50));
        QVERIFY(!rig.service->hasMarkerImage(65535));
        // The held frame keeps its size while the preview changes binning.
        QVERIFY(rig.stopPreview());
        QVERIFY(rig.startPreview(1));
        QTRY_COMPARE(rig.service->previewSize(), QSize(672, 550));
        QCOMPARE(rig.service->markerSize(), QSize(336, 275));

        // Saved at exactly the last capture's size, and unscaled at its own.
        const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
        rig.service->setCameraParam("imageWidth", 168);
        rig.service->setCameraParam("imageHeight", 137);
        const QString path = rig.service->saveMarkerImage(t);
        QCOMPARE(path, QDir(rig.dir.path()).absoluteFilePath("2026-03-04/.nivo_marker/marker_2026-03-04_05-06-07.tif"));
        QCOMPARE(tiffSize(path), QSize(168, 137));
        // A second marker in the same second gets its own file; the first is kept.
        rig.service->setCameraParam("imageWidth", 336);
        rig.service->setCameraParam("imageHeight", 275);
        const QString second = rig.service->saveMarkerImage(t);
        QCOMPARE(second, QDir(rig.dir.path()).absoluteFilePath("2026-03-04/.nivo_marker/marker_2026-03-04_05-06-07-2.tif"));
        QCOMPARE(tiffSize(second), QSize(336, 275));
        QCOMPARE(tiffSize(path), QSize(168, 137));

        // A failed write answers "".
        const QDateTime later(QDate(2026, 3, 5), QTime(1, 2, 3));
        QFile blocker(QDir(rig.dir.path()).absoluteFilePath("2026-03-05"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(rig.service->saveMarkerImage(later), QString());

        // The measures of the preview leave the held frame alone: the marker taken at binning 2
        // is still the one held after the binning-1 preview was measured (a lens focused under
        // excitation light must not turn its frames into the marker).
        bool ok = false;
        QVERIFY(rig.service->getPreviewImageDiff(1).toLongLong(&ok) >= 0 && ok);
        QVERIFY(rig.service->getPreviewImageDiff().toLongLong(&ok) > 0 && ok);
        QCOMPARE(rig.service->markerSize(), QSize(336, 275));
        QVERIFY(rig.service->hasMarkerImage(50));

        rig.service->clearMarkerImage();
        QCOMPARE(rig.service->markerSize(), QSize(0, 0));
        QCOMPARE(rig.service->hasMarkerImage(-1), false);
        QVERIFY(rig.stopPreview());
    }

    void autoFocusStartsOnlyWithViewSelectionAndPreview()
    {
        ServiceRig rig;
        QSignalSpy finished(rig.service.get(), &WzCaptureService::autoFocusFinished);
        QSignalSpy far(rig.service.get(), &WzCaptureService::autoFocusFar);
        QVERIFY(rig.connect());

        rig.service->startAutoFocus(); // no live view
        QCOMPARE(finished.count(), 1);
        auto view = std::make_unique<LiveImageView>();
        rig.service->setLiveView(view.get());
        rig.service->startAutoFocus(); // no preview
        QCOMPARE(finished.count(), 2);
        QVERIFY(rig.startPreview(1));
        QTRY_VERIFY(view->hasImage());
        view->selectRect(10, 11, 10, 40); // two columns wide (edges inclusive)
        rig.service->startAutoFocus();
        QCOMPARE(finished.count(), 3);
        QCOMPARE(far.count(), 0);
        QVERIFY(!rig.service->autoFocus().isRunning());

        view->selectRect(100, 300, 100, 300);
        rig.service->startAutoFocus();
        QVERIFY(rig.service->autoFocus().isRunning());
        QCOMPARE(far.count(), 1);
        QCOMPARE(far.first().first().toInt(), 300);
        // Checks measure the selected part of the preview.
        QTRY_VERIFY(!rig.service->autoFocus().frameCopy().empty());
        rig.service->stopAutoFocus();
        QCOMPARE(finished.count(), 4);
        QVERIFY(!rig.service->autoFocus().isRunning());

        // A destroyed view refuses the next start.
        view.reset();
        rig.service->startAutoFocus();
        QCOMPARE(finished.count(), 5);
        QVERIFY(rig.stopPreview());
    }

    // The preview goes to the view the service was given, not to whichever view was made last.
    void previewGoesToTheGivenViewOnly()
    {
        ServiceRig rig;
        LiveImageView given;
        rig.service->setLiveView(&given);
        LiveImageView other;
        QVERIFY(rig.connect());
        QVERIFY(rig.startPreview(1));
        QTRY_VERIFY(given.hasImage());
        QVERIFY(!other.hasImage());
        QVERIFY(rig.stopPreview());
    }

    // The lens stands still while a frame is exposed: a capture stops a running auto focus
    // before it starts. Auto focus also ends with the preview, whose frame is then dropped, so
    // a stopped preview is never measured.
    void autoFocusEndsWhenACaptureStartsOrThePreviewEnds()
    {
        ServiceRig rig;
        LiveImageView view;
        rig.service->setLiveView(&view);
        QSignalSpy finished(rig.service.get(), &WzCaptureService::autoFocusFinished);
        QSignalSpy stops(rig.service.get(), &WzCaptureService::autoFocusStop);
        QVERIFY(rig.connect());
        QVERIFY(rig.startPreview(1));
        QTRY_VERIFY(view.hasImage());
        view.selectRect(100, 300, 100, 300);

        rig.service->startAutoFocus();
        QVERIFY(rig.service->autoFocus().isRunning());
        QCOMPARE(rig.service->capture({{"exposureMs", 5}, {"binning", 1}}), false);
        QVERIFY(!rig.service->autoFocus().isRunning());
        QVERIFY(!rig.service->autoFocus().stepPending());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(stops.count(), 2);
        QVERIFY(rig.waitFinished(1));

        QVERIFY(rig.startPreview(1));
        rig.service->startAutoFocus();
        QVERIFY(rig.service->autoFocus().isRunning());
        QVERIFY(rig.stopPreview());
        QVERIFY(!rig.service->autoFocus().isRunning());
        QCOMPARE(finished.count(), 2);
        QCOMPARE(rig.service->previewData(), nullptr);
        QCOMPARE(rig.service->getPreviewImageDiff(1), QString());
    }

    // A camera that goes away ends the preview here too (frame dropped, auto focus stopped);
    // its Connected afterwards is taken up, and a preview starts again.
    void aCameraThatGoesAndComesBackIsTakenUpAgain()
    {
        ServiceRig rig;
        LiveImageView view;
        rig.service->setLiveView(&view);
        QVERIFY(rig.connect());
        QVERIFY(rig.startPreview(1));
        QTRY_VERIFY(view.hasImage());
        view.selectRect(100, 300, 100, 300);
        rig.service->startAutoFocus();
        QVERIFY(rig.service->autoFocus().isRunning());

        rig.service->disconnectCamera();
        QTRY_COMPARE(rig.service->cameraState(), WzCameraState::Disconnected);
        QVERIFY(!rig.service->autoFocus().isRunning());
        QCOMPARE(rig.service->previewData(), nullptr);
        QCOMPARE(rig.service->getCameraTemperature(), 0);

        QVERIFY(rig.connect());
        QVERIFY(rig.startPreview(2));
        QCOMPARE(rig.service->previewSize(), QSize(336, 275));
        QVERIFY(rig.stopPreview());
    }

    void propertiesReachTheCamera()
    {
        ServiceRig rig;
        rig.service->setPreviewExposureMs(50);
        QCOMPARE(rig.service->previewExposureMs(), 50);
        QCOMPARE(rig.service->getCameraParam("ExposureMs").toInt(), 50);
        QSignalSpy white(rig.service.get(), &WzCaptureService::StorageWhiteChanged);
        rig.service->setStorageWhite(true);
        QCOMPARE(white.count(), 1);
        QCOMPARE(rig.service->getCameraParam("StorageWhite").toBool(), true);
        QVERIFY(rig.camera->storageWhite());
        QCOMPARE(rig.service->getCameraTemperature(), 0); // not connected
        QCOMPARE(rig.service->cameraCount(), 1);
    }
};

QTEST_MAIN(TestCaptureService)
#include "tst_capture_service.moc"
