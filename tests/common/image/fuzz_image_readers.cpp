// libFuzzer target over both programs' image readers (the analysis program opens whatever a user
// drops on it). Built only with -DNIVO_FUZZ=ON and clang, e.g.
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DNIVO_FUZZ=ON -DNIVO_BUILD_BENCH=OFF \
//       -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined
//   build-fuzz/tests/fuzz_image_readers -max_total_time=600 -rss_limit_mb=8000 -malloc_limit_mb=2200 corpus/
// Each input is written to a ".tif" file, read by both readers, and to a ".png" file, read by the
// analysis program's picture reader (which tells PNG, JPEG and other pictures by their first
// bytes); a thumbnail is made for every accepted input, as the analysis program does.
#include "WzAnalysisImageFile.h"
#include "WzImageReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir *workDir = nullptr;
QString inputPath;
QString picturePath;
QString thumbPath;
QString pictureThumbPath;

void writeInput(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    workDir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/nivo-fuzz-XXXXXX"));
    inputPath = workDir->filePath(QStringLiteral("input.tif"));
    picturePath = workDir->filePath(QStringLiteral("picture.png"));
    thumbPath = workDir->filePath(QStringLiteral(".nivo_thumb/input.jpg"));
    pictureThumbPath = workDir->filePath(QStringLiteral(".nivo_thumb/picture.jpg"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    writeInput(inputPath, data, size);
    ImageBuffer capture;
    if (WzImageReader().read(inputPath, capture) == WzEnum::Success &&
        (capture.bitDepth != 16 || capture.bufferSize != capture.expectedBytes()))
        std::abort();
    ImageBuffer analysis;
    if (WzAnalysisImageFile::readImage(inputPath, analysis) == WzEnum::Success &&
        (analysis.samplesPerPixel != 1 || analysis.bufferSize != analysis.expectedBytes()))
        std::abort();
    QFile::remove(thumbPath);

    writeInput(picturePath, data, size);
    ImageBuffer picture;
    if (WzAnalysisImageFile::readImage(picturePath, picture) == WzEnum::Success &&
        (picture.samplesPerPixel != 1 || picture.bufferSize != picture.expectedBytes() ||
         (picture.bitDepth != 8 && picture.bitDepth != 16)))
        std::abort();
    QFile::remove(pictureThumbPath);
    return 0;
}
