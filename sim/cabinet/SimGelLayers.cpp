/*
 * Draws the gel or membrane layers in the unturned sample's pixel frame, then rotates them onto
 * the sensor. The constructor caches the sample's clamped pixel bounds, its centre, and the
 * rotation's cosine and sine. inSample() and turn() both use these to map a sensor pixel centre
 * back into that frame, so the two agree on where the sample lies. buildEmission() lays down the
 * background glow and reshapes it with multiplyGlow(). Only then are bands and smears added
 * through addBand() and addSmear(), so their totals stay exact.
 */
#include "SimGelLayers.h"

#include "SimFluxMap.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kW = SimGeometry::kSensorWidth;
constexpr int kH = SimGeometry::kSensorHeight;

int toPixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Coverage of pixel [i, i + 1) by the span [a, b) with edges softened over about 1.5 pixels.
double softSpan(int i, double a, double b)
{
    // Coverage is 1 from 0.75 px inside the span and 0 from 0.75 px outside it; a pixel centred on
    // edge a gets 0.5.
    const double c = i + 0.5;
    return std::clamp(std::min(c - a, b - c) / 1.5 + 0.5, 0.0, 1.0);
}

// Broad, smooth variation in [-1, 1] over hundreds of pixels (uneven substrate on a membrane):
// three waves, each split into products of a column term and a row term so a row costs no
// trigonometry per pixel.
class Mottle {
public:
    // Precomputes six terms per column and per row, the sixth always 0; p shifts the phases by
    // seed.
    explicit Mottle(uint32_t seed) : m_x(6 * kW), m_y(6 * kH)
    {
        const double p = (seed % 997) * 0.013;
        for (int x = 0; x < kW; ++x) {
            double *v = &m_x[6 * x];
            v[0] = std::sin(x / 310.0 + p);
            v[1] = std::sin(x / 530.0 + 3 * p);
            v[2] = std::cos(x / 530.0 + 3 * p);
            v[3] = std::cos(x / 820.0 - p);
            v[4] = std::sin(x / 820.0 - p);
            v[5] = 0;
        }
        for (int y = 0; y < kH; ++y) {
            double *v = &m_y[6 * y];
            v[0] = std::cos(y / 270.0 - 2 * p);
            v[1] = std::cos(y / 530.0);
            v[2] = std::sin(y / 530.0);
            v[3] = std::cos(-2.0 * y / 820.0);
            v[4] = std::sin(-2.0 * y / 820.0);
            v[5] = 0;
        }
    }
    // sin(x/310 + p) cos(y/270 - 2p) + sin((x + y)/530 + 3p) + cos((x - 2y)/820 - p), over 3.
    double at(int x, int y) const
    {
        const double *a = &m_x[6 * x], *b = &m_y[6 * y];
        // The middle pair expands sin(A + B) with B = y/530, and the last pair expands cos(A + B)
        // with B = -2y/820, so each value costs five multiplies and no trigonometry.
        return (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] - a[4] * b[4]) / 3.0;
    }

private:
    std::vector<double> m_x, m_y;
};

} // namespace

SimGelLayers::SimGelLayers(const SimScene &scene) : m_scene(scene)
{
    // Bounds are rounded and clipped to the sensor, so loops over [m_x0, m_x1) x [m_y0, m_y1) stay
    // in the map; a sample lying fully off the sensor gives an empty range.
    m_x0 = std::max(0, toPixel(scene.sample.x));
    m_x1 = std::min(kW, toPixel(scene.sample.right()));
    m_y0 = std::max(0, toPixel(scene.sample.y));
    m_y1 = std::min(kH, toPixel(scene.sample.bottom()));
    const double a = scene.look.rotationDeg * M_PI / 180.0;
    m_cos = std::cos(a);
    m_sin = std::sin(a);
    m_cx = scene.sample.x + scene.sample.width / 2;
    m_cy = scene.sample.y + scene.sample.height / 2;
}

