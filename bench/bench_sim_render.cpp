// The virtual cabinet's renderer: one full 2688 x 2200 frame at binning 1 (in focus and out of
// focus) and a binning-4 preview frame, beside a memcpy of the full frame's bytes. The live
// preview needs at least 10 full frames per second on one core: under 100 ms each. The scene is
// the hard DNA gel, with every part of a gel's look on (turned, smiling, wells, dye front,
// borders, dust, smears, uneven light, full well).
#include "BenchRatio.h"
#include "SimOptics.h"
#include "SimRenderer.h"

#include <memory>
#include <vector>

namespace {

SimRenderer &renderer()
{
    static SimRenderer *r = [] {
        auto *renderer = new SimRenderer;
        auto scene = std::make_shared<SimScene>();
        SimScene::loadBuiltin("dna_gel_hard", scene.get(), nullptr);
        renderer->setScene(scene);
        return renderer;
    }();
    return *r;
}

// The lens position at which the scene is sharp (the gel's thickness moves it).
double sharpFocus()
{
    return SimOptics::bestFocusForFloor(0) + renderer().scene()->focusOffset;
}

SimFrameRequest request(int bin, double focusOffset)
{
    SimFrameRequest r;
    r.binX = r.binY = bin;
    SimSegment seg;
    seg.state.light = SimLight::WhiteDown;
    seg.state.focusPosition = sharpFocus() + focusOffset;
    seg.durationMs = 20;
    r.segments = {seg};
    return r;
}

void renderLoop(benchmark::State &state, const SimFrameRequest &r)
{
    std::vector<uint16_t> out(static_cast<size_t>(r.outWidth()) * r.outHeight());
    renderer().render(r, out.data(), out.size()); // builds the flux map once
    uint64_t index = 0;
    SimFrameRequest q = r;
    for (auto _ : state) {
        q.frameIndex = index++;
        renderer().render(q, out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_MemcpyFrame(benchmark::State &state) { memcpyFloor(state, size_t(2688) * 2200 * 2); }
void BM_RenderFullFrame(benchmark::State &state) { renderLoop(state, request(1, 0)); }
void BM_RenderFullFrameDefocused(benchmark::State &state) { renderLoop(state, request(1, 1200)); }
void BM_RenderPreviewBinning4(benchmark::State &state) { renderLoop(state, request(4, 1200)); }

} // namespace

BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFullFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFullFrameDefocused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPreviewBinning4)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // A memcpy of 11.8 MB takes about 2 ms: 100 ms per frame is about 50 of them. A defocused frame
    // (blur of sigma 3 px) may take twice as long; it only occurs while the lens moves.
    return runWithRatios(argc, argv,
                         {{"BM_RenderFullFrame", "BM_MemcpyFrame", 50.0},
                          {"BM_RenderFullFrameDefocused", "BM_MemcpyFrame", 100.0},
                          {"BM_RenderPreviewBinning4", "BM_MemcpyFrame", 15.0}});
}
