#pragma once
// A test camera on a stepped clock, driven pass by pass on the test thread, with the states it
// reported and a folder for its images.
#include "WzTestCamera.h"

#include <QDir>
#include <QList>
#include <QTemporaryDir>

#include <functional>

using S = WzCameraState::CameraState;

struct CameraTestRig {
    QTemporaryDir dir;
    WzTestCamera camera;
    QList<S> states;

    explicit CameraTestRig(QSize sensor = QSize(64, 48))
    {
        camera.clock().setStepped();
        camera.setSensorSize(sensor);
        camera.setParam("ImagePath", dir.path());
        QObject::connect(&camera, &WzAbstractCamera::cameraState, [this](S s) { states.append(s); });
    }

    void connect()
    {
        camera.connectForManualRun();
        camera.startUp();
    }

    // Runs passes until `done` holds (checked before each pass); false when it never did.
    bool runUntil(const std::function<bool()> &done, int maxPasses = 20000)
    {
        for (int i = 0; i < maxPasses; ++i) {
            if (done())
                return true;
            if (!camera.runOnePass())
                return done();
        }
        return done();
    }
    bool runUntilState(S state, int maxPasses = 20000)
    {
        return runUntil([&] { return states.contains(state); }, maxPasses);
    }
    void passes(int n)
    {
        for (int i = 0; i < n; ++i)
            camera.runOnePass();
    }
    QList<S> take()
    {
        QList<S> r = states;
        states.clear();
        return r;
    }
    // Every file under the image folder (thumbnails included), relative names.
    QStringList files() const
    {
        QStringList out;
        QDir root(dir.path());
        const QString day = QDate::currentDate().toString("yyyy-MM-dd");
        for (const QString &f : QDir(root.filePath(day)).entryList(QDir::Files, QDir::Name))
            out << f;
        return out;
    }
    QList<WzCapturedFrame> frames()
    {
        QList<WzCapturedFrame> out;
        WzCapturedFrame f;
        while (camera.takeCapturedFrame(f))
            out << f;
        return out;
    }
};