bool SimGelLayers::inSample(int x, int y) const
{
    if (m_scene.look.rotationDeg == 0)
        return x >= m_x0 && x < m_x1 && y >= m_y0 && y < m_y1;
    // Maps the pixel centre into the unturned frame exactly as turn() does, then tests it against
    // the unturned bounds.
    const double dx = x + 0.5 - m_cx, dy = y + 0.5 - m_cy;
    const double ux = m_cx + m_cos * dx + m_sin * dy, uy = m_cy - m_sin * dx + m_cos * dy;
    return ux >= m_x0 && ux < m_x1 && uy >= m_y0 && uy < m_y1;
}

double SimGelLayers::fibre(const SimNoiseTile &tile, int x, int y)
{
    // Each term reads the tile with one axis coarsened eightfold, stretching grains into streaks
    // along that axis. The weights 0.6 and 0.4 keep the result in [-1, 1].
    return 0.6 * tile.at(x + 311, (y >> 3) + 211) + 0.4 * tile.at((x >> 3) + 57, y + 131);
}

void SimGelLayers::addBand(const SimScene &scene, const SimRect &rect, double total, float *layer)
{
    const SimBandRaster r = SimBandRaster::make(rect);
    const int h = static_cast<int>(r.wy.size());
    const double sigma = std::max(0.5, h / 5.0);
    std::vector<double> w;
    for (size_t i = 0; i < r.wx.size(); ++i) {
        const int x = r.x0 + static_cast<int>(i);
        // Each column's Gaussian keeps the band's rows, moved by the smile: the Gaussian cut at
        // half the band's height either side of its centre, integrated over each row, so the
        // column's centre of mass is the moved centre. Normalised per column: the sum is exact.
        const double centre = r.y0 + h / 2.0 + scene.smileOffset(x + 0.5);
        const double top = centre - h / 2.0, bottom = centre + h / 2.0;
        // Rows are clipped to the sensor; a column whose rows all fall off is skipped, and its
        // share is lost.
        const int first = std::max(0, static_cast<int>(std::floor(top)));
        const int last = std::min(kH - 1, static_cast<int>(std::ceil(bottom)) - 1);
        if (last < first)
            continue;
        w.assign(static_cast<size_t>(last - first + 1), 0.0);
        double sum = 0;
        // Each row gets the Gaussian's mass over its overlap with [top, bottom), as a difference
        // of erf values; with h = 10 and sigma = 2 the cut lies 2.5 sigma either side.
        const double scale = 1.0 / (sigma * std::sqrt(2.0));
        for (int y = first; y <= last; ++y) {
            const double a = std::max<double>(y, top), b = std::min<double>(y + 1, bottom);
            if (b > a)
                sum += w[y - first] = std::erf((b - centre) * scale) - std::erf((a - centre) * scale);
        }
        // Guards the division below; sum is 0 only when no row overlaps the cut.
        if (sum <= 0)
            continue;
        // Dividing by sum spreads exactly total x wx[i] over this column's kept rows, and the wx
        // add up to 1, so the band adds total.
        const double k = total * r.wx[i] / sum;
        for (int y = first; y <= last; ++y)
            if (w[y - first] > 0)
                layer[static_cast<size_t>(y) * kW + x] += static_cast<float>(k * w[y - first]);
    }
}

void SimGelLayers::addSmear(const SimRect &lane, double total, float *layer)
{
    if (total <= 0)
        return;
    const SimBandRaster r = SimBandRaster::make(lane);
    const int h = static_cast<int>(r.wy.size());
    std::vector<double> along(static_cast<size_t>(h));
    double sum = 0;
    for (int j = 0; j < h; ++j) {
        // Heaviest at the lane's top and thinning to a floor: t runs from 0 to 1, so weights fall
        // from about 1.3 to about 0.36, then are normalised to add up to total.
        const double t = (j + 0.5) / h;
        sum += along[j] = 0.3 + std::exp(-t / 0.35);
    }
    for (int j = 0; j < h; ++j) {
        float *row = layer + static_cast<size_t>(r.y0 + j) * kW + r.x0;
        const double k = total * along[j] / sum;
        for (size_t i = 0; i < r.wx.size(); ++i)
            row[i] += static_cast<float>(k * r.wx[i]);
    }
}

