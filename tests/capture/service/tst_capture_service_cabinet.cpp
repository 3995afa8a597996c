// The capture service as the program makes it (the SDK camera) on the virtual cabinet, clocks
// scaled: connect, preview frames in the live view, a marker held under white light, an
// automatically exposed capture, a chemiluminescence capture with its marker file scaled to the
// capture's binning, each series type with the exposures its files and catalogue rows record, and
// auto focus steering the lens.
#include "IsolatedTestMode.h"
#include "LiveImageView.h"
#include "ServiceTestRig.h"
#include "SimCameraControl.h"
#include "WzAbstractCamera.h"
#include "WzCaptureService.h"
#include "WzDatabaseService.h"
#include "WzExif.h"
#include "WzImageReader.h"
#include "WzTiffWriter.h"
#include "WzWorkerCamera.h"

#include "ImageBuffer.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <tiffio.h>

using CS = WzCaptureService::CaptureState;

namespace {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// Sanitizer builds scale the camera's clock by 2 instead of 10; the value is handed to the worker
// camera's clock in both tests.
constexpr double kCameraScale = 2;
#else
constexpr double kCameraScale = 10;
#endif
// The cabinet's own clock factor, set once in initTestCase and kept for both tests.
constexpr double kCabinetScale = 400;

// Every cabinet call goes through the single instance SimCameraControl holds, so the scene, light
// and lens set here are what the service's camera images.
VirtualCabinet &cab() { return SimCameraControl::cabinet(); }

// Builds the light's flux map before the camera's scaled waits begin.
void warmUpRenderer()
{
    // Renders one frame at binning 8 with the current optical state at weight 1.0 and the current
    // filters; the pixels are thrown away, only the rendering matters.
    SimFrameRequest request;
    request.segments = {{cab().opticalState(), 1.0}};
    request.filterNm = cab().filterWavelengths();
    request.binX = request.binY = 8;
    std::vector<uint16_t> out(size_t(request.outWidth()) * size_t(request.outHeight()));
    cab().renderer().render(request, out.data(), out.size());
}

// Gives the EXIF exposure in milliseconds, or -1 when the fields cannot be read or the denominator
// is zero; e.g. 3/1 s gives 3000 and 1/2 s gives 500.
int exifExposureMs(const QString &file)
{
    WzExif::Fields exif;
    QString error;
    if (!WzExif::readFields(file, exif, &error) || exif.exposureDenominator == 0)
        return -1;
    // qRound64 rounds to the nearest millisecond, so 1/3 s gives 333.33, stored as 333.
    return int(qRound64(double(exif.exposureNumerator) * 1000 / exif.exposureDenominator));
}
} // namespace

// m_data lives as long as the test object, so the data folder set in initTestCase outlasts both
// slots.
class TestCaptureServiceCabinet : public QObject {
    Q_OBJECT
    QTemporaryDir m_data;

private slots:
    void initTestCase()
    {
        // Set before anything reads the data location, so the catalogue the service writes is the
        // one WzDatabaseService reads back below.
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        enterIsolatedTestMode();
        TIFFSetWarningHandler(nullptr); // our EXIF tags are unknown to the plain reader
        // Faults are cleared and the cabinet is reset before any scene loads; its clock then runs
        // 400 times fast for the whole run.
        SimCameraControl::resetFaults();
        cab().reset(true);
        cab().clock().setScaled(kCabinetScale);
    }

