#pragma once
// Processing and saving of one captured frame: the gray accumulation of a series, the hot-pixel
// filter, the fluorescence circle, the TIFF file under a name no earlier capture has, its white
// copy and thumbnail, and the record of the frame's facts. The camera worker hands it a finished
// frame (its own copy) with the request's facts; tests call it without a thread.
//
// One saver serves one camera's series at a time and is used by one thread at a time: it keeps the
// accumulation of the series (reset() at a series' start). It owns nothing else.
#include "ImageBuffer.h"
#include "WzCapturedFrame.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

class WzFrameSaver {
public:
    // What the camera's parameters say about the frame (read once per frame by the caller).
    struct Settings {
        bool accumulate = false;            // sum the series' frames (saturating)
        bool accumulateAddExposure = false; // the recorded exposure grows with the frame number
        bool accumulateList = false;        // the recorded exposure is the running sum
        int accumulateCount = 0;            // the running sum starts afresh after this frame number
        bool removeFluorCircle = false;
        bool storageWhite = false;          // also write the white copy
        bool thumbNegative = true;          // the thumbnail is inverted
        QString sampleName;
    };
    // The frame's place in its request and its time stamp.
    struct Request {
        int index = 0; // zero-based frame number
        int count = 1; // frames of the request
        QDateTime time;
        bool hasMarker = false; // a preview frame's gray range for the marker
        quint16 markerLow = 0;
        quint16 markerHigh = 0;
    };
    // The wanted path of a frame with the given (recorded) exposure.
    using NameFor = std::function<QString(int exposureMs)>;
    // Writes a 16-bit frame; true when the complete file is on disk under the name.
    using Writer = std::function<bool(const ImageBuffer &frame, const QString &path)>;

    WzFrameSaver();

    // A new series: the accumulation starts from nothing.
    void reset();
    // Replaces the TIFF writer (tests).
    void setWriter(Writer writer);

    // Processes `frame` in place and saves it; fills `facts`. False (logged) when the file could not
    // be written: nothing is then left under its name, and no white copy or thumbnail is made.
    bool save(ImageBuffer &frame, const Settings &settings, const Request &request, const NameFor &nameFor,
              WzCapturedFrame &facts);

private:
    Writer m_writer;
    std::vector<quint16> m_accumulation;
    qint64 m_accumulatedExposureMs = 0;
};
