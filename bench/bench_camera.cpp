// Pixel work of the camera worker on a full sensor frame (binning 1), each beside a memcpy of the
// frame's bytes: the preview conversion (range pass, table, lookup), the hot-pixel filter and the
// saturating gray accumulation.
#include "BenchRatio.h"
#include "WzFrameProcessing.h"

#include <random>
#include <vector>

namespace {
constexpr size_t kW = 2688;
constexpr size_t kH = 2200;
// 5 913 600 samples, 11 827 200 bytes at 16 bits.
constexpr size_t kN = kW * kH;

const std::vector<quint16> &sensorFrame()
{
    static const std::vector<quint16> frame = [] {
        std::vector<quint16> f(kN);
        std::mt19937 rng(11);
        for (size_t i = 0; i < kN; ++i)
            f[i] = quint16(900 + (i / kW) % 4000 + rng() % 300 + (rng() % 20000 == 0 ? 40000 : 0));
        return f;
    }();
    return frame;
}

void BM_MemcpyFrame(benchmark::State &state) { memcpyFloor(state, kN * sizeof(quint16)); }

void BM_PreviewConversion(benchmark::State &state)
{
    const std::vector<quint16> &src = sensorFrame();
    std::vector<uint8_t> picture(kN);
    std::vector<uint8_t> table(WzFrameProcessing::kTableSize);
    for (auto _ : state) {
        WzFrameProcessing::convertPreview(src.data(), qint64(kN), picture.data(), table.data());
        benchmark::DoNotOptimize(picture.data());
        benchmark::ClobberMemory();
    }
}

void BM_HotPixelFilter(benchmark::State &state)
{
    std::vector<quint16> frame(kN);
    for (auto _ : state) {
        // Restoring the unfiltered frame is paused out of the timing so every iteration filters
        // the same samples.
        state.PauseTiming();
        frame = sensorFrame();
        state.ResumeTiming();
        WzFrameProcessing::hotPixelFilter(frame.data(), qint64(kN));
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

void BM_SaturatedAccumulation(benchmark::State &state)
{
    std::vector<quint16> frame = sensorFrame();
    // Every sum starts at 30000, so adding samples of 900 and up pushes it toward the 16-bit limit
    // within a few iterations.
    std::vector<quint16> accumulation(kN, 30000);
    for (auto _ : state) {
        WzFrameProcessing::accumulate(frame.data(), accumulation.data(), qint64(kN));
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewConversion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HotPixelFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaturatedAccumulation)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Conversion and accumulation may take up to 3 times the frame copy, the hot-pixel filter up
    // to 6 times.
    return runWithRatios(argc, argv,
                         {{"BM_PreviewConversion", "BM_MemcpyFrame", 3.0},
                          {"BM_HotPixelFilter", "BM_MemcpyFrame", 6.0},
                          {"BM_SaturatedAccumulation", "BM_MemcpyFrame", 3.0}});
}
