/*
 * Computes a full-sensor flux map for one light and filter. build() weighs each channel by the
 * light and filter, then has SimGelLayers draw the emission, using a scratch map that turn()
 * places when the sample is rotated. With surface light it also draws an optical-density layer. A
 * final pass adds surface light from the sample or tray, dims it by the density and scales each
 * pixel by the lamp's profile.
 */
#include "SimFluxMap.h"

#include "SimGelLayers.h"
#include "SimNoiseTile.h"
#include "SimOptics.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds half up: 2.5 gives 3, -2.5 gives -2.
int toPixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

} // namespace

SimBandRaster SimBandRaster::make(const SimRect &rect)
{
    SimBandRaster r;
    r.x0 = std::clamp(toPixel(rect.x), 0, SimGeometry::kSensorWidth - 1);
    r.y0 = std::clamp(toPixel(rect.y), 0, SimGeometry::kSensorHeight - 1);
    // x1 is forced past x0, so every raster is at least one pixel wide and one pixel high.
    const int x1 = std::clamp(std::max(toPixel(rect.right()), r.x0 + 1), 1, SimGeometry::kSensorWidth);
    const int y1 = std::clamp(std::max(toPixel(rect.bottom()), r.y0 + 1), 1, SimGeometry::kSensorHeight);
    const int w = x1 - r.x0, h = y1 - r.y0;
    // Across the lane: flat with soft shoulders. Along the lane: a Gaussian of sigma height / 5.
    r.wx.resize(w);
    r.wy.resize(h);
    // For w = 20, ramp = 2, and columns 0, 1 and 2 weigh 0.25, 0.75 and 1 before normalising.
    const double ramp = std::max(1.0, 0.1 * w);
    double sx = 0, sy = 0;
    for (int i = 0; i < w; ++i) {
        const double fromEdge = std::min(i + 0.5, w - i - 0.5);
        r.wx[i] = std::min(1.0, fromEdge / ramp);
        sx += r.wx[i];
    }
    // For h = 10: sigma = 2 and the centre is 5, so row 0 weighs about 0.08 against about 0.97 for
    // row 4.
    const double sigma = std::max(0.5, h / 5.0);
    const double centre = h / 2.0;
    for (int j = 0; j < h; ++j) {
        const double d = (j + 0.5 - centre) / sigma;
        r.wy[j] = std::exp(-0.5 * d * d);
        sy += r.wy[j];
    }
    for (double &v : r.wx)
        v /= sx;
    for (double &v : r.wy)
        v /= sy;
    return r;
}

std::unique_ptr<SimFluxMap> SimFluxMap::build(const SimScene &scene, SimLight light, int filterNm)
{
    auto map = std::unique_ptr<SimFluxMap>(new SimFluxMap);
    // Zeroed first: emission is added into it, and turn() writes only inside the sample's bounding
    // box.
    map->m_data.assign(static_cast<size_t>(kWidth) * kHeight, 0.0f);
    float *out = map->m_data.data();

    const SimLightInfo &info = SimOptics::lightInfo(light);
    const SimGelLook &look = scene.look;
    const SimNoiseTile tile(scene.seed);
    SimGelLayers layers(scene);

    // Light that reaches the sensor from the surface (reflected) or through the sample (transmitted).
    const double surfaceLight = info.broadband * SimOptics::filterPassBroadband(filterNm)
        + info.narrowband * SimOptics::filterPass(filterNm, info.narrowbandNm);

    // What each channel gives under this light and filter.
    std::vector<double> gain(scene.channels.size(), 0.0);
    // Fluorescent gain needs excitation by this light and a filter that passes the emission;
    // chemiluminescent gain needs only the filter; any other kind stays 0.
    for (size_t i = 0; i < scene.channels.size(); ++i) {
        const SimChannel &ch = scene.channels[i];
        if (ch.kind == SimChannel::Kind::Fluorescent)
            gain[i] = ch.excitation[static_cast<int>(light)] * SimOptics::filterPass(filterNm, ch.emissionNm);
        else if (ch.kind == SimChannel::Kind::Chemiluminescent)
            gain[i] = SimOptics::filterPass(filterNm, ch.emissionNm);
    }

    // Layers drawn on the unturned sample: optical density, and emission (straight into the map
    // unless the sample lies turned).
    std::vector<float> density;
    if (surfaceLight > 0)
        layers.buildDensity(filterNm, &density);
    const bool turned = look.rotationDeg != 0;
    bool glows;
    // A turned sample is drawn unturned and then rotated into place; the density is turned into
    // the cleared scratch map and swapped in, so od below reads sensor coordinates.
    if (turned) {
        std::vector<float> emission(static_cast<size_t>(kWidth) * kHeight, 0.0f);
        glows = layers.buildEmission(gain, tile, emission.data());
        if (glows)
            layers.turn(emission.data(), out);
        if (!density.empty()) {
            std::fill(emission.begin(), emission.end(), 0.0f);
            layers.turn(density.data(), emission.data());
            density.swap(emission);
        }
    } else {
        glows = layers.buildEmission(gain, tile, out);
    }

    // Light on the sample: the transilluminator's plate is brighter in the middle, the epi optics
    // light a disc.
    auto excitation = [&](int x, int y) {
        // The transmitted profile is floored at 0.05; lights that are neither epi nor transmitted
        // are even.
        if (info.epi)
            return SimOptics::epiProfile(x, y);
        if (info.transmitted)
            return std::max(0.05, scene.illumination(x + 0.5, y + 0.5));
        return 1.0;
    };

    // Clamped to 1 so the checker never divides by zero.
    const int c = std::max(1, scene.trayChecker);
    const double base = info.transmitted ? scene.sampleTransmittance : scene.sampleReflectance;
    for (int y = 0; y < kHeight; ++y) {
        float *row = out + static_cast<size_t>(y) * kWidth;
        const float *od = density.empty() ? nullptr : density.data() + static_cast<size_t>(y) * kWidth;
        // Without surface light, a row changes only if it glows under an epi or transmitted lamp;
        // otherwise it is all zero or its factor is 1.
        if (surfaceLight <= 0 && !(glows && (info.epi || info.transmitted)))
            continue; // the emission as drawn
        for (int x = 0; x < kWidth; ++x) {
            double v = row[x];
            if (surfaceLight > 0) {
                double surface;
                const double grain = tile.at(x, y);
                if (layers.inSample(x, y)) {
                    surface = base * (1.0 + scene.sampleTexture * grain);
                    if (look.membraneTexture > 0)
                        surface *= 1.0 + look.membraneTexture * layers.fibre(tile, x, y);
                } else if (info.transmitted) {
                    surface = scene.trayTransmittance * (1.0 + 0.02 * grain);
                } else {
                    // The tray is a checker of c-pixel squares: with c = 8, pixel (10, 3) takes
                    // reflectance 1.
                    surface = scene.trayReflectance[((x / c) + (y / c)) & 1] * (1.0 + 0.05 * grain);
                }
                double lit = surfaceLight * surface;
                // Density is base 10: od = 0.3 passes about half the light.
                if (od && od[x] != 0.0f)
                    lit *= std::pow(10.0, -static_cast<double>(od[x]));
                v += lit;
            }
            row[x] = static_cast<float>(v * excitation(x, y));
        }
    }

    map->m_dark = std::all_of(map->m_data.begin(), map->m_data.end(), [](float v) { return v == 0.0f; });
    return map;
}
