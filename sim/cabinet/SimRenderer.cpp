/*
 * Turns a frame request into 16-bit pixel values. signal() bins each exposure segment's cached
 * flux map into output pixels, weighted by duration and aperture, and groups segments by rounded
 * blur sigma; each group is blurred once and the groups are summed. expected() then adds door
 * flood, dark current and hot pixels, and render() applies bias, gain, noise and the full-well
 * clip. Flux maps sit in a small least-recently-used cache keyed by light and filter wavelength,
 * which is emptied when the scene changes. The public entry points validate the request and then
 * hold m_mutex for the whole frame, because the cache and the frame-sized scratch buffers are
 * shared between calls; signal(), expected(), fluxMap() and fullWellLocked() expect the lock to be
 * held already.
 */
#include "SimRenderer.h"

#include "SimOptics.h"

#include <algorithm>
#include <cmath>

namespace {

// Upper bound on the number of entries in m_maps; a miss with three maps cached evicts the least
// recently used one before building.
constexpr size_t kMaxCachedMaps = 3; // about 24 MB each at full sensor size

// Adds a fixed increment to state and mixes the result into a 64-bit output, so the same starting
// state always yields the same sequence; this keeps noise and hot-pixel positions reproducible.
uint64_t splitmix(uint64_t &state)
{
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Inverse of the standard normal distribution function (rational approximation, |error| < 1e-9).
double inverseNormal(double p)
{
    static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                               1.383577518672690e+02, -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                               6.680131188771972e+01, -1.328068155288572e+01};
    static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                               -2.549732539343734e+00, 4.374664141464968e+00, 2.938163982698783e+00};
    static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                               3.754408661907416e+00};
    // The central region uses a rational function of q = p - 0.5; the two tails, below 0.02425 and
    // above 1 - 0.02425, use a function of sqrt(-2 ln p) instead, with the minus sign mirroring it
    // for the upper tail. p must lie strictly between 0 and 1, because the log diverges at either
    // end.
    const double low = 0.02425, high = 1 - low;
    if (p < low) {
        const double q = std::sqrt(-2 * std::log(p));
        return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5])
            / ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    if (p > high) {
        const double q = std::sqrt(-2 * std::log(1 - p));
        return -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5])
            / ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    const double q = p - 0.5, r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q
        / (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
}

// Standard normal deviates picked by 16 random bits: one table lookup per pixel.
const std::vector<float> &normalTable()
{
    // Built once on first use. Entry i holds the deviate at probability (i + 0.5) / 65536, the
    // middle of its bin, so p never reaches 0 or 1 and the first and last entries mirror each
    // other.
    static const std::vector<float> table = [] {
        std::vector<float> t(65536);
        for (int i = 0; i < 65536; ++i)
            t[i] = static_cast<float>(inverseNormal((i + 0.5) / 65536.0));
        return t;
    }();
    return table;
}

// Blur in output pixels. The lens's distance from best focus (the floor height's sharp position,
// moved by the scene's focusOffset) gives a sigma in sensor pixels, which is then divided by the
// mean binning factor. Example: a sensor sigma of 3 at binning 2 x 4 gives 3 / 3 = 1 output pixel.
double blurSigmaFor(const SimScene *scene, const SimOpticalState &s, int binX, int binY)
{
    const double best = SimOptics::bestFocusForFloor(s.floorPosition) + (scene ? scene->focusOffset : 0.0);
    return SimOptics::blurSigmaPixels(s.focusPosition - best) / (0.5 * (binX + binY));
}

