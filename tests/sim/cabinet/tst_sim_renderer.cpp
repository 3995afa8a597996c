// Frame physics of the renderer: bias, linearity, binning, saturation, noise, blur against the
// focus, the light paths (epi disc, filters, open door), dark current, band integrals and the
// brightness levels auto exposure relies on.
#include "SimOptics.h"
#include "SimRenderer.h"
#include "SimScene.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace {

std::shared_ptr<SimScene> scene(const QString &id)
{
    auto s = std::make_shared<SimScene>();
    QString error;
    if (!SimScene::loadBuiltin(id, s.get(), &error))
        qFatal("%s", qPrintable(error));
    return s;
}

SimFrameRequest request(SimLight light, double ms, int bin, int filter = 0, int aperture = 6)
{
    SimFrameRequest r;
    r.binX = r.binY = bin;
    SimSegment seg;
    seg.state.light = light;
    seg.state.filter = filter;
    seg.state.aperture = aperture;
    seg.state.focusPosition = SimOptics::bestFocusForFloor(0);
    seg.durationMs = ms;
    r.segments = {seg};
    for (int i = 0; i < SimGeometry::kFilterCount; ++i)
        r.filterNm[i] = SimOptics::defaultFilterNm(i);
    return r;
}

std::vector<uint16_t> render(SimRenderer &renderer, const SimFrameRequest &r)
{
    std::vector<uint16_t> frame(static_cast<size_t>(r.outWidth()) * r.outHeight());
    if (!renderer.render(r, frame.data(), frame.size()))
        qFatal("render refused the request");
    return frame;
}

double mean(const std::vector<uint16_t> &f)
{
    return std::accumulate(f.begin(), f.end(), 0.0) / f.size();
}

// Mean of a window given in output pixels.
double windowMean(const std::vector<uint16_t> &f, int w, int x0, int y0, int x1, int y1)
{
    double s = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            s += f[static_cast<size_t>(y) * w + x];
    return s / ((x1 - x0) * (y1 - y0));
}

// Sum of neighbour differences: grows with sharp detail, shrinks with blur.
double sharpness(const std::vector<uint16_t> &f, int w, int h)
{
    double s = 0;
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            const int p = f[static_cast<size_t>(y) * w + x];
            s += std::abs(p - f[static_cast<size_t>(y) * w + x + 1]) + std::abs(p - f[static_cast<size_t>(y + 1) * w + x]);
        }
    return s;
}

} // namespace

class TestSimRenderer : public QObject {
    Q_OBJECT
private slots:
    void darkFrameSitsAtTheBias();
    void signalIsLinearInExposureAndAperture();
    void binningSumsTheSquare();
    void brightLightSaturatesWithoutWrapping();
    void sameRequestGivesSameFrame();
    void noiseFollowsShotAndReadNoise();
    void sharpnessPeaksAtBestFocus();
    void epiLightShowsABrightDisc();
    void fluorescenceNeedsTheMatchingFilter();
    void openDoorFloodsTheFrame();
    void darkCurrentRisesWithTemperature();
    void bandSignalMatchesGroundTruth();
    void exposureSegmentsAddUp();
    void drawerOutTakesTheSampleAway();
    void autoExposureLevels();
    void proteinPlanPreviewShowsTheGelWellLit();
    void invalidRequestsAreRefused();
};

void TestSimRenderer::darkFrameSitsAtTheBias()
{
    SimRenderer r;
    r.setScene(scene("dna_gel"));
    const auto f = render(r, request(SimLight::Off, 10, 4));
    QVERIFY(std::abs(mean(f) - 30.0) < 1.0);
}

