#pragma once
// A capture service over an injected test camera on its own thread with a scaled clock, images
// in a temporary folder, and the capture states it emitted.
#include "ImageBuffer.h"
#include "WzCameraFactory.h"
#include "WzCaptureService.h"
#include "WzImageReader.h"
#include "WzTestCamera.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Width and height of an image file as our reader sees it; empty when it cannot be read.
inline QSize tiffSize(const QString &file)
{
    ImageBuffer buffer;
    WzImageReader reader;
    if (reader.read(file, buffer) != WzEnum::Success)
        return QSize();
    return QSize(int(buffer.width), int(buffer.height));
}

struct ServiceRig {
    QTemporaryDir dir;
    WzTestCamera *camera = nullptr;
    std::unique_ptr<WzCaptureService> service;
    QList<WzCaptureService::CaptureState> states;
    QList<QVariantMap> entries;
    QList<bool> saved;
    bool expectSaved = true; // a test of a failing catalogue clears it

    explicit ServiceRig(double scale = 200)
    {
        WzCameraFactory::setMaker([this, scale](QObject *parent) {
            camera = new WzTestCamera(parent);
            camera->clock().setScaled(scale);
            return camera;
        });
        service = std::make_unique<WzCaptureService>();
        WzCameraFactory::setMaker({});
        service->setImagePath(dir.path());
        QObject::connect(service.get(), &WzCaptureService::captureState,
                         [this](WzCaptureService::CaptureState s) { states << s; });
        QObject::connect(service.get(), &WzCaptureService::frameCatalogued,
                         [this](const QVariantMap &entry, bool wasSaved) {
                             if (expectSaved)
                                 QVERIFY(wasSaved);
                             saved << wasSaved;
                             entries << entry;
                         });
    }
    ~ServiceRig()
    {
        service->disconnectCamera();
        service.reset();
    }
    bool connect()
    {
        service->connectCamera();
        return QTest::qWaitFor([this] { return service->cameraState() == WzCameraState::Connected; }, 5000);
    }
    bool startPreview(int binning)
    {
        service->enableCameraPreview(true, binning);
        return QTest::qWaitFor([this] { return service->cameraState() == WzCameraState::PreviewStarted; }, 5000)
               && QTest::qWaitFor([this] { return service->previewData() != nullptr; }, 5000);
    }
    bool stopPreview()
    {
        service->enableCameraPreview(false, 1);
        return QTest::qWaitFor([this] { return service->cameraState() == WzCameraState::PreviewStopped; }, 5000);
    }
    bool waitFinished(int frames, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return states.count(WzCaptureService::Finished) >= frames; }, ms);
    }
};
