#include "SimFluxMap.h"

#include "SimOptics.h"

#include <algorithm>
#include <cmath>

namespace {

// A repeating tile of smooth value noise in [-1, 1] for the grain of gels and membranes.
class NoiseTile {
public:
    static constexpr int kSize = 512;
    explicit NoiseTile(uint32_t seed) : m_values(kSize * kSize)
    {
        auto lattice = [seed](int cell, int x, int y) {
            uint64_t h = (static_cast<uint64_t>(seed) << 32) ^ (static_cast<uint64_t>(x & 0xffff) << 16)
                ^ static_cast<uint64_t>(y & 0xffff) ^ (static_cast<uint64_t>(cell) << 48);
            h ^= h >> 33;
            h *= 0xff51afd7ed558ccdULL;
            h ^= h >> 33;
            h *= 0xc4ceb9fe1a85ec53ULL;
            h ^= h >> 33;
            return static_cast<double>(h & 0xffff) / 32767.5 - 1.0;
        };
        // Two octaves: fine grain (3 px) and a broader mottle (24 px), both wrapping on the tile.
        const int cells[2] = {3, 24};
        const double amp[2] = {0.7, 0.3};
        for (int o = 0; o < 2; ++o) {
            const int c = cells[o];
            const int n = (kSize + c - 1) / c;
            for (int y = 0; y < kSize; ++y) {
                const double fy = static_cast<double>(y) / c;
                const int iy = static_cast<int>(fy);
                const double ty = fy - iy;
                for (int x = 0; x < kSize; ++x) {
                    const double fx = static_cast<double>(x) / c;
                    const int ix = static_cast<int>(fx);
                    const double tx = fx - ix;
                    const double a = lattice(c, ix % n, iy % n), b = lattice(c, (ix + 1) % n, iy % n);
                    const double d = lattice(c, ix % n, (iy + 1) % n), e = lattice(c, (ix + 1) % n, (iy + 1) % n);
                    const double top = a + (b - a) * tx, bottom = d + (e - d) * tx;
                    m_values[y * kSize + x] += static_cast<float>(amp[o] * (top + (bottom - top) * ty));
                }
            }
        }
    }
    float at(int x, int y) const { return m_values[(y & (kSize - 1)) * kSize + (x & (kSize - 1))]; }

private:
    std::vector<float> m_values;
};

int toPixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

} // namespace

