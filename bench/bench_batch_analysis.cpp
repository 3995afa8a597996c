// Batch analysis of a full camera frame (read the TIFF, find lanes and bands, measure them, write
// the CSV) beside its floor: reading the same file plus one pass over its raster.
#include "BenchRatio.h"
#include "ImageBuffer.h"
#include "WzAnalysisImageFile.h"
#include "WzBatchAnalysis.h"

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
// A full camera frame: 2688 × 2200 samples of 16 bits, 11 827 200 bytes, the count both benchmarks
// report as bytes processed.
constexpr int kW = 2688, kH = 2200;
constexpr int kLanes = 16;
constexpr int kBands = 12;

// 16 lanes with soft edges and 12 Gaussian bands each on a glowing background, with noise.
struct Gel {
    QTemporaryDir dir;
    QString file;
    Gel()
    {
        // Debug and info logging is silenced so log output is not part of the batch timing.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
        ImageBuffer image;
        if (!image.allocate(kW, kH, 16))
            std::abort();
        const int pitch = kW / kLanes; // 168 columns: 128 of lane, 40 of gap
        std::vector<double> across(kW), along(kH);
        for (int x = 0; x < kW; ++x) {
            // Lane k spans columns 168k + 20 to 168k + 148; the difference of two erf steps of
            // width 4 is about 1 inside and 0 in the gap, e.g. 1 at x = 84 and 0 at x = 160.
            const double left = (x / pitch) * pitch + 20.0, right = left + 128.0;
            across[size_t(x)] = 0.5 * (std::erf((x - left) / 4.0) - std::erf((x - right) / 4.0));
        }
        for (int y = 0; y < kH; ++y) {
            double s = 0.0;
            for (int b = 0; b < kBands; ++b) {
                // Band centres lie at 140 + 165b, the last at 1955 inside the 2200 rows, with a
                // spread of 5 rows and peaks from 4000 to 13000 set by b % 7.
                const double d = (y - (140.0 + b * 165.0)) / 5.0;
                s += (4000.0 + 1500.0 * (b % 7)) * std::exp(-0.5 * d * d);
            }
            along[size_t(y)] = s;
        }
        // A fixed-seed linear congruential generator makes the file the same on every run; seed >>
        // 26 adds noise of 0 to 63.
        uint32_t seed = 1;
        for (int y = 0; y < kH; ++y) {
            uint16_t *row = image.lines(uint32_t(y));
            for (int x = 0; x < kW; ++x) {
                seed = seed * 1664525u + 1013904223u;
                row[x] = uint16_t(std::min(65535.0, 2000.0 + across[size_t(x)] * along[size_t(y)] + double(seed >> 26)));
            }
        }
        file = dir.filePath(QStringLiteral("gel.tif"));
        // Both benchmarks need the file, so a failed write ends the run.
        if (!WzAnalysisImageFile::writeTiff(image, file))
            std::abort();
    }
};

Gel &gel()
{
    static Gel g;
    return g;
}

void BM_ReadAndOnePass(benchmark::State &state)
{
    Gel &g = gel();
    for (auto _ : state) {
        ImageBuffer image;
        if (WzAnalysisImageFile::readImage(g.file, image, false) != WzEnum::Success)
            std::abort();
        uint64_t sum = 0;
        // Summing every sample forces the whole raster to be read.
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
            sum += image.data16[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}

void BM_BatchAnalysis(benchmark::State &state)
{
    Gel &g = gel();
    WzBatchSettings settings;
    settings.images = QStringList{g.file};
    settings.csvFile = g.dir.filePath(QStringLiteral("gel.csv"));
    settings.bands = WzBatchSettings::Bands::Bright;
    for (auto _ : state) {
        // Each iteration runs the whole batch again, CSV included; any result but Done ends the
        // run.
        if (WzBatchAnalysis::run(settings, nullptr) != WzBatchAnalysis::Done)
            std::abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}

} // namespace

BENCHMARK(BM_ReadAndOnePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchAnalysis)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWithRatios(argc, argv, {{"BM_BatchAnalysis", "BM_ReadAndOnePass", 3.0}});
}