// Horizontal passes work along each row; vertical passes sweep whole rows so memory is read in
// order (a column walk over a full frame is several times slower).
void boxRows(float *image, int w, int h, int r, std::vector<float> &line)
{
    const float inv = 1.0f / (2 * r + 1);
    // Layout of line: r + 1 copies of the first value, the row, then r copies of the last. The
    // window for output x spans line[x + 1 .. x + 2r + 1], so line[0] is never read.
    line.resize(w + 2 * r + 1);
    for (int y = 0; y < h; ++y) {
        float *row = image + static_cast<size_t>(y) * w;
        // Padded copy (edges repeated) so the running sum needs no bounds checks.
        std::fill(line.begin(), line.begin() + r + 1, row[0]);
        std::copy(row, row + w, line.begin() + r + 1);
        std::fill(line.begin() + r + 1 + w, line.end(), row[w - 1]);
        // Sum of the window for x = 0, which is line[1 .. 2r + 1] centred on row[0] at line[r +
        // 1].
        float acc = 0;
        for (int k = 1; k <= 2 * r + 1; ++k)
            acc += line[k];
        for (int x = 0; x < w; ++x) {
            row[x] = acc * inv;
            // Slides the window one place: the entry coming in on the right is added and line[x +
            // 1] leaving on the left is dropped. The min matters only on the last x, whose updated
            // sum is never used, and it keeps the read inside line.
            acc += line[std::min(x + 2 * r + 2, w + 2 * r)] - line[x + 1];
        }
    }
}

// Vertical box pass of radius r using one running sum per column. It works from a full copy
// because results overwrite image while later rows still need the originals. Rows above 0 and
// below h - 1 read as the edge row through clamping.
void boxColumns(float *image, int w, int h, int r, std::vector<float> &copy, std::vector<double> &acc)
{
    const double inv = 1.0 / (2 * r + 1);
    copy.resize(static_cast<size_t>(w) * h);
    std::copy(image, image + static_cast<size_t>(w) * h, copy.begin());
    acc.assign(w, 0.0);
    auto row = [&](int y) { return copy.data() + static_cast<size_t>(std::clamp(y, 0, h - 1)) * w; };
    // Primes the column sums with rows -r .. r (clamped) for output row 0.
    for (int k = -r; k <= r; ++k) {
        const float *src = row(k);
        for (int x = 0; x < w; ++x)
            acc[x] += src[x];
    }
    for (int y = 0; y < h; ++y) {
        float *dst = image + static_cast<size_t>(y) * w;
        // The row entering the window for y + 1 and the row leaving it; clamping repeats the top
        // and bottom rows.
        const float *in = row(y + r + 1), *out = row(y - r);
        for (int x = 0; x < w; ++x) {
            dst[x] = static_cast<float>(acc[x] * inv);
            acc[x] += in[x] - out[x];
        }
    }
}

// Horizontal convolution with an odd kernel of length 2r + 1. Each row is first copied into line
// with r repeated edge values on each side, so kernel[k] pairs with line[x + k] without bounds
// checks.
void kernelRows(float *image, int w, int h, const std::vector<float> &kernel, std::vector<float> &line)
{
    const int r = static_cast<int>(kernel.size() / 2);
    line.resize(w + 2 * r);
    for (int y = 0; y < h; ++y) {
        float *row = image + static_cast<size_t>(y) * w;
        for (int i = 0; i < w + 2 * r; ++i)
            line[i] = row[std::clamp(i - r, 0, w - 1)];
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (size_t k = 0; k < kernel.size(); ++k)
                acc += kernel[k] * line[x + k];
            row[x] = acc;
        }
    }
}

// Vertical counterpart of kernelRows. Each output row is the kernel-weighted sum of the 2r + 1
// rows around it, taken from a copy of the image with rows clamped at the top and bottom. Whole
// rows are swept so memory is read in order.
void kernelColumns(float *image, int w, int h, const std::vector<float> &kernel, std::vector<float> &copy)
{
    const int r = static_cast<int>(kernel.size() / 2);
    copy.resize(static_cast<size_t>(w) * h);
    std::copy(image, image + static_cast<size_t>(w) * h, copy.begin());
    for (int y = 0; y < h; ++y) {
        float *dst = image + static_cast<size_t>(y) * w;
        std::fill(dst, dst + w, 0.0f);
        for (int k = -r; k <= r; ++k) {
            const float *src = copy.data() + static_cast<size_t>(std::clamp(y + k, 0, h - 1)) * w;
            const float wk = kernel[k + r];
            for (int x = 0; x < w; ++x)
                dst[x] += wk * src[x];
        }
    }
}

} // namespace

