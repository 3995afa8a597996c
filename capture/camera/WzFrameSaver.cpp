/*
 * Turns one captured frame into saved files and a facts record. save() adds the frame into the
 * series sum and derives the recorded exposure, filters hot pixels, optionally removes the
 * fluorescence circle, picks a name no earlier capture holds and writes through m_writer. Only
 * after a successful write does it make the white copy and thumbnail and fill the facts. The sum
 * and the running exposure persist between save() calls until reset().
 */
#include "WzFrameSaver.h"

#include "WzCaptureFileName.h"
#include "WzFrameProcessing.h"
#include "WzLogCamera.h"

#include "WzFluorCircle.h"
#include "WzThumbnail.h"
#include "WzTiffWriter.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

WzFrameSaver::WzFrameSaver() : m_writer(&WzTiffWriter::writeTiff) {}

void WzFrameSaver::reset()
{
    m_accumulation.clear();
    m_accumulatedExposureMs = 0;
}

// An empty writer brings back the TIFF writer, so save() never calls an empty function.
void WzFrameSaver::setWriter(Writer writer) { m_writer = writer ? std::move(writer) : Writer(&WzTiffWriter::writeTiff); }

bool WzFrameSaver::save(ImageBuffer &frame, const Settings &settings, const Request &request, const NameFor &nameFor,
                        WzCapturedFrame &facts)
{
    const qint64 n = qint64(frame.width) * frame.height;
    frame.captureDate = request.time;

    qint64 exposure = frame.exposureMs;
    if (settings.accumulate) {
        // A frame of another size starts the sum again from zeros.
        if (qint64(m_accumulation.size()) != n)
            m_accumulation.assign(size_t(n), 0);
        WzFrameProcessing::accumulate(frame.data16, m_accumulation.data(), n);
        if (settings.accumulateAddExposure)
            exposure = exposure * (request.index + 1);
        if (settings.accumulateList) {
            m_accumulatedExposureMs += exposure;
            exposure = m_accumulatedExposureMs;
        }
        // With accumulateCount 3 the running sum restarts after index 2; a count of 0 never
        // matches, since index + 1 is at least 1.
        if (settings.accumulateCount == request.index + 1)
            m_accumulatedExposureMs = 0;
    }
    // Kept within 0..INT_MAX so the int and uint32_t conversions below keep the value.
    exposure = std::clamp<qint64>(exposure, 0, std::numeric_limits<int>::max());
    frame.exposureMs = uint32_t(exposure);

    qCInfo(wzLogCamera) << "imageHeight * imageWidth" << frame.height << frame.width;
    if (n > 0) {
        qCInfo(wzLogCamera) << "buffer[0]" << frame.data16[0];
        qCInfo(wzLogCamera) << "buffer[last]" << frame.data16[n - 1];
    }
    // Runs after accumulate, so the accumulation keeps the unfiltered sums; the false result for
    // frames under 9 values needs no handling.
    WzFrameProcessing::hotPixelFilter(frame.data16, n);
    if (settings.removeFluorCircle)
        WzFluorCircle::removeFluorCircle(frame);

    const QString wanted = nameFor(int(exposure));
    // Never overwrite an earlier capture (two captures in one second with the same name).
    const QString path = WzCaptureFileName::uniquePath(wanted, [](const QString &p) {
        // A name counts as taken when the image, its white copy or its thumbnail exists.
        return QFileInfo::exists(p) || QFileInfo::exists(WzTiffWriter::whiteCopyFileName(p))
               || QFileInfo::exists(WzThumbnail::thumbFilePath(p));
    });
    if (path.isEmpty() || !m_writer(frame, path)) {
        // The name was free before the write: whatever a failed write left under it goes.
        if (!path.isEmpty() && QFileInfo::exists(path))
            QFile::remove(path);
        qCWarning(wzLogCamera, "Writing the image file failed: %s", qPrintable(path.isEmpty() ? wanted : path));
        return false;
    }
    facts.imageFile = path;
    // A failed white copy is only logged: save() still succeeds and whiteFile stays as the caller
    // passed it.
    if (settings.storageWhite) {
        if (WzTiffWriter::makeWhiteCopy(path))
            facts.whiteFile = WzTiffWriter::whiteCopyFileName(path);
        else
            qCWarning(wzLogCamera, "Writing the white copy failed: %s", qPrintable(WzTiffWriter::whiteCopyFileName(path)));
    }
    facts.thumbFile = WzThumbnail::getThumbFile(path, frame, settings.thumbNegative);

    if (request.hasMarker) {
        facts.hasMarkerGray = true;
        facts.markerMinGray = request.markerLow;
        // The upper marker gray is at least the preview stretch floor: markerHigh 1200 is recorded
        // as 4000.
        facts.markerMaxGray = std::max<int>(request.markerHigh, WzFrameProcessing::kPreviewMinimumTop);
    }
    facts.sampleName = settings.sampleName;
    facts.captureIndex = request.index;
    facts.captureCount = request.count;
    facts.exposureMs = int(exposure);
    facts.captureDateTime = request.time;
    facts.size = QSize(int(frame.width), int(frame.height));
    return true;
}