    void previewCaptureSeriesAndMarker()
    {
        QString error;
        QVERIFY2(cab().loadScene("chemi_blot", &error), qPrintable(error));
        cab().setLensPosition(cab().bestFocusPosition());
        cab().setLight(SimLight::WhiteUp);
        // Run again after each light change, so the new light's map is built before the camera's
        // waits start.
        warmUpRenderer();

        QTemporaryDir images;
        WzCaptureService service;
        auto *camera = qobject_cast<WzWorkerCamera *>(service.camera());
        QVERIFY(camera); // the SDK camera unless a test injects another
        // The camera's clock is scaled separately from the cabinet's.
        camera->clock().setScaled(kCameraScale);
        service.setImagePath(images.path());
        QList<CS> states;
        // Each captureState emission is kept in order, so later checks can compare the positions
        // of states.
        connect(&service, &WzCaptureService::captureState, [&](CS s) { states << s; });
        QList<QVariantMap> entries;
        // Each catalogued frame must report saved as true.
        connect(&service, &WzCaptureService::frameCatalogued, [&](const QVariantMap &e, bool saved) {
            QVERIFY(saved);
            entries << e;
        });
        // finished(n) waits up to 60 s for n Finished states. It stops early on Aborted and fails
        // if any Aborted was seen; e.g. a two-frame series needs finished(2).
        auto finished = [&](int n) {
            return QTest::qWaitFor([&] { return states.count(CS::Finished) >= n || states.contains(CS::Aborted); }, 60000)
                   && !states.contains(CS::Aborted);
        };

        LiveImageView view;
        service.setLiveView(&view);
        service.connectCamera();
        QTRY_COMPARE_WITH_TIMEOUT(service.cameraState(), WzCameraState::Connected, 10000);

        // Preview at binning 4 reaches the view; the marker is held under white light.
        service.setPreviewExposureMs(20);
        service.enableCameraPreview(true, 4);
        QTRY_VERIFY_WITH_TIMEOUT(view.hasImage(), 10000);
        // A binning 4 preview is 672 × 550, so binning 2 gives twice that each way: the 1344 ×
        // 1100 checked below.
        QCOMPARE(QSize(view.imageWidth(), view.imageHeight()), QSize(672, 550));
        // Waits until getMarkerImage reports false; after that a marker is held at the preview's
        // size.
        QTRY_VERIFY_WITH_TIMEOUT(!service.getMarkerImage(), 10000);
        QVERIFY(service.hasMarkerImage(100));
        QCOMPARE(service.markerSize(), QSize(672, 550));
        service.enableCameraPreview(false, 4);
        // The preview must be stopped before a capture is requested.
        QTRY_COMPARE_WITH_TIMEOUT(service.cameraState(), WzCameraState::PreviewStopped, 10000);

        // Automatic exposure under white light, reported before the first exposure.
        service.setIsAutoExposure(true);
        // The request is accepted when capture returns a false value, hence the negation; the 10
        // ms given is only the start that auto exposure replaces.
        QVERIFY(!service.capture({{"binning", 4}, {"sampleName", "blot ae"}, {"exposureMs", 10},
                                  {"isLightOpened", true}, {"openedLightType", "white_up"}}));
        QVERIFY(finished(1));
        // Init comes first; AutoExposure, AutoExposureFinished, Exposure and Image then follow in
        // that order of first appearance.
        QCOMPARE(states.first(), CS::Init);
        QVERIFY(states.indexOf(CS::AutoExposure) > 0);
        QVERIFY(states.indexOf(CS::AutoExposure) < states.indexOf(CS::AutoExposureFinished));
        QVERIFY(states.indexOf(CS::AutoExposureFinished) < states.indexOf(CS::Exposure));
        QVERIFY(states.indexOf(CS::Exposure) < states.indexOf(CS::Image));
        // The exposure chosen is longer than the 10 ms asked for, and the file's EXIF records the
        // same value as the entry.
        QVERIFY(entries.last().value("exposureMs").toInt() > 10);
        QCOMPARE(exifExposureMs(entries.last().value("imageFile").toString()), entries.last().value("exposureMs").toInt());
        // Switched off so later captures keep the exposure they ask for.
        service.setIsAutoExposure(false);

        // Chemiluminescence, lights off, at binning 2: TIFF, thumbnail, catalogue row, and the
        // marker saved beside it at the capture's size.
        cab().setLight(SimLight::Off);
        warmUpRenderer();
        service.setStorageWhite(true); // and a white copy of the TIFF
        // Cleared so finished(1) and entries.value(0) see only this capture.
        states.clear();
        entries.clear();
        QVERIFY(!service.capture({{"binning", 2}, {"sampleName", "blot"}, {"exposureMs", 3000},
                                  {"isLightOpened", false}, {"openedLightType", ""}}));
        QVERIFY(finished(1));
        QCOMPARE(states.first(), CS::Init);
        QCOMPARE(states.last(), CS::Finished);
        // This capture reports Init twice.
        QCOMPARE(states.count(CS::Init), 2);
        QVERIFY(states.contains(CS::Exposure) && states.contains(CS::Image));
        QVERIFY(!service.isCapturing());
        const QVariantMap entry = entries.value(0);
        const QString file = entry.value("imageFile").toString();
        // Binning 2 gives 1344 × 1100, twice the preview's 672 × 550 each way.
        QCOMPARE(tiffSize(file), QSize(1344, 1100));
        QVERIFY(QFileInfo::exists(entry.value("imageThumbFile").toString()));
        QCOMPARE(exifExposureMs(file), 3000);
        QCOMPARE(tiffSize(WzTiffWriter::whiteCopyFileName(file)), QSize(1344, 1100));
        service.setStorageWhite(false);
        // imageWhiteFile holds the marker held from the binning 4 preview, scaled by 2 to the
        // capture's 1344 × 1100.
        const QString marker = entry.value("imageWhiteFile").toString();
        QVERIFY(marker.startsWith(QDir(images.path()).absolutePath()));
        QVERIFY(marker.contains("/.nivo_marker/marker_"));
        QCOMPARE(tiffSize(marker), QSize(1344, 1100));
        {
            WzDatabaseService db;
            const QVariantMap row = db.getImageByFileName(file);
            QCOMPARE(row.value("exposureMs").toInt(), 3000);
            QCOMPARE(row.value("sampleName").toString(), QString("blot"));
            QCOMPARE(row.value("imageWhiteFile").toString(), marker);
            // No light gives invert code 1, and a single capture carries group 0.
            QCOMPARE(row.value("imageInvert").toInt(), 1);
            QCOMPARE(row.value("groupId").toLongLong(), 0);
            QVERIFY(row.value("grayHighMarker").toInt() > row.value("grayLowMarker").toInt());
        }

        // A summed series: files and rows record the totals their images hold, in one group.
        states.clear();
        entries.clear();
        // A graytime_list series of two frames, 1000 and 3000 ms, with exposures added, so two
        // Finished states are awaited.
        QVERIFY(service.captureMulti({{"multiType", "graytime_list"}, {"binning", 4}, {"sampleName", "blot series"},
                                      {"grayAccumulateAddExposure", true},
                                      {"timeCumulativeSequenceMsList", QVariantList{1000, 3000}}}));
        QVERIFY(finished(2));
        // Waits until the service stops reporting capturing before the next request.
        QTRY_VERIFY(!service.isCapturing());
        QCOMPARE(entries.size(), 2);
        WzDatabaseService db;
        // The totals each frame holds: 1000, then 3000.
        const QList<int> totals{1000, 3000};
        for (int i = 0; i < 2; ++i) {
            const QString f = entries[i].value("imageFile").toString();
            QCOMPARE(exifExposureMs(f), totals[i]);
            const QVariantMap row = db.getImageByFileName(f);
            QCOMPARE(row.value("exposureMs").toInt(), totals[i]);
            // Both rows share the service's current group id, which must be positive.
            QCOMPARE(row.value("groupId").toLongLong(), service.groupId());
        }
        QVERIFY(service.groupId() > 0);

        // The other series types: every file and row records its own image's exposure.
        struct Series {
            QVariantMap params;
            QList<int> recorded;
        };
        // Expected records: two summed 200 ms gray frames give 200 and 400; a time series of 100
        // ms frames gives 100 and 200; a time_list of {50, 0} records its zero entry as 1 ms.
        const QList<Series> others{
            {{{"multiType", "gray"}, {"grayAccumulate_frameCount", 2}, {"exposureMs", 200}, {"grayAccumulateAddExposure", true}},
             {200, 400}},
            {{{"multiType", "time"}, {"timeAccumulate_frameCount", 1}, {"exposureMs", 100}, {"timeAccumulate_exposureMs", 100}},
             {100, 200}},
            {{{"multiType", "time_list"}, {"timeSequenceExposureMsList", QVariantList{50, 0}}}, {50, 1}},
        };
        for (const Series &series : others) {
            QVariantMap params = series.params;
            params.insert("binning", 4);
            params.insert("sampleName", "blot " + params.value("multiType").toString());
            // Each series must get a group id different from the one before it.
            const qint64 previousGroup = service.groupId();
            states.clear();
            entries.clear();
            QVERIFY(service.captureMulti(params));
            QVERIFY(finished(series.recorded.size()));
            QTRY_VERIFY(!service.isCapturing());
            QVERIFY(service.groupId() != previousGroup);
            QCOMPARE(entries.size(), series.recorded.size());
            for (int i = 0; i < entries.size(); ++i) {
                const QString f = entries[i].value("imageFile").toString();
                QCOMPARE(exifExposureMs(f), series.recorded[i]);
                const QVariantMap row = db.getImageByFileName(f);
                QCOMPARE(row.value("exposureMs").toInt(), series.recorded[i]);
                QCOMPARE(row.value("groupId").toLongLong(), service.groupId());
            }
        }

        service.disconnectCamera();
        QTRY_COMPARE_WITH_TIMEOUT(service.cameraState(), WzCameraState::Disconnected, 10000);
    }