void SimBlur::gaussian(float *image, int w, int h, double sigma, Workspace *work)
{
    // The test is negated so that a NaN sigma also returns. A sigma below 0.25 or an empty image
    // leaves the data unchanged.
    if (!(sigma >= 0.25) || w <= 0 || h <= 0)
        return;
    // Without a workspace from the caller, scratch memory is allocated for this call only.
    Workspace local;
    if (!work)
        work = &local;
    std::vector<float> &scratch = work->rows;
    // Small sigma uses an exact kernel sampled out to 3 sigma and normalised to sum 1, so the blur
    // keeps total flux. Example: sigma 1 gives r = 3, which is seven taps.
    if (sigma <= 1.5) {
        const int r = static_cast<int>(std::ceil(3 * sigma));
        std::vector<float> kernel(2 * r + 1);
        double sum = 0;
        for (int k = -r; k <= r; ++k)
            sum += kernel[k + r] = static_cast<float>(std::exp(-0.5 * k * k / (sigma * sigma)));
        for (float &v : kernel)
            v = static_cast<float>(v / sum);
        kernelRows(image, w, h, kernel, scratch);
        kernelColumns(image, w, h, kernel, scratch);
        return;
    }
    // Three box passes each way approximate the Gaussian (each box of variance sigma^2 / 3).
    const int r = std::max(1, static_cast<int>(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    for (int pass = 0; pass < 3; ++pass)
        boxRows(image, w, h, r, scratch);
    for (int pass = 0; pass < 3; ++pass)
        boxColumns(image, w, h, r, scratch, work->sums);
}

double SimFrameRequest::exposureMs() const
{
    // Sum of all segment durations, zero-length ones included. validRequest rejects negative and
    // non-finite durations before any render uses this.
    double t = 0;
    for (const SimSegment &s : segments)
        t += s.durationMs;
    return t;
}

SimRenderer::SimRenderer() = default;

void SimRenderer::setScene(std::shared_ptr<const SimScene> scene)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The same pointer keeps the cached maps. A new scene drops every map, because each one was
    // built from the previous scene.
    if (scene == m_scene)
        return;
    m_scene = std::move(scene);
    m_maps.clear();
    m_mapOrder.clear();
}

std::shared_ptr<const SimScene> SimRenderer::scene() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scene;
}

const std::vector<SimRenderer::HotPixel> &SimRenderer::hotPixels()
{
    // Computed once from a constant seed and independent of scene and request. There is one hot
    // pixel per 5000 sensor pixels, with x and y taken from different bit ranges of one draw and a
    // factor from 50 to 2049. Positions may repeat; a repeated pixel collects both factors in
    // expected().
    static const std::vector<HotPixel> pixels = [] {
        std::vector<HotPixel> list;
        uint64_t state = 0x5e11a4d7c0ffeeULL;
        const int count = SimGeometry::kSensorWidth * SimGeometry::kSensorHeight / 5000;
        for (int i = 0; i < count; ++i) {
            const uint64_t r = splitmix(state);
            HotPixel p;
            p.x = static_cast<int>(r % SimGeometry::kSensorWidth);
            p.y = static_cast<int>((r >> 20) % SimGeometry::kSensorHeight);
            p.factor = static_cast<float>(50.0 + ((r >> 40) % 2000));
            list.push_back(p);
        }
        return list;
    }();
    return pixels;
}

bool SimRenderer::validRequest(const SimFrameRequest &r)
{
    // Rejects binning outside 1..16, a region smaller than one bin, a region not wholly on the
    // sensor, and any duration that is negative, NaN or infinite (the negated >= also catches
    // NaN). A width that is not a multiple of binX is accepted; outWidth() drops the leftover
    // columns.
    if (r.binX < 1 || r.binY < 1 || r.binX > 16 || r.binY > 16)
        return false;
    if (r.x < 0 || r.y < 0 || r.width < r.binX || r.height < r.binY)
        return false;
    if (r.x + r.width > SimGeometry::kSensorWidth || r.y + r.height > SimGeometry::kSensorHeight)
        return false;
    for (const SimSegment &s : r.segments)
        if (!(s.durationMs >= 0) || !std::isfinite(s.durationMs))
            return false;
    return true;
}

