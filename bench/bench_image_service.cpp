// The image page: opening a full-sensor 16-bit capture and drawing it into the view, beside
// reading the same file with libtiff plus one copy of the picture; and the redraw after a gray
// window change (a slider drag), beside one copy of the picture.
#include "BenchRatio.h"
#include "WzImageService.h"
#include "WzImageView.h"
#include "WzTiffWriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <tiffio.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {
constexpr int kW = 2688, kH = 2200;
constexpr size_t kPictureBytes = size_t(kW) * kH * 4;

// Two captures with identical pixels, so the open benchmark can alternate between files.
struct Files {
    QTemporaryDir dir;
    QString capture[2];

    Files()
    {
        ImageBuffer b;
        b.allocate(kW, kH, 16);
        std::mt19937 rng(5);
        // Each row ramps with the column: 800 + 11 per column + noise under 900.
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
            b.data16[i] = uint16_t(800 + (i % kW) * 11 + rng() % 900);
        b.exposureMs = 2000;
        b.captureDate = QDateTime(QDate(2024, 6, 1), QTime(9, 0, 0));
        // Written once here, as gel_0.tif and gel_1.tif; a failed write aborts.
        for (int k = 0; k < 2; ++k) {
            capture[k] = dir.filePath(QStringLiteral("gel_%1.tif").arg(k));
            if (!WzTiffWriter::writeTiff(b, capture[k]))
                std::abort();
        }
    }
};

Files &files()
{
    static Files f;
    return f;
}

void BM_LibtiffReadPlusMemcpy(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(files().capture[0]);
    // Room for the 16-bit samples: 2688 x 2200 x 2 = 11,827,200 bytes.
    std::vector<uint8_t> raster(size_t(kW) * kH * 2);
    // The source picture is filled with ones and copied into shown once per iteration, standing
    // for one picture copy.
    std::vector<uint8_t> picture(kPictureBytes, 1), shown(kPictureBytes);
    for (auto _ : state) {
        TIFF *tif = TIFFOpen(path.constData(), "r");
        if (!tif)
            std::abort();
        uint8_t *at = raster.data();
        for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
            // The size passed is the room left in raster, so no strip is decoded past its end; n
            // is the bytes decoded and is negative on error.
            const tmsize_t n = TIFFReadEncodedStrip(tif, s, at, tmsize_t(raster.data() + raster.size() - at));
            if (n < 0)
                std::abort();
            at += n;
        }
        TIFFClose(tif);
        std::memcpy(shown.data(), picture.data(), kPictureBytes);
        benchmark::DoNotOptimize(raster.data());
        benchmark::DoNotOptimize(shown.data());
        benchmark::ClobberMemory();
    }
}

void BM_OpenAndRedraw(benchmark::State &state)
{
    WzImageView view;
    WzImageService service;
    int k = 0;
    for (auto _ : state) {
        // Two files in turn: opening the open file again does nothing.
        service.openImage(files().capture[k]);
        // k alternates 0, 1, 0, and so on, so every iteration opens the file that is not open.
        k ^= 1;
        service.updateLowHigh(900, 30000);
        service.updateView();
        // The view's source picture must have the full width after each redraw, or the run aborts.
        if (view.sourcePicture().width() != kW)
            std::abort();
    }
}

void BM_MemcpyPicture(benchmark::State &state) { memcpyFloor(state, kPictureBytes); }

void BM_WindowChangeRedraw(benchmark::State &state)
{
    WzImageView view;
    WzImageService service;
    // Opened once outside the loop, so only the redraw is timed.
    service.openImage(files().capture[0]);
    int low = 900;
    for (auto _ : state) {
        // Low flips between 900 and 1200, so every iteration is a real window change.
        low = low == 900 ? 1200 : 900;
        service.updateLowHigh(low, 30000);
        service.updateView();
    }
    if (view.sourcePicture().width() != kW)
        std::abort();
}

} // namespace

BENCHMARK(BM_LibtiffReadPlusMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowChangeRedraw)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created here, before any benchmark builds a view.
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.warning=false"));
    // Writes both files before any benchmark runs, keeping that work out of the timings.
    files();
    return runWithRatios(argc, argv,
                         {{"BM_OpenAndRedraw", "BM_LibtiffReadPlusMemcpy", 2.0},
                          {"BM_WindowChangeRedraw", "BM_MemcpyPicture", 3.0}});
}
