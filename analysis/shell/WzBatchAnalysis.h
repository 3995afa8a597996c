#pragma once
// Headless batch analysis: each image is read, its lanes and bands are found in the area, measured
// with the given background and ladder, and written as the same CSV text that the window's export
// writes, optionally with a JSON report. No window, no database, no message to the capture
// program, nothing written beside the input images. Runs on the calling thread.
#include "WzBatchSettings.h"

#include <QJsonObject>
#include <QString>

class ImageBuffer;
class QIODevice;

namespace WzBatchAnalysis {

enum ExitCode { Done = 0, UsageError = 1, ImageNotOpened = 2, OutputNotWritten = 3, NoLaneFound = 4 };

struct Outcome {
    int exitCode = Done;
    QString error;      // why exitCode is not Done (fixed text)
    QString csv;        // the results; empty unless Done
    QJsonObject report; // lanes, bands and results of this image
};

// Analyses one image already in `image` (8 or 16 bits). Touches no file.
Outcome analyse(const WzBatchSettings &settings, ImageBuffer &image);

// The whole run: reads each image, analyses it, writes its CSV ("-" goes to `standardOutput`)
// and at the end the report. Every image is tried; the result is the first failure's exit code
// in image order, Done when all went well.
int run(const WzBatchSettings &settings, QIODevice *standardOutput);

// The parameters as the report records them.
QJsonObject parametersOf(const WzBatchSettings &settings);

} // namespace WzBatchAnalysis
