// One live-preview frame from the camera to the live view at 1344 x 1100 (binning 2): the capture
// service's copy out of the SDK camera under its lock into the reused preview buffer, and the
// view's copy into its picture; beside a memcpy of the same bytes. Goal: within 4x, and the
// preview buffer never reallocated while the size stays the same.
// Then the whole path of a shown frame on the capture page: that copy and the view painted at the
// page's live view size (the picture scaled to fit). Goal: under half of the frame interval of the
// 20 ms preview, so every frame the camera delivers is shown with the GUI thread busy less than
// half the time.
#include "BenchRatio.h"
#include "LiveImageView.h"
#include "SimCameraControl.h"
#include "WzCaptureService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1344;
constexpr int kHeight = 1100;
constexpr int kPreviewExposureMs = 20;
// The live view of the capture page in its 1500 x 850 window.
constexpr int kViewWidth = 860;
constexpr int kViewHeight = 730;

WzCaptureService *service = nullptr;
LiveImageView *view = nullptr;

bool startPreview()
{
    VirtualCabinet &cab = SimCameraControl::cabinet();
    cab.loadScene("protein_gel");
    cab.setLight(SimLight::WhiteUp);
    cab.setLensPosition(cab.bestFocusPosition());
    view = new LiveImageView;
    view->setSize(QSizeF(kViewWidth, kViewHeight));
    service = new WzCaptureService;
    service->setLiveView(view);
    service->connectCamera();
    service->setPreviewExposureMs(kPreviewExposureMs);
    service->enableCameraPreview(true, 2);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (service->previewData() && service->previewSize() == QSize(kWidth, kHeight))
            return true;
    }
    return false;
}

void BM_MemcpyPreview(benchmark::State &state) { memcpyFloor(state, size_t(kWidth) * kHeight); }

void BM_PreviewFrameToLiveView(benchmark::State &state)
{
    const uchar *buffer = service->previewData();
    int reallocations = 0;
    for (auto _ : state) {
        QMetaObject::invokeMethod(service, "previewImageUpdated", Qt::DirectConnection);
        if (service->previewData() != buffer) {
            ++reallocations;
            buffer = service->previewData();
        }
        benchmark::DoNotOptimize(view->picture().constBits());
    }
    state.counters["reallocations"] = reallocations;
}

void BM_PreviewFrameShown(benchmark::State &state)
{
    QImage target(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QMetaObject::invokeMethod(service, "previewImageUpdated", Qt::DirectConnection);
        QPainter painter(&target);
        view->paint(&painter);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["pictureWidth"] = view->picture().width();
}

} // namespace

BENCHMARK(BM_MemcpyPreview);
BENCHMARK(BM_PreviewFrameToLiveView);
BENCHMARK(BM_PreviewFrameShown);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!startPreview()) {
        std::fprintf(stderr, "no preview frame at %dx%d from the camera\n", kWidth, kHeight);
        return 1;
    }
    const int result = runWithRatios(argc, argv, {{"BM_PreviewFrameToLiveView", "BM_MemcpyPreview", 4.0}},
                                     {{"BM_PreviewFrameShown", kPreviewExposureMs / 2.0}});
    service->enableCameraPreview(false, 2);
    service->disconnectCamera();
    delete service;
    delete view;
    return result;
}
