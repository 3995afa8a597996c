/*
 * Runs the headless analysis. run() loops over the images: it reads each one, passes it to
 * analyse() and writes the CSV that comes back, then writes one JSON report that gathers every
 * image's entry. analyse() clips the area to the image and sets up an area list with polarity,
 * method and background. It then detects lanes, quantifies them with an optional ladder and
 * records every lane and band. Failures travel as Outcome values built by failure(), which also
 * logs them; run() keeps the first failing exit code and goes on with the next image.
 */
#include "WzBatchAnalysis.h"

#include "ImageBuffer.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisCsv.h"
#include "WzAnalysisImageFile.h"
#include "WzAnalysisQuantifier.h"
#include "WzBand.h"
#include "WzIdentity.h"
#include "WzLane.h"
#include "WzLogAnalysisShell.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QSaveFile>

namespace WzBatchAnalysis {

namespace {

// Every rectangle in the report takes this form: [x, y, width, height].
QJsonArray rectJson(const QRect &r) { return QJsonArray{r.x(), r.y(), r.width(), r.height()}; }

// Hex SHA-256 of the file's bytes, streamed from the open file. It returns empty text when the
// file cannot be opened or read, so the entry then holds an empty hash and the image is not failed
// for it.
QString sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// Builds a failed Outcome with empty csv and logs it. `report` is taken by value and gets the code
// and message added, so the caller's partial report (size, area, file) keeps what was already
// recorded.
Outcome failure(int code, const QString &error, QJsonObject report = QJsonObject())
{
    qCWarning(wzLogAnalysisShell).noquote() << "batch:" << error;
    Outcome o;
    o.exitCode = code;
    o.error = error;
    report.insert(QStringLiteral("exitCode"), code);
    report.insert(QStringLiteral("error"), error);
    o.report = report;
    return o;
}

bool writeAll(QIODevice *device, const QByteArray &bytes)
{
    // Gives false for a null device or a short write; a write error returns -1, which never equals
    // the size.
    return device && device->write(bytes) == bytes.size();
}

bool writeReport(const QString &path, const QJsonObject &report)
{
    // QSaveFile writes to a temporary file and replaces `path` only on commit(), so a failed write
    // leaves any earlier report in place.
    QSaveFile file(path);
    const QByteArray bytes = QJsonDocument(report).toJson(QJsonDocument::Indented);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(wzLogAnalysisShell).noquote() << "batch: report not written:" << path << file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

// Only settings that were given are recorded, except bands, imageInvert and method, which always
// have a value. Bands is written as resolved by blackBand(), so FollowInvert appears as dark or
// bright.
QJsonObject parametersOf(const WzBatchSettings &s)
{
    QJsonObject p;
    if (s.area)
        p.insert(QStringLiteral("area"), rectJson(*s.area));
    p.insert(QStringLiteral("bands"), s.blackBand() ? QStringLiteral("dark") : QStringLiteral("bright"));
    p.insert(QStringLiteral("imageInvert"), s.imageInvert);
    if (s.grayLow)
        p.insert(QStringLiteral("grayLow"), *s.grayLow);
    if (s.grayHigh)
        p.insert(QStringLiteral("grayHigh"), *s.grayHigh);
    if (s.background)
        p.insert(QStringLiteral("background"), *s.background);
    if (s.backgroundRect)
        p.insert(QStringLiteral("backgroundRect"), rectJson(*s.backgroundRect));
    // Recorded under the same condition that makes analyse() enable molecular weights.
    if (s.markerLane > 0) {
        QJsonArray weights;
        for (double w : s.markerWeights)
            weights.append(w);
        p.insert(QStringLiteral("marker"), QJsonObject{{QStringLiteral("lane"), s.markerLane}, {QStringLiteral("weights"), weights}});
    }
    p.insert(QStringLiteral("method"), WzDetectionMethod::name(s.method));
    if (!s.csvFile.isEmpty())
        p.insert(QStringLiteral("csv"), s.csvFile);
    if (!s.outDir.isEmpty())
        p.insert(QStringLiteral("outDir"), s.outDir);
    return p;
}

Outcome analyse(const WzBatchSettings &settings, ImageBuffer &image)
{
    QJsonObject report;
    report.insert(QStringLiteral("width"), int(image.width));
    report.insert(QStringLiteral("height"), int(image.height));
    report.insert(QStringLiteral("bitDepth"), int(image.bitDepth));
    const QRect bounds(0, 0, int(image.width), int(image.height));
    // Intersects the requested area with the image. For example, area 90,0,50,20 on a 100×100
    // image becomes 90,0,10,20; an area wholly outside gives an empty rectangle and a usage error.
    const QRect area = settings.area ? (*settings.area & bounds) : bounds;
    if (area.isEmpty())
        return failure(UsageError, QStringLiteral("the area lies outside the image"), report);
    report.insert(QStringLiteral("area"), rectJson(area));

    // Polarity and method are set before detectionRecord() and addArea(), so both the record and
    // the detection use them.
    WzAnalysisAreaList list;
    list.setImageBuffer(&image);
    list.setBlackBand(settings.blackBand());
    list.setDetectionMethod(settings.method);
    // The method and every parameter it ran with, so a result can be traced to them.
    report.insert(QStringLiteral("detection"), QJsonObject::fromVariantMap(list.detectionRecord()));
    if (settings.subtractBackground()) {
        // A fixed value is used as given. With a rectangle the value is measured instead; the
        // command line never allows both.
        int value = settings.background.value_or(0);
        if (settings.backgroundRect) {
            // The measurement leaves out the rectangle's last row and column: one more of each
            // gives the mean of exactly the W × H pixels asked for.
            value = WzAnalysisQuantifier::calcBackgroundValue(&image, settings.backgroundRect->adjusted(0, 0, 1, 1), 100);
            // A negative measurement counts as the rectangle lying outside the image and ends this
            // image with a usage error.
            if (value < 0)
                return failure(UsageError, QStringLiteral("the background rectangle lies outside the image"), report);
        }
        report.insert(QStringLiteral("backgroundValue"), value);
        list.setBackgroundValue(value);
        list.setSubtractBackground(true);
    }
    WzAnalysisArea *analysisArea = list.addArea(area);
    list.detectLanesInArea(analysisArea);
    // No area, or an area where detection found no lane, ends the image with NoLaneFound; the
    // report still holds the size, area, detection and any background value.
    if (!analysisArea || analysisArea->lanes().isEmpty())
        return failure(NoLaneFound, QStringLiteral("no lane found"), report);

    WzAnalysisQuantifier quantifier;
    if (settings.markerLane > 0) {
        // A marker lane beyond the lanes found is only logged. The quantifier still gets the
        // option and the image can still succeed.
        if (settings.markerLane > analysisArea->lanes().size())
            qCWarning(wzLogAnalysisShell, "batch: the marker lane %d was not found; no molecular weights", settings.markerLane);
        QVariantList weights;
        for (double w : settings.markerWeights)
            weights << w;
        quantifier.molecularQuantityEnabled = true;
        quantifier.setMolecularOption(settings.markerLane, weights);
    }
    // Quantification runs once, after all options are set and before the bands' values are read
    // below and the CSV text is made.
    quantifier.refresh(&list);

    QJsonArray lanes;
    for (const WzLane *lane : analysisArea->lanes()) {
        QJsonArray bands;
        for (const WzBand *band : lane->bands()) {
            QJsonObject b{{QStringLiteral("rect"), rectJson(band->imageRect())},
                          {QStringLiteral("grayAmount"), double(band->grayAmount())},
                          {QStringLiteral("peakRow"), band->peakRow()},
                          {QStringLiteral("grayPercent"), band->grayPercentStr()}};
            // Added only when a marker was asked for, whether or not the ladder lane exists.
            if (quantifier.molecularQuantityEnabled)
                b.insert(QStringLiteral("molecularQuantity"), band->molecularQuantity());
            // The enhanced method's own measurement: sub-pixel centre and baseline-subtracted integral.
            for (const char *name : {"enhancedCentre", "enhancedIntegral"}) {
                // These dynamic properties exist only when the detection method set them. An
                // invalid QVariant means absent, so the key is left out rather than written as 0.
                const QVariant value = band->property(name);
                if (value.isValid())
                    b.insert(QLatin1String(name), value.toDouble());
            }
            bands.append(b);
        }
        lanes.append(QJsonObject{{QStringLiteral("rect"), rectJson(lane->imageRect())}, {QStringLiteral("bands"), bands}});
    }
    report.insert(QStringLiteral("lanes"), lanes);
    // Written on success as well, so every image entry carries an exit code.
    report.insert(QStringLiteral("exitCode"), int(Done));

    Outcome o;
    o.csv = quantifier.csvText(&list);
    o.report = report;
    return o;
}

int run(const WzBatchSettings &settings, QIODevice *standardOutput)
{
    int exitCode = Done;
    // Keeps only the first code other than Done. For example, images failing with 2 and then 4
    // give 2, and a later report write failure changes neither.
    const auto note = [&exitCode](int code) {
        if (exitCode == Done)
            exitCode = code;
    };
    // A batch run never contacts the capture program; the name is only noted in the log.
    if (!settings.serverName.isEmpty())
        qCInfo(wzLogAnalysisShell, "batch: --serverPort is ignored, no message is sent");
    // The output folder and its parents are created before any image is read. If that fails, the
    // run ends at once and no report is written.
    if (!settings.outDir.isEmpty() && !QDir().mkpath(settings.outDir)) {
        qCWarning(wzLogAnalysisShell).noquote() << "batch: cannot create the folder" << settings.outDir;
        return OutputNotWritten;
    }
    QJsonArray images;
    for (const QString &file : settings.images) {
        QJsonObject entry{{QStringLiteral("file"), file}};
        ImageBuffer image;
        const WzEnum::ErrorCode read = WzAnalysisImageFile::readImage(file, image, false);
        if (read != WzEnum::Success) {
            // An unreadable image gets an entry with its file, code and error. The loop moves on,
            // and the code still counts toward the exit code.
            const Outcome o = failure(ImageNotOpened, QStringLiteral("image not opened (code %1): %2").arg(int(read)).arg(file), entry);
            images.append(o.report);
            note(o.exitCode);
            continue;
        }
        // The hash is computed only when a report will be written, from image.imageFile as the
        // reader set it rather than from the argument.
        if (!settings.reportFile.isEmpty())
            entry.insert(QStringLiteral("sha256"), sha256Of(image.imageFile));
        Outcome o = analyse(settings, image);
        // The file name and hash are merged in after analysis, so each entry names its file
        // whatever the outcome.
        for (auto it = entry.constBegin(); it != entry.constEnd(); ++it)
            o.report.insert(it.key(), it.value());
        if (o.exitCode == Done) {
            // A single image writes to --csv, whose default is "-". With --outDir each image goes
            // to <folder>/<base>.csv; for example, scans/gel.a.tif gives gel.a.csv, because
            // completeBaseName drops only the last suffix.
            const QString target = settings.outDir.isEmpty()
                                       ? settings.csvFile
                                       : QDir(settings.outDir).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".csv"));
            // "-" sends the CSV as UTF-8 to standard output; any other target goes through
            // WzAnalysisCsv::writeFile.
            const bool written = target == QLatin1String("-") ? writeAll(standardOutput, o.csv.toUtf8())
                                                               : WzAnalysisCsv::writeFile(target, o.csv);
            if (written) {
                o.report.insert(QStringLiteral("csv"), target);
            } else {
                // A write failure replaces the outcome but keeps the report built so far, lanes
                // included.
                o = failure(OutputNotWritten, QStringLiteral("results not written: %1").arg(target), o.report);
            }
        }
        images.append(o.report);
        note(o.exitCode);
    }
    // The report is written once, after all images. It carries the exit code as it stood before
    // its own write; a failed write changes only the code returned.
    if (!settings.reportFile.isEmpty()) {
        const QJsonObject report{{QStringLiteral("program"), QLatin1String(WzIdentity::kAnalysisAppName)},
                                 {QStringLiteral("version"), QLatin1String(WzIdentity::kAnalysisVersion)},
                                 {QStringLiteral("parameters"), parametersOf(settings)},
                                 {QStringLiteral("images"), images},
                                 {QStringLiteral("exitCode"), exitCode}};
        if (!writeReport(settings.reportFile, report))
            note(OutputNotWritten);
    }
    return exitCode;
}

} // namespace WzBatchAnalysis
