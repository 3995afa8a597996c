// The image page's held gray-window button on a full-sensor capture: each step moves the window
// through the page's gray-window panel (its step and clamp rules) and redraws the picture, as a
// held "+" does every 100 ms. Beside one copy of the picture; the goal is 30 steps per second
// or more (a step within 33 ms), reported as steps per second.
#include "BenchRatio.h"
#include "WzCaptureRegistration.h"
#include "WzControlsSetup.h"
#include "WzImageService.h"
#include "WzImageView.h"
#include "WzTiffWriter.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <random>

namespace {
constexpr int kW = 2688, kH = 2200;
// 2688 x 2200 pixels at 4 bytes each is 23,654,400 bytes for the copy baseline.
constexpr size_t kPictureBytes = size_t(kW) * kH * 4;

// Each applied window goes to both the service and the view before each redraws; step() hands back
// the view's width check, which the benchmark treats as the step having been drawn.
const char kHarness[] = R"(
import QtQuick 2.15
import WzImage 1.0
import "qrc:/Components"
Item {
    width: 1200; height: 800
    property alias service: service
    WzImageService { id: service }
    WzImageView { id: imageView }
    GrayWindowPanel {
        id: panel
        width: 280
        hasImage: true
        onApplyWindow: {
            service.low = panel.low
            service.high = panel.high
            service.updateLowHigh(panel.low, panel.high)
            service.updateView()
            imageView.grayLow = panel.low
            imageView.grayHigh = panel.high
            imageView.update()
        }
    }
    function open(file) { service.openImage(file); panel.setWindow(900, 30000) }
    // One step of a held "+" on the high value; starts over before the top of the range.
    function step() {
        if (panel.high > 60000)
            panel.setWindow(900, 30000)
        panel.holdTick()
        return imageView.width > 0
    }
}
)";

// Order matters here: the file must exist before open() runs, and the controls are set up on the
// engine before the harness is created from it.
struct Page {
    QTemporaryDir dir;
    QQmlEngine engine;
    std::unique_ptr<QObject> root;

    Page()
    {
        ImageBuffer b;
        b.allocate(kW, kH, 16);
        std::mt19937 rng(7);
        // Samples ramp with the column, from 800 up to at most 800 + 29557 + 899 = 31256.
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
            b.data16[i] = uint16_t(800 + (i % kW) * 11 + rng() % 900);
        const QString file = dir.filePath(QStringLiteral("blot.tif"));
        if (!WzTiffWriter::writeTiff(b, file))
            std::abort();
        WzControlsSetup::install(engine, WzControlsSetup::Program::Capture);
        QQmlComponent component(&engine);
        component.setData(kHarness, QUrl(QStringLiteral("qrc:/bench_image_page.qml")));
        root.reset(component.create());
        // A failed create leaves root null; each QML error is printed to stderr before the abort.
        if (!root) {
            for (const auto &e : component.errors())
                std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
            std::abort();
        }
        // QML function parameters arrive as QVariant, hence the QVariant argument.
        QMetaObject::invokeMethod(root.get(), "open", Q_ARG(QVariant, file));
        auto *service = root->property("service").value<WzImageService *>();
        // Checks through the service alias that open() took effect on the written file.
        if (!service || service->activeFile() != file)
            std::abort();
    }
};

Page &page()
{
    // Built once; main() calls page() before running the benchmarks, so this setup is never timed.
    static Page p;
    return p;
}

void BM_MemcpyPicture(benchmark::State &state) { memcpyFloor(state, kPictureBytes); }

void BM_HeldWindowButtonStep(benchmark::State &state)
{
    QObject *root = page().root.get();
    for (auto _ : state) {
        QVariant drawn;
        QMetaObject::invokeMethod(root, "step", Q_RETURN_ARG(QVariant, drawn));
        // A step whose view reports no width aborts the run.
        if (!drawn.toBool())
            std::abort();
    }
    // kIsRate divides the step count by the elapsed time, giving steps per second.
    state.counters["steps_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// Wall-clock timing, which adds the "/real_time" suffix to the names main() refers to.
BENCHMARK(BM_MemcpyPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeldWindowButtonStep)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // Falls back to the offscreen platform only when none is set, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.warning=false\nqml=false"));
    // Registered before page() builds the harness, which imports WzImage 1.0.
    registerCaptureTypes();
    page();
    // The second list sets 1000 / 30 = 33.3 ms as the limit for one step.
    return runWithRatios(argc, argv, {{"BM_HeldWindowButtonStep/real_time", "BM_MemcpyPicture/real_time", 3.0}},
                         {{"BM_HeldWindowButtonStep/real_time", 1000.0 / 30}});
}