void TestSimRenderer::signalIsLinearInExposureAndAperture()
{
    SimRenderer r;
    r.setScene(scene("protein_gel"));
    // The white plate below is bright: fractions of a millisecond at aperture 3.
    const double s10 = mean(render(r, request(SimLight::WhiteDown, 0.0625, 1, 0, 3))) - 30;
    const double s20 = mean(render(r, request(SimLight::WhiteDown, 0.125, 1, 0, 3))) - 30;
    const double s40 = mean(render(r, request(SimLight::WhiteDown, 0.25, 1, 0, 3))) - 30;
    QVERIFY2(std::abs(s20 / s10 - 2.0) < 0.04, qPrintable(QString::number(s20 / s10)));
    QVERIFY2(std::abs(s40 / s10 - 4.0) < 0.08, qPrintable(QString::number(s40 / s10)));
    // Two stops down: a quarter of the light.
    const double s20a0 = mean(render(r, request(SimLight::WhiteDown, 0.125, 1, 0, 0))) - 30;
    QVERIFY2(std::abs(s20a0 / s20 - 0.25) < 0.01, qPrintable(QString::number(s20a0 / s20)));
}

void TestSimRenderer::binningSumsTheSquare()
{
    SimRenderer r;
    r.setScene(scene("chemi_blot"));
    auto q1 = request(SimLight::WhiteUp, 5, 1);
    auto q2 = request(SimLight::WhiteUp, 5, 2);
    auto q4 = request(SimLight::WhiteUp, 5, 4);
    const auto f1 = render(r, q1), f2 = render(r, q2), f4 = render(r, q4);
    QCOMPARE(q2.outWidth(), 1344);
    QCOMPARE(q4.outHeight(), 550);
    const double m1 = mean(f1) - 30, m2 = mean(f2) - 30, m4 = mean(f4) - 30;
    QVERIFY2(std::abs(m2 / m1 - 4.0) < 0.08, qPrintable(QString::number(m2 / m1)));
    QVERIFY2(std::abs(m4 / m1 - 16.0) < 0.32, qPrintable(QString::number(m4 / m1)));
    // Binning 3 drops the rows and columns that do not fill a square.
    auto q3 = request(SimLight::WhiteUp, 5, 3);
    QCOMPARE(q3.outWidth(), 896);
    QCOMPARE(q3.outHeight(), 733);
}

void TestSimRenderer::brightLightSaturatesWithoutWrapping()
{
    SimRenderer r;
    r.setScene(scene("protein_gel"));
    const auto f = render(r, request(SimLight::WhiteDown, 5000, 4));
    // The scene's sensor clips at its full well, below the converter's 65535.
    const double full = r.fullWell();
    QVERIFY(full > 30000 && full < 65535);
    QCOMPARE(int(*std::max_element(f.begin(), f.end())), int(full));
    // The bright tray around the gel is saturated everywhere, not wrapped to small values.
    QCOMPARE(windowMean(f, 672, 5, 5, 60, 60), full);
}

void TestSimRenderer::sameRequestGivesSameFrame()
{
    SimRenderer r;
    r.setScene(scene("dna_gel"));
    auto q = request(SimLight::UvPenetrate, 200, 2);
    q.seed = 7;
    QVERIFY(render(r, q) == render(r, q));
    auto other = q;
    other.frameIndex = 1;
    QVERIFY(render(r, q) != render(r, other));
}

void TestSimRenderer::noiseFollowsShotAndReadNoise()
{
    // An open door floods the frame evenly: its spread is the noise alone.
    SimRenderer r;
    r.setScene(scene("dna_gel"));
    auto q = request(SimLight::Off, 2, 4);
    q.segments[0].state.doorOpen = true;
    q.segments[0].state.aperture = 0;
    q.x = 1000;
    q.y = 1000;
    q.width = q.height = 400;
    const auto f = render(r, q);
    const double m = mean(f);
    double var = 0;
    for (uint16_t v : f)
        var += (v - m) * (v - m);
    var /= f.size();
    const double expected = (m - 30) + q.readNoise * q.readNoise; // gain 1: variance = electrons + read^2
    QVERIFY2(m > 1000 && m < 60000, qPrintable(QString::number(m)));
    QVERIFY2(std::abs(var / expected - 1.0) < 0.1, qPrintable(QString("%1 vs %2").arg(var).arg(expected)));
}

