/*
 * Turns a captureMulti parameter map into a Plan of per-frame exposures and accumulation flags. It
 * also gives the exposure to record for each frame of that plan.
 */
#include "WzCaptureSeries.h"

#include <algorithm>

namespace WzCaptureSeries {

namespace {
// Values below 2 become 1, then the result is clamped to 1..maxMs, with a maxMs below 1 treated as
// 1. For example, 0 gives 1, and 5000 with a maxMs of 3000 gives 3000.
int clampExposure(qint64 ms, int maxMs) { return int(std::clamp<qint64>(ms < 2 ? 1 : ms, 1, std::max(1, maxMs))); }

QList<qint64> listOf(const QVariant &v)
{
    QList<qint64> out;
    for (const QVariant &e : v.toList())
        out.append(e.toLongLong());
    return out;
}
} // namespace

Plan plan(const QVariantMap &params, int maxExposureMs)
{
    Plan p;
    p.type = params.value("multiType").toString();
    if (p.type == "gray") {
        const int n = params.value("grayAccumulate_frameCount").toInt();
        const int e = clampExposure(params.value("exposureMs").toLongLong(), maxExposureMs);
        for (int i = 0; i < n; ++i)
            p.exposures.append(e);
        p.grayAccumulate = true;
        p.setAddExposure = true;
        p.addExposure = params.value("grayAccumulateAddExposure").toBool();
    } else if (p.type == "time") {
        const int n = params.value("timeAccumulate_frameCount").toInt();
        const qint64 e = clampExposure(params.value("exposureMs").toLongLong(), maxExposureMs);
        const qint64 step = params.value("timeAccumulate_exposureMs").toLongLong();
        // A frame count of n yields n + 1 exposures. For example, n = 2 with base 10 and step 5
        // gives 10, 15 and 20.
        if (n >= 0)
            for (int i = 0; i <= n; ++i)
                p.exposures.append(clampExposure(e + i * step, maxExposureMs));
    } else if (p.type == "time_list") {
        for (qint64 t : listOf(params.value("timeSequenceExposureMsList")))
            p.exposures.append(clampExposure(t, maxExposureMs));
    } else if (p.type == "graytime_list") {
        const QList<qint64> totals = listOf(params.value("timeCumulativeSequenceMsList"));
        qint64 previous = 0;
        for (int i = 0; i < totals.size(); ++i) {
            // The list holds running totals, so each frame exposes the difference from the
            // previous total. For example, totals of 100, 250 and 450 give 100, 150 and 200.
            p.exposures.append(clampExposure(i == 0 ? totals[i] : totals[i] - previous, maxExposureMs));
            previous = totals[i];
        }
        p.grayAccumulate = true;
        p.grayAccumulateList = true;
        p.setAddExposure = true;
        p.addExposure = params.value("grayAccumulateAddExposure").toBool();
    } else {
        // An unknown type returns with valid false and no exposures.
        return p;
    }
    p.captureCount = p.exposures.size();
    p.valid = p.captureCount > 0;
    return p;
}

qint64 recordedExposure(const Plan &plan, int index)
{
    if (index < 0 || index >= plan.exposures.size())
        return 0;
    if (plan.type == "gray")
        return plan.addExposure ? qint64(index + 1) * plan.exposures[index] : plan.exposures[index];
    if (plan.type == "graytime_list") {
        // The summed image holds every frame so far: its exposure is their total.
        qint64 total = 0;
        for (int i = 0; i <= index; ++i)
            total += plan.exposures[i];
        return total;
    }
    return plan.exposures[index];
}

} // namespace WzCaptureSeries
