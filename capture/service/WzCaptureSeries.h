#pragma once
// Multi-frame capture requests turned into what the camera exposes: the exposure list, the
// frame count, the accumulation switches, and the exposure recorded for each frame.
#include <QList>
#include <QString>
#include <QVariantMap>

namespace WzCaptureSeries {

struct Plan {
    bool valid = false;
    QString type;             // "gray", "time", "time_list", "graytime_list"
    QList<int> exposures;     // ms per frame, each in [1, maxExposureMs]
    int captureCount = 0;
    bool grayAccumulate = false;
    bool grayAccumulateList = false;
    bool setAddExposure = false; // "grayAccumulateAddExposure" is copied from the request
    bool addExposure = false;
};

// Builds the plan of a "captureMulti" request. Exposures below 2 ms become 1 ms and none
// exceeds maxExposureMs. An unknown type, an empty list or a negative frame count is invalid.
Plan plan(const QVariantMap &params, int maxExposureMs);

// Exposure recorded (EXIF and catalogue) for frame index (0-based) of a plan: the exposure the
// saved image holds. Summed series record the total of the frames summed so far.
qint64 recordedExposure(const Plan &plan, int index);

} // namespace WzCaptureSeries