const SimFluxMap *SimRenderer::fluxMap(SimLight light, int filterNm)
{
    // Least-recently-used order: the key moves to the back of m_mapOrder on every call, hit or
    // miss, before the lookup.
    const auto key = std::make_pair(static_cast<int>(light), filterNm);
    m_mapOrder.erase(std::remove(m_mapOrder.begin(), m_mapOrder.end(), key), m_mapOrder.end());
    m_mapOrder.push_back(key);
    auto it = m_maps.find(key);
    if (it != m_maps.end())
        return it->second.get();
    // On a miss, maps are evicted from the front of the order until there is room. The new map is
    // built from *m_scene, which must not be null; signal() checks this first. A returned pointer
    // stays valid only until that map is evicted or the scene changes.
    while (m_maps.size() >= kMaxCachedMaps && !m_mapOrder.empty()) {
        m_maps.erase(m_mapOrder.front());
        m_mapOrder.erase(m_mapOrder.begin());
    }
    auto map = SimFluxMap::build(*m_scene, light, filterNm);
    const SimFluxMap *raw = map.get();
    m_maps[key] = std::move(map);
    return raw;
}

bool SimRenderer::signal(const SimFrameRequest &req, std::vector<float> *electrons)
{
    const int ow = req.outWidth(), oh = req.outHeight();
    // Without a scene the signal is all zeros; expected() still adds flood and dark current on
    // top.
    if (!m_scene) {
        electrons->assign(static_cast<size_t>(ow) * oh, 0.0f);
        return true;
    }

    // Segments seen at the same blur share one accumulation; most exposures have one. The
    // accumulation buffers are kept between frames.
    std::vector<double> sigmas;
    // Double-precision sum of one output row over all the sensor rows in its bin.
    std::vector<double> rowAcc(ow);
    const size_t n = static_cast<size_t>(ow) * oh;
    for (const SimSegment &seg : req.segments) {
        if (seg.durationMs <= 0)
            continue;
        // An out-of-range wheel position is clamped, not rejected.
        const int filter = std::clamp(seg.state.filter, 0, SimGeometry::kFilterCount - 1);
        const SimFluxMap *map = fluxMap(seg.state.light, req.filterNm[filter]);
        if (map->isDark())
            continue;
        // Sigma is rounded to 0.05 so that segments at nearly the same focus share one group and
        // one blur, and the exact comparison below can match. Example: 1.012 and 1.024 both become
        // 1.0.
        const double sigma = std::round(blurSigmaFor(m_scene.get(), seg.state, req.binX, req.binY) * 20.0) / 20.0;
        // Index of this sigma's group. A new group clears its buffer to n zeros; m_groups only
        // grows, so buffers from earlier frames are reused.
        size_t g = std::find(sigmas.begin(), sigmas.end(), sigma) - sigmas.begin();
        if (g == sigmas.size()) {
            sigmas.push_back(sigma);
            if (m_groups.size() < sigmas.size())
                m_groups.emplace_back();
            m_groups[g].assign(n, 0.0f);
        }
        std::vector<float> &image = m_groups[g];
        // Flux is in electrons per second, so this scales it by seconds and by the aperture's
        // share of light. Example: a 250 ms segment at aperture factor 0.5 weighs 0.125.
        const double weight = seg.durationMs / 1000.0 * SimOptics::apertureFactor(seg.state.aperture);
        // The drawer carries the sample (and tray) down out of view as it opens.
        const int shift = static_cast<int>(std::lround(std::clamp(seg.state.drawerOut, 0.0, 1.0) * SimFluxMap::kHeight));
        for (int j = 0; j < oh; ++j) {
            std::fill(rowAcc.begin(), rowAcc.end(), 0.0);
            for (int dy = 0; dy < req.binY; ++dy) {
                // Sensor row for bin row dy of output row j, moved by the drawer shift. Rows that
                // fall outside the map add nothing, so an opening drawer darkens the frame from
                // the top down.
                const int sy = req.y + j * req.binY + dy - shift;
                if (sy < 0 || sy >= SimFluxMap::kHeight)
                    continue;
                const float *src = map->row(sy) + req.x;
                // With binX of 1 there is no inner loop: each source pixel is one output column.
                if (req.binX == 1) {
                    for (int i = 0; i < ow; ++i)
                        rowAcc[i] += src[i];
                } else {
                    for (int i = 0; i < ow; ++i) {
                        const float *p = src + i * req.binX;
                        float s = 0;
                        for (int dx = 0; dx < req.binX; ++dx)
                            s += p[dx];
                        rowAcc[i] += s;
                    }
                }
            }
            // The weighted row is added into the group image, so several segments with the same
            // blur accumulate in one buffer.
            float *dst = image.data() + static_cast<size_t>(j) * ow;
            for (int i = 0; i < ow; ++i)
                dst[i] += static_cast<float>(rowAcc[i] * weight);
        }
    }
    // Every segment was empty or dark: the result is zeros, and no blur is applied.
    if (sigmas.empty()) {
        electrons->assign(n, 0.0f);
        return true;
    }
    // The first group becomes the result (the buffers trade places, both stay allocated); the
    // others add to it.
    for (size_t g = 0; g < sigmas.size(); ++g)
        SimBlur::gaussian(m_groups[g].data(), ow, oh, sigmas[g], &m_blurWork);
    electrons->swap(m_groups[0]);
    for (size_t g = 1; g < sigmas.size(); ++g) {
        const float *src = m_groups[g].data();
        float *dst = electrons->data();
        for (size_t i = 0; i < n; ++i)
            dst[i] += src[i];
    }
    return true;
}

