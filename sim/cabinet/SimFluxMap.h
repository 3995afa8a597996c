#pragma once
// What the sensor would collect from a scene under one light through one filter: a full-sensor
// map of electrons per second per pixel (aperture factor 1, lens in focus, no noise).
//
// Built once per scene, light and filter (a few hundred milliseconds at full size) and kept
// by SimRenderer, so a frame only bins, blurs and adds noise.
#include "SimScene.h"
#include "SimTypes.h"

#include <memory>
#include <vector>

class SimFluxMap {
public:
    static constexpr int kWidth = SimGeometry::kSensorWidth;
    static constexpr int kHeight = SimGeometry::kSensorHeight;

    // `filterNm` is the centre wavelength of the filter in the light path, 0 for an empty slot.
    static std::unique_ptr<SimFluxMap> build(const SimScene &scene, SimLight light, int filterNm);

    const float *row(int y) const { return m_data.data() + static_cast<size_t>(y) * kWidth; }
    // Whether every value is 0 (nothing to see: skip it when rendering).
    bool isDark() const { return m_dark; }

private:
    std::vector<float> m_data;
    bool m_dark = true;
};

// Profiles of one band over whole pixels, normalised so that the band's values sum to its integral.
struct SimBandRaster {
    int x0 = 0, y0 = 0;            // first pixel column and row
    std::vector<double> wx, wy;    // weights per column and row, each summing to 1
    static SimBandRaster make(const SimRect &rect);
};