void SimGelLayers::buildDensity(int filterNm, std::vector<float> *od) const
{
    const SimGelLook &look = m_scene.look;
    double background = 0;
    // The look's wells, dye front, borders and spots need a density map even when no channel
    // absorbs.
    bool any = look.wellDensity > 0 || look.dyeFrontDensity > 0 || look.borderContrast > 0 || look.spotCount > 0;
    std::vector<double> share(m_scene.channels.size(), 0.0);
    for (size_t c = 0; c < m_scene.channels.size(); ++c) {
        const SimChannel &ch = m_scene.channels[c];
        if (ch.kind == SimChannel::Kind::Absorbing) {
            any = true;
            // Each absorbing channel's share is its absorbance through this filter; it scales that
            // channel's bands, smears and background.
            share[c] = ch.absorbance(filterNm);
            background += ch.background * share[c];
        }
    }
    od->clear();
    // Leaves od empty, which build() reads as nothing absorbing.
    if (!any)
        return;
    od->assign(static_cast<size_t>(kW) * kH, 0.0f);
    float *d = od->data();
    auto at = [d](int x, int y) -> float & { return d[static_cast<size_t>(y) * kW + x]; };
    if (background > 0)
        for (int y = m_y0; y < m_y1; ++y)
            std::fill(d + static_cast<size_t>(y) * kW + m_x0, d + static_cast<size_t>(y) * kW + m_x1, static_cast<float>(background));
    for (const SimLane &lane : m_scene.lanes) {
        for (const SimBand &band : lane.bands)
            if (share[band.channel] > 0)
                addBand(m_scene, band.rect, band.integral * share[band.channel], d);
        for (size_t c = 0; c < m_scene.channels.size(); ++c)
            if (share[c] > 0)
                addSmear(lane.rect, m_scene.smearIntegral(lane, static_cast<int>(c)) * share[c], d);
    }
    // Wells: a dark rim where the slot's walls bend the light, a little inside.
    if (look.wellDensity > 0)
        for (const SimLane &lane : m_scene.lanes) {
            // The well sits wellGap above the lane's top and is wellHeight tall; the loops widen
            // by 2 px for the soft edges but stay inside the sample.
            const double top = lane.rect.y - look.wellGap - look.wellHeight, bottom = lane.rect.y - look.wellGap;
            for (int y = std::max(m_y0, toPixel(top) - 2); y < std::min(m_y1, toPixel(bottom) + 2); ++y)
                for (int x = std::max(m_x0, toPixel(lane.rect.x) - 2); x < std::min(m_x1, toPixel(lane.rect.right()) + 2); ++x) {
                    const double outer = softSpan(x, lane.rect.x, lane.rect.right()) * softSpan(y, top, bottom);
                    const double inner = softSpan(x, lane.rect.x + 2.5, lane.rect.right() - 2.5) * softSpan(y, top + 2.5, bottom - 2.5);
                    // Outer minus inner coverage leaves a 2.5 px rim at full density, and the
                    // inside adds 0.3 of it.
                    at(x, y) += static_cast<float>(look.wellDensity * (outer - inner + 0.3 * inner));
                }
        }
    // Dye front: the loading dye run ahead of the smallest fragments, in every lane.
    if (look.dyeFrontDensity > 0)
        for (const SimLane &lane : m_scene.lanes) {
            const SimBandRaster r = SimBandRaster::make(lane.rect);
            const double peak = *std::max_element(r.wx.begin(), r.wx.end());
            // The front is drawn over plus or minus 3 sigma, with sigma a quarter of its height.
            // Each column is moved by the smile and scaled by its weight over the peak weight.
            const double sigma = look.dyeFrontHeight / 4.0;
            for (size_t i = 0; i < r.wx.size(); ++i) {
                const int x = r.x0 + static_cast<int>(i);
                const double c = look.dyeFrontY + m_scene.smileOffset(x + 0.5);
                for (int y = std::max(m_y0, toPixel(c - 3 * sigma)); y < std::min(m_y1, toPixel(c + 3 * sigma) + 1); ++y) {
                    const double t = (y + 0.5 - c) / sigma;
                    at(x, y) += static_cast<float>(look.dyeFrontDensity * r.wx[i] / peak * std::exp(-0.5 * t * t));
                }
            }
        }
    // Borders: the cut edge of the gel or membrane passes less light.
    if (look.borderContrast > 0) {
        for (int y = m_y0; y < m_y1; ++y)
            for (int x = m_x0; x < m_x1; ++x) {
                // Distance in pixels from the pixel centre to the nearest sample edge: 0.5 at the
                // outermost pixel.
                const double edge = std::min(std::min(x - m_x0, m_x1 - 1 - x), std::min(y - m_y0, m_y1 - 1 - y)) + 0.5;
                if (edge >= look.borderWidth)
                    continue;
                const double ramp = 1.0 - edge / look.borderWidth;
                // Density is -log10 of the transmission 1 - 0.5 x contrast x ramp^2, floored at
                // 0.05 so it never exceeds about 1.3; with contrast 1, pixels at the edge pass
                // about half.
                at(x, y) += static_cast<float>(-std::log10(std::max(0.05, 1.0 - 0.5 * look.borderContrast * ramp * ramp)));
            }
    }
    // Dust shades the light; a bubble's rim bends it away.
    for (const SimSpot &spot : m_scene.spots())
        for (int y = toPixel(spot.y - spot.radius) - 2; y <= toPixel(spot.y + spot.radius) + 2; ++y)
            for (int x = toPixel(spot.x - spot.radius) - 2; x <= toPixel(spot.x + spot.radius) + 2; ++x) {
                if (x < m_x0 || x >= m_x1 || y < m_y0 || y >= m_y1)
                    continue;
                const double r = std::hypot(x + 0.5 - spot.x, y + 0.5 - spot.y);
                // cover falls from 1 inside to 0 over one pixel at the spot's edge; rim peaks on
                // the circle and fades over 1.5 px either side.
                const double cover = std::clamp(spot.radius + 0.5 - r, 0.0, 1.0);
                const double rim = std::max(0.0, 1.0 - std::abs(r - spot.radius) / 1.5);
                // Positive strength is dust, which shades the covered disc; negative strength is a
                // bubble, whose rim gains the positive density -0.3 x strength.
                at(x, y) += static_cast<float>(spot.strength > 0 ? 0.4 * spot.strength * cover : -0.3 * spot.strength * rim);
            }
}

