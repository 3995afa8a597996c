#pragma once
// The camera's worker thread: run() calls the camera's run(). The camera is the thread's QObject
// parent and owns it; the camera stops and waits for the thread before it frees anything the
// worker uses (see WzWorkerCamera).
#include <QThread>

class WzAbstractCamera;

class WzCameraThread : public QThread {
    Q_OBJECT
public:
    explicit WzCameraThread(WzAbstractCamera *camera);

protected:
    void run() override;

private:
    WzAbstractCamera *m_camera; // not owned: the camera owns this thread
};