void TestSimRenderer::sharpnessPeaksAtBestFocus()
{
    SimRenderer r;
    r.setScene(scene("chemi_blot"));
    const double best = SimOptics::bestFocusForFloor(0);
    std::vector<std::pair<double, double>> curve;
    for (int pos = 0; pos <= 12000; pos += 250) {
        auto q = request(SimLight::WhiteUp, 10, 4);
        q.segments[0].state.focusPosition = pos;
        const auto f = render(r, q);
        curve.emplace_back(pos, sharpness(f, q.outWidth(), q.outHeight()));
    }
    const auto peak = std::max_element(curve.begin(), curve.end(),
                                       [](const auto &a, const auto &b) { return a.second < b.second; });
    // Within a binned pixel of blur the preview cannot tell positions apart (400 steps at binning 4).
    QVERIFY2(std::abs(peak->first - best) <= 400, qPrintable(QString::number(peak->first)));
    double lo = 1e9, hi = -1e9;
    for (const auto &p : curve)
        if (p.second >= peak->second / 2) {
            lo = std::min(lo, p.first);
            hi = std::max(hi, p.first);
        }
    QVERIFY2(hi - lo >= 3000, qPrintable(QString("width at half height %1").arg(hi - lo)));
    // Far from focus the detail is gone (the measure falls well below half).
    QVERIFY(curve.back().second < peak->second / 2);
}

void TestSimRenderer::epiLightShowsABrightDisc()
{
    SimRenderer r;
    r.setScene(scene("fluor_3colour"));
    const auto f = render(r, request(SimLight::Red, 50, 4, 0));
    const double centre = windowMean(f, 672, 300, 250, 372, 300);
    const double corner = windowMean(f, 672, 5, 5, 60, 60);
    QVERIFY2(centre > 3 * corner, qPrintable(QString("%1 vs %2").arg(centre).arg(corner)));
}

void TestSimRenderer::fluorescenceNeedsTheMatchingFilter()
{
    auto s = scene("fluor_3colour");
    SimRenderer r;
    r.setScene(s);
    // A far-red band of the first sample lane stands out through 690 nm (position 1), not through
    // 530 nm (2), nor under the green excitation: band minus the membrane just below it.
    const SimBand &band = s->lanes[1].bands[0];
    auto contrast = [&](SimLight light, int filter) {
        auto q = request(light, 500, 1, filter);
        std::vector<float> e;
        if (!r.renderSignal(q, &e))
            return -1.0;
        double diff = 0;
        for (int y = int(band.rect.y); y < int(band.rect.bottom()); ++y)
            for (int x = int(band.rect.x); x < int(band.rect.right()); ++x)
                diff += e[size_t(y) * SimGeometry::kSensorWidth + x] - e[size_t(y + 60) * SimGeometry::kSensorWidth + x];
        return diff;
    };
    const double matched = contrast(SimLight::Red, 1);
    QVERIFY(matched > 0);
    QVERIFY(matched > 20 * std::abs(contrast(SimLight::Red, 2)));
    QVERIFY(matched > 20 * std::abs(contrast(SimLight::Green, 1)));
}

void TestSimRenderer::openDoorFloodsTheFrame()
{
    SimRenderer r;
    r.setScene(scene("chemi_blot"));
    auto q = request(SimLight::Off, 100, 4);
    const double closed = mean(render(r, q));
    q.segments[0].state.doorOpen = true;
    const auto open = render(r, q);
    QVERIFY(closed < 100);
    QCOMPARE(int(*std::min_element(open.begin(), open.end())), int(r.fullWell()));
}

