// Composing a full camera frame into the displayed picture, beside a memcpy of the picture's bytes.
#include "BenchRatio.h"
#include "ImageBuffer.h"
#include "WzComposer.h"
#include "WzGrayTable.h"

#include <algorithm>
#include <random>

namespace {
// 2688 x 2200 is 5,913,600 pixels; at 4 bytes each the composed picture is 23,654,400 bytes, the
// size the memcpy baseline copies.
constexpr int kW = 2688;
constexpr int kH = 2200;

// Built once and shared by all four compose benchmarks, so its fill and table setup stay outside
// every timed loop.
struct Frame {
    ImageBuffer image, marker;
    uint8_t table[65536], markerTable[65536];
    WzComposer::Palette palette;
    Frame()
    {
        image.allocate(kW, kH, 16);
        marker.allocate(kW, kH, 16);
        // A gel-like frame: smooth lanes and bands over a background, with sensor noise.
        std::mt19937 rng(7);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Lanes are alternate 160-pixel column stripes: x 160 to 319 is a lane, x 0 to 159
                // is not.
                const bool lane = (x / 160) % 2 == 1;
                // Bands are every fifth 90-row stripe, for example y 180 to 269.
                const bool band = (y / 90) % 5 == 2;
                // At x 200, y 200 (lane and band) this gives 800 + 9000 + 40000 + 1400 = 51200,
                // before noise of 0 to 511.
                const int signal = 800 + (lane ? 9000 : 0) + (lane && band ? 40000 : 0) + (y * 7 % 3000);
                const size_t i = size_t(y) * kW + size_t(x);
                image.data16[i] = uint16_t(std::min(65535, signal + int(rng() % 512)));
                // The marker ramps diagonally from 20000 to 39999, plus noise of 0 to 255.
                marker.data16[i] = uint16_t(20000 + (x + y) % 20000 + int(rng() % 256));
            }
        WzGrayTable::build(table, 1000, 50000);
        WzGrayTable::build(markerTable, 0, 65535);
        // r rises, g falls and b climbs at half rate: entry 100 is (100, 155, 50).
        for (int i = 0; i < 256; ++i) {
            palette.r[i] = uint8_t(i);
            palette.g[i] = uint8_t(255 - i);
            palette.b[i] = uint8_t(i / 2);
        }
    }
};

Frame &frame()
{
    static Frame f;
    return f;
}

void BM_MemcpyPicture(benchmark::State &state) { memcpyFloor(state, size_t(kW) * kH * 4); }

void run(benchmark::State &state, bool pseudo, bool overlay)
{
    Frame &f = frame();
    WzComposer::DisplayState st;
    st.grayTable = f.table;
    st.markerGrayTable = f.markerTable;
    // A palette is handed over only in the pseudo-colour runs.
    st.palette = pseudo ? &f.palette : nullptr;
    st.isPseudoColor = pseudo;
    st.showMarker = overlay;
    // Inversion is on only in the runs without the marker overlay.
    st.invert = !overlay;
    st.overExposureHint = true;
    // Kept between runs: a redraw reuses the buffers of the last one.
    static WzComposer::ComposedPicture pictures[2][2];
    // Indexed by the two flags, so each of the four benchmarks keeps its own picture buffers.
    WzComposer::ComposedPicture &out = pictures[pseudo][overlay];
    for (auto _ : state) {
        WzComposer::compose(f.image, overlay ? &f.marker : nullptr, nullptr, st, out);
        // These keep the compiler from dropping the composed output as unused.
        benchmark::DoNotOptimize(out.argb.data());
        benchmark::ClobberMemory();
    }
}

void BM_ComposePlainGray(benchmark::State &s) { run(s, false, false); }
void BM_ComposePseudoColour(benchmark::State &s) { run(s, true, false); }
void BM_ComposeTiffMarkerOverlay(benchmark::State &s) { run(s, false, true); }
void BM_ComposePseudoMarkerOverlay(benchmark::State &s) { run(s, true, true); }
} // namespace

BENCHMARK(BM_MemcpyPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposePlainGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposePseudoColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeTiffMarkerOverlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposePseudoMarkerOverlay)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Each entry names a benchmark, its baseline and a factor: 5.0 for the overlay runs, 3.0 for
    // the others.
    return runWithRatios(argc, argv,
                         {{"BM_ComposePlainGray", "BM_MemcpyPicture", 3.0},
                          {"BM_ComposePseudoColour", "BM_MemcpyPicture", 3.0},
                          {"BM_ComposeTiffMarkerOverlay", "BM_MemcpyPicture", 5.0},
                          {"BM_ComposePseudoMarkerOverlay", "BM_MemcpyPicture", 5.0}});
}
