// The analysis view: one repaint of a large gel with 24 lanes of 20 bands at zoom 100 in a
// 1600 × 1000 item, beside a memcpy of the visible picture's bytes; and one drag step of a band
// edge (the move event with its clamp and remeasurement, then the repaint).
#include "BenchRatio.h"
#include "ImageBuffer.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzBand.h"
#include "WzImageView.h"
#include "WzLane.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>

namespace {
constexpr int kWidth = 2688;
constexpr int kHeight = 2200;
constexpr int kLanes = 24;
constexpr int kBands = 20;
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

struct Fixture {
    ImageBuffer buffer;
    QByteArray gray;
    // Declared after buffer and gray, so it is destroyed before the pixels it was given.
    std::unique_ptr<WzImageView> view;
    // Same size as the view; at 4 bytes per pixel the floor benchmark copies 1600 × 1000 × 4 = 6
    // 400 000 bytes.
    QImage target{kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied};
    WzBand *dragged = nullptr;

    Fixture()
    {
        buffer.allocate(kWidth, kHeight, 16);
        gray.resize(kWidth * kHeight);
        // 2688 / 24 = 112 columns per lane and 2200 / 20 = 110 rows per band.
        const int pitch = kWidth / kLanes;
        const int bandPitch = kHeight / kBands;
        for (int y = 0; y < kHeight; ++y) {
            uint16_t *row = buffer.lines(uint32_t(y));
            for (int x = 0; x < kWidth; ++x) {
                // Bright lanes cover columns 11 to 101 of each pitch and bands rows 41 to 59,
                // inside the rectangles added below (columns 10 to 101, rows 35 to 64).
                const bool inLane = x % pitch > 10 && x % pitch < pitch - 10;
                const bool inBand = y % bandPitch > 40 && y % bandPitch < 60;
                // At most 3000 + 30000 + 255 = 33255, which fits 16 bits; the 8-bit copy keeps the
                // high byte, 129 for that sample.
                const int v = 3000 + (inLane && inBand ? 30000 : 0) + ((x * 7 + y * 13) & 255);
                row[x] = uint16_t(v);
                gray[y * kWidth + x] = char(v >> 8);
            }
        }
        view.reset(new WzImageView);
        view->setSize(QSizeF(kViewWidth, kViewHeight));
        view->setAnalysisImage(reinterpret_cast<const uchar *>(gray.constData()), kWidth, kHeight, &buffer);
        WzAnalysisArea *area = view->model()->addArea(QRect(0, 0, kWidth, kHeight));
        for (int l = 0; l < kLanes; ++l) {
            WzLane *lane = area->addDetectedLane(QRect(l * pitch + 10, 0, pitch - 20, kHeight));
            for (int b = 0; b < kBands; ++b) {
                WzBand *band = lane->addDetectedBand(QRect(l * pitch + 10, b * bandPitch + 35, pitch - 20, 30));
                band->calcAnalysisData();
            }
            // Called once all 20 of the lane's bands are added and measured.
            lane->calcGrayPercent();
        }
        // A band in the visible part, selected, whose bottom edge the drag step moves.
        WzLane *lane = area->lanes().at(3);
        lane->setActive(true);
        dragged = lane->bands().at(4);
    }

    void repaint()
    {
        QPainter p(&target);
        view->paint(&p);
    }
};

Fixture &fixture()
{
    // Built on first use and shared by all three benchmarks, so building the gel and its 480 bands
    // is not part of any timing.
    static Fixture f;
    return f;
}

void BM_ViewRepaint(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        f.repaint();
        benchmark::DoNotOptimize(f.target.constBits());
    }
}

void BM_ViewRepaintFloor(benchmark::State &state) { memcpyFloor(state, size_t(kViewWidth) * kViewHeight * 4); }

void BM_BandDragStep(benchmark::State &state)
{
    Fixture &f = fixture();
    WzAnalysisAreaList *model = f.view->model();
    const QRect r = f.dragged->displayRect();
    WzAnalysisEvent e;
    // QRect::bottom() is the last row inside, so the press lands on the row just below the band.
    e.pos = QPoint(r.center().x(), r.bottom() + 1);
    e.buttons = Qt::LeftButton;
    model->mousePressEvent(e);
    int step = 0;
    for (auto _ : state) {
        // Step 0 moves the pointer 6 rows above the press row, step 1 to 6 below, and so on, so
        // the edge swings back and forth instead of drifting.
        e.pos.setY(r.bottom() + 1 + (step++ % 2 ? 6 : -6));
        model->mouseMoveEvent(e);
        f.repaint();
        benchmark::DoNotOptimize(f.target.constBits());
    }
    // Releases the drag so the shared fixture is not left in the middle of a drag.
    model->mouseReleaseEvent(e);
}

BENCHMARK(BM_ViewRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRepaintFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandDragStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The repaint may cost at most 4 times the copy; a drag step, move plus repaint, at most 8 ms.
    return runWithRatios(argc, argv, {{"BM_ViewRepaint", "BM_ViewRepaintFloor", 4.0}}, {{"BM_BandDragStep", 8.0}});
}