void TestSimRenderer::darkCurrentRisesWithTemperature()
{
    SimRenderer r;
    r.setScene(scene("dna_gel"));
    auto q = request(SimLight::Off, 60000, 4);
    q.defectCorrection = true;
    q.sensorCelsius = -30;
    const double cold = mean(render(r, q)) - 30;
    q.sensorCelsius = 0;
    const double warm = mean(render(r, q)) - 30;
    QVERIFY(cold > 0.5 && warm > 10 * cold);
    QVERIFY(std::abs(warm / cold - std::pow(2.0, 30 / 6.5)) < 0.15 * std::pow(2.0, 30 / 6.5));
    // Hot pixels stand out of a long dark frame unless the camera hides them.
    q.sensorCelsius = -30;
    q.defectCorrection = false;
    const auto withDefects = render(r, q);
    QVERIFY(*std::max_element(withDefects.begin(), withDefects.end()) > 30 + 50 * cold);
}

void TestSimRenderer::bandSignalMatchesGroundTruth()
{
    auto s = scene("dna_gel");
    SimRenderer r;
    r.setScene(s);
    const SimBand &band = s->lanes[1].bands[0];
    const double excitation = s->channels[0].excitation[int(SimLight::UvPenetrate)];
    auto q = request(SimLight::UvPenetrate, 1000, 1, 0);
    std::vector<float> e;
    QVERIFY(r.renderSignal(q, &e));
    // Sum over the band minus the gel's glow, taken beside the band in the same lane. The band
    // sits where the gel's smile moves it, under the transilluminator's light there.
    double cx, cy;
    s->bandCentre(band, &cx, &cy);
    const int x0 = int(band.rect.x + 0.5), x1 = int(band.rect.right() + 0.5);
    const int y0 = int(std::floor(cy + 0.5 - band.rect.height / 2 - 2)), y1 = int(std::ceil(cy + 0.5 + band.rect.height / 2 + 2));
    double sum = 0, bg = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            sum += e[static_cast<size_t>(y) * SimGeometry::kSensorWidth + x];
            bg += e[static_cast<size_t>(y + 60) * SimGeometry::kSensorWidth + x];
        }
    const double expected = band.integral * excitation * SimOptics::filterPass(0, 590) * s->illumination(cx + 0.5, cy + 0.5);
    QVERIFY2(std::abs((sum - bg) / expected - 1.0) < 0.03, qPrintable(QString("%1 vs %2").arg(sum - bg).arg(expected)));
}

void TestSimRenderer::exposureSegmentsAddUp()
{
    SimRenderer r;
    r.setScene(scene("protein_gel"));
    auto whole = request(SimLight::WhiteDown, 1, 1, 0, 0);
    whole.noise = false;
    auto split = whole;
    SimSegment dark = split.segments[0];
    dark.state.light = SimLight::Off;
    split.segments[0].durationMs = 0.5;
    dark.durationMs = 0.5;
    split.segments.push_back(dark);
    const double full = mean(render(r, whole)) - 30;
    const double halfLit = mean(render(r, split)) - 30;
    QVERIFY(std::abs(halfLit / full - 0.5) < 0.01);
}

void TestSimRenderer::drawerOutTakesTheSampleAway()
{
    SimRenderer r;
    r.setScene(scene("protein_gel"));
    auto q = request(SimLight::WhiteUp, 20, 4);
    const double in = mean(render(r, q));
    q.segments[0].state.drawerOut = 1.0;
    const double out = mean(render(r, q));
    QVERIFY(in > 1000 && out < 40);
}