// Public path for the signal alone. It validates first and then holds the lock for the whole
// computation, because signal() uses the map cache and m_groups.
bool SimRenderer::renderSignal(const SimFrameRequest &request, std::vector<float> *electrons)
{
    if (!electrons || !validRequest(request))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return signal(request, electrons);
}

void SimRenderer::expected(const SimFrameRequest &req, std::vector<float> *electrons)
{
    const int ow = req.outWidth(), oh = req.outHeight();
    // The result of signal() is ignored: on this path it returns true whether or not a scene is
    // set.
    signal(req, electrons);

    // A bin of binX x binY sensor pixels collects that many pixels' worth of flood and dark
    // current.
    const double binArea = static_cast<double>(req.binX) * req.binY;
    const double seconds = req.exposureMs() / 1000.0;
    double flood = 0;
    // Door flood counts only for segments with the door open, each scaled by its own filter,
    // aperture and duration. Example: a 500 ms open-door segment at aperture factor 1 with filter
    // pass f and binning 2 x 2 adds 3e6 x f x 0.5 x 4 = 6e6 f electrons to every pixel.
    for (const SimSegment &seg : req.segments)
        if (seg.state.doorOpen) {
            const int filter = std::clamp(seg.state.filter, 0, SimGeometry::kFilterCount - 1);
            flood += SimOptics::kDoorFlood * SimOptics::filterPassBroadband(req.filterNm[filter])
                * SimOptics::apertureFactor(seg.state.aperture) * seg.durationMs / 1000.0 * binArea;
        }
    // Dark charge of one sensor pixel over the whole exposure, at the request's sensor
    // temperature.
    const double darkPerPixel = SimOptics::darkCurrent(req.sensorCelsius) * seconds;
    const float uniform = static_cast<float>(flood + darkPerPixel * binArea);
    for (float &e : *electrons)
        e += uniform;
    // Hot pixels are added only when the camera does not correct defects and there is dark
    // current. Each adds factor times one sensor pixel's dark charge to the output pixel whose bin
    // holds it.
    if (!req.defectCorrection && darkPerPixel > 0) {
        for (const HotPixel &p : hotPixels()) {
            // The bin index is computed before the position test. That test is still needed
            // because integer division truncates toward zero: with req.x 100 and binX 4, p.x 98
            // gives -2 / 4 = 0. The i >= ow test drops columns left over by binning.
            const int i = (p.x - req.x) / req.binX, j = (p.y - req.y) / req.binY;
            if (p.x < req.x || p.y < req.y || i >= ow || j >= oh)
                continue;
            (*electrons)[static_cast<size_t>(j) * ow + i] += static_cast<float>(darkPerPixel * p.factor);
        }
    }
}

