#include "SimOptics.h"

#include <algorithm>
#include <cmath>

namespace {
SimLightInfo makeLight(bool epi, bool transmitted, double broadband, double narrowband, double nm)
{
    SimLightInfo info;
    info.epi = epi;
    info.transmitted = transmitted;
    info.broadband = broadband;
    info.narrowband = narrowband;
    info.narrowbandNm = nm;
    return info;
}
} // namespace

const SimLightInfo &SimOptics::lightInfo(SimLight light)
{
    // UV lamps leak a little visible light; the coloured sources are seen through matching filters.
    // The white plate below the sample shines straight into the lens, thousands of times brighter
    // than the white light scattered back from above: through a stained gel it fills about half the
    // well in a millisecond with the aperture closed (the protein plan's own settings).
    static const SimLightInfo table[kSimLightCount] = {
        makeLight(false, false, 0, 0, 0),            // Off
        makeLight(false, false, 100000, 0, 0),       // WhiteUp
        makeLight(false, true, 4.8e8, 0, 0),         // WhiteDown
        makeLight(true, false, 300, 0, 254),         // UvReflex1
        makeLight(true, false, 800, 0, 365),         // UvReflex2
        makeLight(false, true, 1500, 0, 302),        // UvPenetrate
        makeLight(false, true, 3750, 0, 302),        // UvPenetrateForce
        makeLight(false, true, 0, 40000, 470),       // BluePenetrate
        makeLight(false, true, 0, 80000, 470),       // BluePenetrateForce
        makeLight(true, false, 0, 30000, 630),       // Red
        makeLight(true, false, 0, 30000, 530),       // Green
        makeLight(true, false, 0, 30000, 470),       // Blue
    };
    const int i = static_cast<int>(light);
    return table[(i >= 0 && i < kSimLightCount) ? i : 0];
}

double SimOptics::apertureFactor(int index)
{
    index = std::clamp(index, 0, SimGeometry::kApertureCount - 1);
    return std::pow(2.0, (index - 6) * 2.0 / 3.0);
}

int SimOptics::defaultFilterNm(int position)
{
    static const int table[SimGeometry::kFilterCount] = {0, 690, 530, 590, 470, 0, 0, 0};
    return (position >= 0 && position < SimGeometry::kFilterCount) ? table[position] : 0;
}

double SimOptics::filterPass(int filterNm, double nm)
{
    if (nm > 0 && nm < 400)
        return 0.0;
    if (filterNm <= 0)
        return 1.0;
    return std::abs(filterNm - nm) <= 25.0 ? 0.9 : 0.005;
}

double SimOptics::filterPassBroadband(int filterNm)
{
    return filterNm <= 0 ? 1.0 : 0.2;
}

double SimOptics::bestFocusForFloor(double floorSteps)
{
    // The four floor positions line up with the lens's four focus layers; between them the
    // lens position changes linearly, and beyond the top floor it keeps the last slope.
    const int *floors = SimGeometry::kFloorSteps;
    auto lens = [](int layer) { return double(SimGeometry::kFocusPresets[2 * layer]); };
    double f = std::max(0.0, floorSteps);
    int seg = 0;
    while (seg < 2 && f > floors[seg + 1])
        ++seg;
    const double t = (f - floors[seg]) / double(floors[seg + 1] - floors[seg]);
    return lens(seg) + t * (lens(seg + 1) - lens(seg));
}

double SimOptics::blurSigmaPixels(double stepsFromBest)
{
    return std::abs(stepsFromBest) / kStepsPerBlurPixel;
}

double SimOptics::epiProfile(double x, double y)
{
    const double cx = SimGeometry::kSensorWidth / 2.0;
    const double cy = SimGeometry::kSensorHeight / 2.0;
    const double r = std::hypot(x - cx, y - cy);
    const double edge = 60.0;
    double inside;
    if (r <= kEpiDiscRadius - edge)
        inside = 1.0;
    else if (r >= kEpiDiscRadius + edge)
        inside = 0.0;
    else {
        const double t = (kEpiDiscRadius + edge - r) / (2 * edge);
        inside = t * t * (3 - 2 * t);
    }
    // A slightly brighter centre, as a lamp's spot has.
    const double hot = 1.0 + 0.15 * std::max(0.0, 1.0 - (r * r) / (kEpiDiscRadius * kEpiDiscRadius));
    return kEpiOutside + (1.0 - kEpiOutside) * inside * hot;
}

double SimOptics::darkCurrent(double celsius)
{
    return 20.0 * std::pow(2.0, (celsius - 20.0) / 6.5);
}