void TestSimRenderer::autoExposureLevels()
{
    // Auto exposure's first test frame (binning 2, 100 ms) must see a bright detail more than 800
    // levels above the mean under white light from above and not in the dark of a chemiluminescent
    // blot, whose second test frame (binning 4, 5 s) must then show its bands.
    auto spread = [](const std::vector<uint16_t> &f) {
        return *std::max_element(f.begin(), f.end()) - mean(f);
    };
    SimRenderer white;
    white.setScene(scene("chemi_blot"));
    auto q = request(SimLight::WhiteUp, 100, 2);
    q.defectCorrection = true;
    QVERIFY(spread(render(white, q)) > 800);

    // Through the protein gel on the white plate (aperture 0) that test frame is clipped flat at
    // the full well, which auto exposure answers with 1 ms: the plan's own, well exposed time.
    white.setScene(scene("protein_gel"));
    auto plate = request(SimLight::WhiteDown, 100, 2, 0, 0);
    plate.defectCorrection = true;
    const auto flat = render(white, plate);
    const auto [low, high] = std::minmax_element(flat.begin(), flat.end());
    QCOMPARE(int(*low), int(white.fullWell()));
    QCOMPARE(int(*high), int(white.fullWell()));

    SimRenderer chemi;
    chemi.setScene(scene("chemi_blot"));
    auto pass1 = request(SimLight::Off, 100, 2);
    pass1.defectCorrection = true;
    QVERIFY(spread(render(chemi, pass1)) <= 800);
    auto pass2 = request(SimLight::Off, 5000, 4);
    pass2.defectCorrection = true;
    const double d2 = spread(render(chemi, pass2));
    const double exposureMs = 1536000000.0 / d2; // the second pass's answer at capture binning 1
    QVERIFY2(exposureMs > 5000 && exposureMs < 30 * 60000, qPrintable(QString::number(exposureMs)));
}

// The protein plan's own settings (1 ms, aperture 0, binning 1, white plate below): the gel
// fills a good part of the range, nothing is clipped, and its bands stand out dark.
void TestSimRenderer::proteinPlanPreviewShowsTheGelWellLit()
{
    SimRenderer r;
    const auto gel = scene("protein_gel");
    r.setScene(gel);
    const auto f = render(r, request(SimLight::WhiteDown, 1, 1, 0, 0));
    const double m = mean(f);
    QVERIFY2(m > 12000 && m < 40000, qPrintable(QString::number(m)));
    const int top = *std::max_element(f.begin(), f.end());
    QVERIFY2(top < r.fullWell(), qPrintable(QString::number(top)));
    // Each lane's strongest band against the same lane's gel well below it.
    const int w = SimGeometry::kSensorWidth;
    for (const SimLane &lane : gel->lanes) {
        const SimBand *band = &lane.bands.front();
        for (const SimBand &b : lane.bands)
            if (b.integral > band->integral)
                band = &b;
        const SimRect &br = band->rect;
        const int x0 = int(br.x + br.width * 0.3), x1 = int(br.x + br.width * 0.7);
        const int y = int(br.y + br.height / 2);
        const double inBand = windowMean(f, w, x0, y - 2, x1, y + 3);
        double clear = 0;
        for (int dy = 40; dy < 400 && clear == 0; dy += 10) {
            const double below = br.y + br.height + dy;
            bool free = below + 5 < lane.rect.y + lane.rect.height;
            for (const SimBand &b : lane.bands)
                free = free && (below + 5 < b.rect.y || below > b.rect.y + b.rect.height + 20);
            if (free)
                clear = windowMean(f, w, x0, int(below), x1, int(below) + 5);
        }
        QVERIFY(clear > 0);
        QVERIFY2(inBand < 0.9 * clear && inBand > 1000,
                 qPrintable(QString("band %1 gel %2").arg(inBand).arg(clear)));
    }
}

void TestSimRenderer::invalidRequestsAreRefused()
{
    SimRenderer r;
    r.setScene(scene("dna_gel"));
    std::vector<uint16_t> out(10);
    auto q = request(SimLight::Off, 10, 1);
    q.x = 2000; // region past the sensor's right edge
    QVERIFY(!r.render(q, out.data(), out.size()));
    auto small = request(SimLight::Off, 10, 4);
    QVERIFY(!r.render(small, out.data(), out.size())); // buffer too small
    auto badBin = request(SimLight::Off, 10, 0);
    QVERIFY(!SimRenderer::validRequest(badBin));
}

QTEST_GUILESS_MAIN(TestSimRenderer)
#include "tst_sim_renderer.moc"
