// Gel analysis on a large gel: lane and band detection with quantification beside one pass over
// the raster, and the refresh of the results after one edit.
#include "BenchRatio.h"
#include "ImageBuffer.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisQuantifier.h"
#include "WzBand.h"
#include "WzGelAnalysisResultsModel.h"
#include "WzLane.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {
constexpr int kSize = 4096;
constexpr int kLanes = 24;
constexpr int kBands = 20;

// 24 lanes with soft edges and 20 Gaussian bands each on a glowing background, with noise.
ImageBuffer &gel()
{
    static ImageBuffer image;
    if (image.hasRaster())
        return image;
    image.allocate(kSize, kSize, 16);
    const int pitch = kSize / kLanes; // 170 columns: 130 of lane, 40 of gap
    std::vector<double> across(kSize), along(kSize);
    for (int x = 0; x < kSize; ++x) {
        const int lane = x / pitch;
        const double left = lane * pitch + 20.0, right = left + 130.0;
        across[size_t(x)] = 0.5 * (std::erf((x - left) / 4.0) - std::erf((x - right) / 4.0));
    }
    for (int y = 0; y < kSize; ++y) {
        double s = 0.0;
        for (int b = 0; b < kBands; ++b) {
            const double d = (y - (150.0 + b * 195.0)) / 5.0;
            s += (4000.0 + 1500.0 * (b % 7)) * std::exp(-0.5 * d * d);
        }
        along[size_t(y)] = s;
    }
    uint32_t seed = 1;
    for (int y = 0; y < kSize; ++y) {
        uint16_t *row = image.lines(uint32_t(y));
        for (int x = 0; x < kSize; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const double v = 2000.0 + across[size_t(x)] * along[size_t(y)] + double(seed >> 26);
            row[x] = uint16_t(std::min(65535.0, v));
        }
    }
    return image;
}

int bandCount(const WzAnalysisAreaList &list)
{
    int n = 0;
    for (const WzLane *lane : list.firstArea()->lanes())
        n += lane->bands().size();
    return n;
}

// The AutoLane tool released over the whole gel: lanes, their bands and their measurements.
WzAnalysisArea *detectAll(WzAnalysisAreaList &list, bool subtractBackground,
                          WzDetectionMethod::Method method = WzDetectionMethod::Classic)
{
    list.setDetectionMethod(method);
    list.setImageBuffer(&gel());
    list.setBackgroundValue(2000);
    list.setSubtractBackground(subtractBackground);
    WzAnalysisArea *area = list.addArea(QRect(0, 0, kSize, kSize));
    list.detectLanesInArea(area);
    return area;
}

// The floor: one pass over every sample of the gel.
void BM_RasterPass(benchmark::State &state)
{
    ImageBuffer &image = gel();
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int y = 0; y < kSize; ++y) {
            const uint16_t *row = image.lines(uint32_t(y));
            for (int x = 0; x < kSize; ++x)
                sum += row[x];
        }
        benchmark::DoNotOptimize(sum);
    }
}

// What the AutoLane tool does when the user releases it over the whole gel.
void BM_DetectAndQuantify(benchmark::State &state)
{
    gel();
    for (auto _ : state) {
        WzAnalysisAreaList list;
        const WzAnalysisArea *area = detectAll(list, true);
        if (area->lanes().size() != kLanes || bandCount(list) != kLanes * kBands) {
            state.SkipWithError("the gel's lanes and bands were not all found");
            break;
        }
    }
}

// The same with the enhanced detection (noise-following edges, peak windows, per-lane baseline).
void BM_EnhancedDetectAndQuantify(benchmark::State &state)
{
    gel();
    for (auto _ : state) {
        WzAnalysisAreaList list;
        const WzAnalysisArea *area = detectAll(list, true, WzDetectionMethod::Enhanced);
        if (area->lanes().size() != kLanes || bandCount(list) != kLanes * kBands) {
            state.SkipWithError(("the enhanced detection did not find the gel's lanes and bands: "
                                 + std::to_string(area->lanes().size()) + " lanes, " + std::to_string(bandCount(list))
                                 + " bands").c_str());
            break;
        }
    }
}

// One edit of one band among 480, as the release of a dragged edge does it (new rectangle,
// new measurement, the band's announcement), then what the view does on the list's change
// signal: quantities recomputed and the results table refilled. Counts those per edit.
void BM_RefreshAfterOneEdit(benchmark::State &state)
{
    WzAnalysisAreaList list;
    const WzAnalysisArea *area = detectAll(list, true);
    if (bandCount(list) != kLanes * kBands) {
        state.SkipWithError("the gel's bands were not all found");
        return;
    }
    WzAnalysisQuantifier quantifier;
    WzGelAnalysisResultsModel model;
    int recomputations = 0;
    QObject::connect(&list, &WzAnalysisAreaList::analysisDataChanged, [&] {
        ++recomputations;
        model.setGrays(quantifier.refresh(&list));
    });
    WzBand *band = area->lanes().at(kLanes / 2)->bands().at(kBands / 2);
    const QRect at = band->displayRect();
    int edits = 0;
    for (auto _ : state) {
        // Move the band's lower edge one row and back on alternate edits.
        band->setDisplayRect(edits % 2 ? at : at.adjusted(0, 0, 0, 1));
        band->calcAnalysisData();
        emit band->analysisDataChanged();
        ++edits;
    }
    state.counters["recomputations_per_edit"] = double(recomputations) / std::max(1, edits);
    if (recomputations != edits)
        state.SkipWithError(("an edit did not cost exactly one recomputation: " + std::to_string(recomputations) + " for " + std::to_string(edits)).c_str());
}

// Switching background subtraction remeasures every band; the view then refreshes the results.
void BM_RefreshAfterSubtractionToggle(benchmark::State &state)
{
    WzAnalysisAreaList list;
    detectAll(list, false);
    WzAnalysisQuantifier quantifier;
    WzGelAnalysisResultsModel model;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        list.setSubtractBackground(on);
        model.setGrays(quantifier.refresh(&list));
    }
}
} // namespace

BENCHMARK(BM_RasterPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectAndQuantify)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnhancedDetectAndQuantify)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAfterOneEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAfterSubtractionToggle)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runWithRatios(argc, argv,
                         {{"BM_DetectAndQuantify", "BM_RasterPass", 5.0},
                          {"BM_EnhancedDetectAndQuantify", "BM_RasterPass", 5.0}},
                         {{"BM_RefreshAfterOneEdit", 16.0}, {"BM_RefreshAfterSubtractionToggle", 16.0}});
}