// Only multiplies, so it reshapes the background already in g without adding glow where there is
// none.
void SimGelLayers::multiplyGlow(float *g) const
{
    const SimGelLook &look = m_scene.look;
    auto at = [g](int x, int y) -> float & { return g[static_cast<size_t>(y) * kW + x]; };
    // Skipped when wellGlow is 1, which would change nothing; each pixel moves toward wellGlow by
    // its well coverage.
    if (look.wellHeight > 0 && look.wellGlow != 1)
        for (const SimLane &lane : m_scene.lanes) {
            const double top = lane.rect.y - look.wellGap - look.wellHeight, bottom = lane.rect.y - look.wellGap;
            for (int y = std::max(m_y0, toPixel(top) - 2); y < std::min(m_y1, toPixel(bottom) + 2); ++y)
                for (int x = std::max(m_x0, toPixel(lane.rect.x) - 2); x < std::min(m_x1, toPixel(lane.rect.right()) + 2); ++x) {
                    const double w = softSpan(x, lane.rect.x, lane.rect.right()) * softSpan(y, top, bottom);
                    at(x, y) *= static_cast<float>(1.0 + (look.wellGlow - 1.0) * w);
                }
        }
    if (look.dyeFrontQuench > 0 && look.dyeFrontHeight > 0)
        for (const SimLane &lane : m_scene.lanes) {
            const SimBandRaster r = SimBandRaster::make(lane.rect);
            const double peak = *std::max_element(r.wx.begin(), r.wx.end());
            const double sigma = look.dyeFrontHeight / 4.0;
            for (size_t i = 0; i < r.wx.size(); ++i) {
                const int x = r.x0 + static_cast<int>(i);
                const double c = look.dyeFrontY + m_scene.smileOffset(x + 0.5);
                for (int y = std::max(m_y0, toPixel(c - 3 * sigma)); y < std::min(m_y1, toPixel(c + 3 * sigma) + 1); ++y) {
                    const double t = (y + 0.5 - c) / sigma;
                    // Quench dims the dye front: a column's middle at the front's centre keeps 1 -
                    // dyeFrontQuench of its glow.
                    at(x, y) *= static_cast<float>(1.0 - look.dyeFrontQuench * r.wx[i] / peak * std::exp(-0.5 * t * t));
                }
            }
        }
    if (look.borderContrast > 0)
        for (int y = m_y0; y < m_y1; ++y)
            for (int x = m_x0; x < m_x1; ++x) {
                const double edge = std::min(std::min(x - m_x0, m_x1 - 1 - x), std::min(y - m_y0, m_y1 - 1 - y)) + 0.5;
                if (edge < look.borderWidth) {
                    const double ramp = 1.0 - edge / look.borderWidth;
                    // Unlike density, where edges pass less light, edge glow rises: with contrast
                    // 1 the outermost pixel nearly doubles.
                    at(x, y) *= static_cast<float>(1.0 + look.borderContrast * ramp * ramp);
                }
            }
    // Dust glows several times brighter than the gel; a bubble holds less stained gel.
    for (const SimSpot &spot : m_scene.spots())
        for (int y = toPixel(spot.y - spot.radius) - 1; y <= toPixel(spot.y + spot.radius) + 1; ++y)
            for (int x = toPixel(spot.x - spot.radius) - 1; x <= toPixel(spot.x + spot.radius) + 1; ++x) {
                if (x < m_x0 || x >= m_x1 || y < m_y0 || y >= m_y1)
                    continue;
                const double cover = std::clamp(spot.radius + 0.5 - std::hypot(x + 0.5 - spot.x, y + 0.5 - spot.y), 0.0, 1.0);
                // Dust raises its disc by up to 1 + 6 x strength; a bubble's negative strength
                // lowers the factor toward 1 + strength.
                at(x, y) *= static_cast<float>(spot.strength > 0 ? 1.0 + 6.0 * spot.strength * cover : 1.0 + spot.strength * cover);
            }
}