SimBandRaster SimBandRaster::make(const SimRect &rect)
{
    SimBandRaster r;
    r.x0 = std::clamp(toPixel(rect.x), 0, SimGeometry::kSensorWidth - 1);
    r.y0 = std::clamp(toPixel(rect.y), 0, SimGeometry::kSensorHeight - 1);
    const int x1 = std::clamp(std::max(toPixel(rect.right()), r.x0 + 1), 1, SimGeometry::kSensorWidth);
    const int y1 = std::clamp(std::max(toPixel(rect.bottom()), r.y0 + 1), 1, SimGeometry::kSensorHeight);
    const int w = x1 - r.x0, h = y1 - r.y0;
    // Across the lane: flat with soft shoulders. Along the lane: a Gaussian of sigma height / 5.
    r.wx.resize(w);
    r.wy.resize(h);
    const double ramp = std::max(1.0, 0.1 * w);
    double sx = 0, sy = 0;
    for (int i = 0; i < w; ++i) {
        const double fromEdge = std::min(i + 0.5, w - i - 0.5);
        r.wx[i] = std::min(1.0, fromEdge / ramp);
        sx += r.wx[i];
    }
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
    map->m_data.assign(static_cast<size_t>(kWidth) * kHeight, 0.0f);
    float *out = map->m_data.data();

    const SimLightInfo &info = SimOptics::lightInfo(light);
    const NoiseTile tile(scene.seed);
    const int sx0 = std::max(0, toPixel(scene.sample.x)), sx1 = std::min(kWidth, toPixel(scene.sample.right()));
    const int sy0 = std::max(0, toPixel(scene.sample.y)), sy1 = std::min(kHeight, toPixel(scene.sample.bottom()));
    auto inSample = [&](int x, int y) { return x >= sx0 && x < sx1 && y >= sy0 && y < sy1; };

    // Light that reaches the sensor from the surface (reflected) or through the sample (transmitted).
    const double surfaceLight = info.broadband * SimOptics::filterPassBroadband(filterNm)
        + info.narrowband * SimOptics::filterPass(filterNm, info.narrowbandNm);

    // Optical density of the absorbing stains, where there are any.
    std::vector<float> density;
    bool anyAbsorbing = false;
    for (const SimChannel &ch : scene.channels)
        anyAbsorbing = anyAbsorbing || ch.kind == SimChannel::Kind::Absorbing;
    if (surfaceLight > 0 && anyAbsorbing) {
        density.assign(static_cast<size_t>(kWidth) * kHeight, 0.0f);
        double background = 0;
        for (const SimChannel &ch : scene.channels)
            if (ch.kind == SimChannel::Kind::Absorbing)
                background += ch.background;
        if (background > 0)
            for (int y = sy0; y < sy1; ++y)
                std::fill(density.begin() + static_cast<size_t>(y) * kWidth + sx0,
                          density.begin() + static_cast<size_t>(y) * kWidth + sx1, static_cast<float>(background));
        for (const SimLane &lane : scene.lanes)
            for (const SimBand &band : lane.bands) {
                if (scene.channels[band.channel].kind != SimChannel::Kind::Absorbing)
                    continue;
                const SimBandRaster r = SimBandRaster::make(band.rect);
                for (size_t j = 0; j < r.wy.size(); ++j) {
                    float *row = density.data() + static_cast<size_t>(r.y0 + j) * kWidth + r.x0;
                    const double k = band.integral * r.wy[j];
                    for (size_t i = 0; i < r.wx.size(); ++i)
                        row[i] += static_cast<float>(k * r.wx[i]);
                }
            }
    }

    // Surface light: the sample with its grain, the tray around it with its printed checker.
    if (surfaceLight > 0) {
        const int c = std::max(1, scene.trayChecker);
        for (int y = 0; y < kHeight; ++y) {
            float *row = out + static_cast<size_t>(y) * kWidth;
            const float *od = density.empty() ? nullptr : density.data() + static_cast<size_t>(y) * kWidth;
            for (int x = 0; x < kWidth; ++x) {
                double surface;
                const double grain = tile.at(x, y);
                if (inSample(x, y)) {
                    const double base = info.transmitted ? scene.sampleTransmittance : scene.sampleReflectance;
                    surface = base * (1.0 + scene.sampleTexture * grain);
                } else if (info.transmitted) {
                    surface = scene.trayTransmittance * (1.0 + 0.02 * grain);
                } else {
                    surface = scene.trayReflectance[((x / c) + (y / c)) & 1] * (1.0 + 0.05 * grain);
                }
                double v = surfaceLight * surface;
                if (od && od[x] != 0.0f)
                    v *= std::pow(10.0, -static_cast<double>(od[x]));
                if (info.epi)
                    v *= SimOptics::epiProfile(x, y);
                row[x] = static_cast<float>(v);
            }
        }
    }
    density.clear();
    density.shrink_to_fit();

    // Emission: fluorescent stains under their excitation, chemiluminescence always.
    std::vector<double> gain(scene.channels.size(), 0.0);
    for (size_t i = 0; i < scene.channels.size(); ++i) {
        const SimChannel &ch = scene.channels[i];
        if (ch.kind == SimChannel::Kind::Fluorescent)
            gain[i] = ch.excitation[static_cast<int>(light)] * SimOptics::filterPass(filterNm, ch.emissionNm);
        else if (ch.kind == SimChannel::Kind::Chemiluminescent)
            gain[i] = SimOptics::filterPass(filterNm, ch.emissionNm);
    }
    const bool epiExcited = info.epi;
    auto excitationProfile = [&](size_t channel, int x, int y) {
        return (epiExcited && scene.channels[channel].kind == SimChannel::Kind::Fluorescent) ? SimOptics::epiProfile(x, y) : 1.0;
    };
    for (size_t i = 0; i < scene.channels.size(); ++i) {
        const double bg = gain[i] * scene.channels[i].background;
        if (bg <= 0)
            continue;
        for (int y = sy0; y < sy1; ++y) {
            float *row = out + static_cast<size_t>(y) * kWidth;
            for (int x = sx0; x < sx1; ++x)
                row[x] += static_cast<float>(bg * (1.0 + 0.5 * scene.sampleTexture * tile.at(x + 97, y + 31))
                                             * excitationProfile(i, x, y));
        }
    }
    for (const SimLane &lane : scene.lanes)
        for (const SimBand &band : lane.bands) {
            const double g = gain[band.channel];
            if (g <= 0)
                continue;
            const SimBandRaster r = SimBandRaster::make(band.rect);
            for (size_t j = 0; j < r.wy.size(); ++j) {
                const int y = r.y0 + static_cast<int>(j);
                float *row = out + static_cast<size_t>(y) * kWidth + r.x0;
                const double k = g * band.integral * r.wy[j];
                for (size_t i = 0; i < r.wx.size(); ++i)
                    row[i] += static_cast<float>(k * r.wx[i] * excitationProfile(band.channel, r.x0 + static_cast<int>(i), y));
            }
        }

    map->m_dark = std::all_of(map->m_data.begin(), map->m_data.end(), [](float v) { return v == 0.0f; });
    return map;
}