    // Auto focus steers the cabinet's lens (the page forwards the moves to the controller) from
    // out of focus to near the scene's best position. Its timers run in real time: a few seconds.
    void autoFocusEndsNearTheBestPosition()
    {
        QString error;
        QVERIFY2(cab().loadScene("protein_gel", &error), qPrintable(error));
        cab().setLight(SimLight::WhiteUp);
        const double best = cab().bestFocusPosition();
        // The scene and lens start 2400 steps below best focus under white light.
        cab().setLensPosition(best - 2400);
        warmUpRenderer();

        WzCaptureService service;
        qobject_cast<WzWorkerCamera *>(service.camera())->clock().setScaled(kCameraScale);
        // The service's far, near and stop signals move the cabinet lens by the step given: +1 for
        // far, -1 for near.
        connect(&service, &WzCaptureService::autoFocusFar, [](int step) { cab().lensMove(+1, step, 10000, 0, false); });
        connect(&service, &WzCaptureService::autoFocusNear, [](int step) { cab().lensMove(-1, step, 10000, 0, false); });
        connect(&service, &WzCaptureService::autoFocusStop, [] { cab().lensStop(); });
        QSignalSpy finished(&service, &WzCaptureService::autoFocusFinished);

        LiveImageView view;
        service.setLiveView(&view);
        // The view is sized to the binning 4 frame, 672 × 550.
        view.setSize(QSizeF(672, 550));
        service.connectCamera();
        QTRY_COMPARE_WITH_TIMEOUT(service.cameraState(), WzCameraState::Connected, 10000);
        service.setPreviewExposureMs(20);
        service.enableCameraPreview(true, 4);
        QTRY_VERIFY_WITH_TIMEOUT(view.hasImage(), 10000);
        // Auto focus starts only once the preview is reported as started, not just after an image
        // has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(service.cameraState(), WzCameraState::PreviewStarted, 10000);
        // A region must be selected in the view, and it is checked to be wider than 100.
        QVERIFY(view.selectRect(150, 520, 100, 450).width() > 100);

        service.startAutoFocus();
        QVERIFY(service.autoFocus().isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        // The lens must have stopped before its position is read.
        QTRY_VERIFY(!cab().lensMoving());
        const double offset = cab().lensPosition() - best;
        qInfo("auto focus ended %.0f steps from the best position", offset);
        // The lens must end within 1500 steps of best focus after starting 2400 away; e.g. ending
        // at best - 900 gives an offset of -900, which passes.
        QVERIFY2(std::abs(offset) < 1500, qPrintable(QString::number(offset)));

        service.enableCameraPreview(false, 4);
        service.disconnectCamera();
    }
};

QTEST_MAIN(TestCaptureServiceCabinet)
#include "tst_capture_service_cabinet.moc"