bool SimGelLayers::buildEmission(const std::vector<double> &gain, const SimNoiseTile &tile, float *e) const
{
    if (std::none_of(gain.begin(), gain.end(), [](double g) { return g > 0; }))
        return false;
    const SimGelLook &look = m_scene.look;

    // The sample's own glow, then shaped by wells, dye front, borders and spots (before the bands
    // and smears go on, which keep their sums).
    bool anyBackground = false;
    for (size_t i = 0; i < gain.size(); ++i)
        anyBackground = anyBackground || gain[i] * m_scene.channels[i].background > 0;
    if (anyBackground) {
        // Mottle is built only for membranes, and only chemiluminescent channels use it below.
        const bool membrane = look.membraneTexture > 0 || look.chemiMottle > 0;
        std::unique_ptr<Mottle> mottle;
        if (membrane)
            mottle = std::make_unique<Mottle>(m_scene.seed);
        for (size_t i = 0; i < gain.size(); ++i) {
            const SimChannel &ch = m_scene.channels[i];
            const double bg = gain[i] * ch.background;
            if (bg <= 0)
                continue;
            const bool chemi = ch.kind == SimChannel::Kind::Chemiluminescent;
            for (int y = m_y0; y < m_y1; ++y) {
                float *row = e + static_cast<size_t>(y) * kW;
                for (int x = m_x0; x < m_x1; ++x) {
                    // Offsets 97 and 31 read the tile away from the grain that build() reads at
                    // (x, y).
                    double v = bg * (1.0 + 0.5 * m_scene.sampleTexture * tile.at(x + 97, y + 31));
                    if (chemi && membrane)
                        v *= std::max(0.0, (1.0 + look.membraneTexture * fibre(tile, x, y)) * (1.0 + look.chemiMottle * mottle->at(x, y)));
                    row[x] += static_cast<float>(v);
                }
            }
        }
        // Shapes every channel's summed background once, before bands and smears are added, so
        // their totals stay exact.
        multiplyGlow(e);
    }
    for (const SimLane &lane : m_scene.lanes) {
        for (const SimBand &band : lane.bands) {
            const double g = gain[band.channel];
            if (g > 0)
                addBand(m_scene, band.rect, g * band.integral, e);
        }
        for (size_t c = 0; c < gain.size(); ++c)
            if (gain[c] > 0 && lane.smear > 0)
                addSmear(lane.rect, gain[c] * m_scene.smearIntegral(lane, static_cast<int>(c)), e);
    }
    // True whenever some gain is positive, even if the scene has no background, bands or smears to
    // add.
    return true;
}

