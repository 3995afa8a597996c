// Saving a capture (16-bit TIFF with EXIF, plus its thumbnail) beside a plain fwrite of the same
// bytes, and fluorescence circle removal beside two memory passes over the same frame.
#include "BenchRatio.h"
#include "WzFluorCircle.h"
#include "WzThumbnail.h"
#include "WzTiffWriter.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {
// The 16-bit frame holds 2688 x 2200 x 2 = 11,827,200 bytes of samples.
constexpr int kW = 2688, kH = 2200;

struct Frames {
    // The temporary folder, with every file written into it, is removed when the shared Frames is
    // destroyed at exit.
    QTemporaryDir dir;
    ImageBuffer capture;
    ImageBuffer fluor;

    Frames()
    {
        // Turns off info-level messages in every logging category, keeping any such output out of
        // the timed loops.
        QLoggingCategory::setFilterRules(QStringLiteral("*.info=false"));
        capture.allocate(kW, kH, 16);
        std::mt19937 rng(11);
        // Each row ramps with the column: column 2687 gives 600 + 24183, plus noise of up to 699.
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
            capture.data16[i] = uint16_t(600 + (i % kW) * 9 + rng() % 700);
        // The exposure and date match the file name the save benchmark writes.
        capture.exposureMs = 1500;
        capture.captureDate = QDateTime(QDate(2024, 6, 1), QTime(10, 11, 12));
        // A dark disc field on a bright surround, so removal locates it and rewrites the surround.
        fluor.allocate(kW, kH, 16);
        // The disc is centred at (1344, 1100) with radius 950; corner (0, 0) lies 3,016,336
        // squared pixels from the centre, more than 902,500, so it starts at 20000.
        const int cx = kW / 2, cy = kH / 2, r = 950;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                fluor.data16[size_t(y) * kW + x] =
                    uint16_t((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r ? 300 + rng() % 200 : 20000);
    }
};

Frames &frames()
{
    static Frames f;
    return f;
}

void BM_FwriteCapture(benchmark::State &state)
{
    Frames &f = frames();
    const QByteArray path = QFile::encodeName(f.dir.filePath(QStringLiteral("plain.raw")));
    for (auto _ : state) {
        FILE *file = std::fopen(path.constData(), "wb");
        // A failed open or a short write aborts, so no timing is reported for an incomplete write.
        if (!file || std::fwrite(f.capture.data8, 1, f.capture.bufferSize, file) != f.capture.bufferSize)
            std::abort();
        std::fclose(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.capture.bufferSize);
}

void BM_SaveCaptureWithThumbnail(benchmark::State &state)
{
    Frames &f = frames();
    const QString file = f.dir.filePath(QStringLiteral("gel_2024-06-01_10.11.12_1sec500ms.tif"));
    const QString thumb = WzThumbnail::thumbFilePath(file);
    for (auto _ : state) {
        // The thumbnail is deleted outside the timed part, so each timed iteration starts without
        // one.
        state.PauseTiming();
        QFile::remove(thumb);
        state.ResumeTiming();
        // A failed TIFF write or an empty thumbnail path aborts the run.
        if (!WzTiffWriter::writeTiff(f.capture, file) || WzThumbnail::getThumbFile(file, f.capture, true).isEmpty())
            std::abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.capture.bufferSize);
}

void BM_TwoPassesOverFrame(benchmark::State &state)
{
    Frames &f = frames();
    // A private copy, so the fill below never touches the frame the removal benchmark reads.
    std::vector<uint16_t> frame(f.fluor.data16, f.fluor.data16 + size_t(kW) * kH);
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint16_t v : frame)
            sum += v;
        // The written value depends on the summing pass, so neither pass can be dropped as unused.
        std::fill(frame.begin(), frame.end(), uint16_t(sum));
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

void BM_RemoveFluorCircle(benchmark::State &state)
{
    Frames &f = frames();
    ImageBuffer work;
    work.allocate(kW, kH, 16);
    for (auto _ : state) {
        state.PauseTiming();
        // The frame is restored untimed before each run, since removal rewrites the buffer in
        // place.
        std::memcpy(work.data8, f.fluor.data8, f.fluor.bufferSize);
        state.ResumeTiming();
        WzFluorCircle::removeFluorCircle(work);
        benchmark::DoNotOptimize(work.data16);
        benchmark::ClobberMemory();
    }
    // Pixel (0, 0) lies outside the disc; if it still holds 20000 after the last run, the surround
    // was left as it was.
    if (work.data16[0] == 20000)
        state.SkipWithError("the surround was not rewritten");
}
} // namespace

BENCHMARK(BM_FwriteCapture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCaptureWithThumbnail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoPassesOverFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveFluorCircle)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Each pair names a benchmark, its baseline and a factor: 2.5 for saving, 10.0 for removal.
    return runWithRatios(argc, argv,
                         {{"BM_SaveCaptureWithThumbnail", "BM_FwriteCapture", 2.5},
                          {"BM_RemoveFluorCircle", "BM_TwoPassesOverFrame", 10.0}});
}