double SimRenderer::fullWellLocked() const
{
    // Clip level in gray values: the scene's fullWell, capped at 65535 so it fits in uint16. The
    // caller must hold m_mutex.
    return m_scene ? std::min(65535.0, m_scene->look.fullWell) : 65535.0;
}

double SimRenderer::fullWell() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return fullWellLocked();
}

bool SimRenderer::renderSaturation(const SimFrameRequest &request, std::vector<uint8_t> *saturated)
{
    if (!saturated || !validRequest(request))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Runs the same expected() as render(), then marks each pixel whose noise-free gray value,
    // bias + gain x electrons, reaches the clip level.
    expected(request, &m_electrons);
    const double top = fullWellLocked();
    saturated->resize(m_electrons.size());
    for (size_t i = 0; i < m_electrons.size(); ++i)
        (*saturated)[i] = request.bias + request.adcPerElectron * m_electrons[i] >= top ? 1 : 0;
    return true;
}

bool SimRenderer::render(const SimFrameRequest &req, uint16_t *out, size_t outCount)
{
    if (!out || !validRequest(req))
        return false;
    const int ow = req.outWidth(), oh = req.outHeight();
    // A buffer smaller than the frame is rejected; a larger one is accepted, and only its first ow
    // x oh values are written.
    if (outCount < static_cast<size_t>(ow) * oh)
        return false;

    // The whole frame under the lock: the scratch buffers are the renderer's.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<float> &electrons = m_electrons;
    expected(req, &electrons);
    // Pixels clip at the full well: a saturated pixel reads the full-well level, without noise.
    const float top = static_cast<float>(fullWellLocked());

    const float gain = static_cast<float>(req.adcPerElectron);
    const float bias = static_cast<float>(req.bias);
    const size_t n = electrons.size();
    // Without noise, adding 0.5 before truncation rounds to the nearest value, which is then
    // clamped to 0..top.
    if (!req.noise) {
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<uint16_t>(std::clamp(bias + gain * electrons[i] + 0.5f, 0.0f, top));
        return true;
    }
    const std::vector<float> &normals = normalTable();
    const float readVar = static_cast<float>(req.readNoise * req.readNoise);
    // The state mixes the request seed, the frame index plus one (so frame 0 still contributes a
    // term) and the scene seed. Consecutive frames differ, while an identical request repeats
    // exactly.
    uint64_t state = req.seed * 0x2545f4914f6cdd1dULL ^ (req.frameIndex + 1) * 0x9e3779b97f4a7c15ULL
        ^ (m_scene ? m_scene->seed : 0u);
    uint64_t bits = 0;
    for (size_t i = 0; i < n; ++i) {
        // One 64-bit draw serves four pixels, and each pixel's 16 bits pick an entry of the normal
        // table.
        if ((i & 3) == 0)
            bits = splitmix(state);
        const float z = normals[(bits >> ((i & 3) * 16)) & 0xffff];
        // Negative expected electrons count as zero, so the square root below stays defined.
        const float e = std::max(0.0f, electrons[i]);
        // Pixels at or above the clip level read exactly top, with no noise, by the same test
        // renderSaturation uses.
        if (bias + gain * e >= top) {
            out[i] = static_cast<uint16_t>(top);
            continue;
        }
        // Shot noise (Poisson, as a Gaussian of variance e) and read noise in one draw.
        const float v = bias + gain * (e + std::sqrt(e + readVar) * z);
        // Adding 0.5 rounds to the nearest value; the clamp keeps strong negative noise at 0 and
        // the result at or below top.
        out[i] = static_cast<uint16_t>(std::clamp(v + 0.5f, 0.0f, top));
    }
    return true;
}