void SimGelLayers::turn(const float *src, float *out) const
{
    // The turned sample's bounding box, with a pixel to spare.
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    // Maps the four unturned corners through the scene's toSensor() and takes their extent.
    for (int corner = 0; corner < 4; ++corner) {
        double sx, sy;
        m_scene.toSensor(corner & 1 ? m_x1 : m_x0, corner & 2 ? m_y1 : m_y0, &sx, &sy);
        lo[0] = std::min(lo[0], sx), hi[0] = std::max(hi[0], sx);
        lo[1] = std::min(lo[1], sy), hi[1] = std::max(hi[1], sy);
    }
    const int bx0 = std::max(0, static_cast<int>(lo[0]) - 1), bx1 = std::min(kW, static_cast<int>(hi[0]) + 2);
    const int by0 = std::max(0, static_cast<int>(lo[1]) - 1), by1 = std::min(kH, static_cast<int>(hi[1]) + 2);
    for (int y = by0; y < by1; ++y)
        for (int x = bx0; x < bx1; ++x) {
            // Pixel centres map to pixel centres: sample the unturned layer at (ux, uy).
            const double dx = x + 0.5 - m_cx, dy = y + 0.5 - m_cy;
            // Subtracting 0.5 turns the pixel-centre position into index space, so ux = 3.0
            // samples pixel 3 alone.
            const double ux = m_cx + m_cos * dx + m_sin * dy - 0.5, uy = m_cy - m_sin * dx + m_cos * dy - 0.5;
            const int ix = static_cast<int>(std::floor(ux)), iy = static_cast<int>(std::floor(uy));
            // Pixels whose 2x2 neighbourhood leaves the sensor are skipped and keep whatever out
            // held.
            if (ix < 0 || iy < 0 || ix + 1 >= kW || iy + 1 >= kH)
                continue;
            const double tx = ux - ix, ty = uy - iy;
            const float *p = src + static_cast<size_t>(iy) * kW + ix;
            out[static_cast<size_t>(y) * kW + x] = static_cast<float>(
                (1 - ty) * ((1 - tx) * p[0] + tx * p[1]) + ty * ((1 - tx) * p[kW] + tx * p[kW + 1]));
        }
}
