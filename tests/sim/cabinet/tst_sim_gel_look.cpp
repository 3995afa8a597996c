// The renderer's gel physics against their truth: a lane's smear carries its stated share, the
// transilluminator follows its profile, pixels clip at the full well (and the saturation truth
// names them), bands smile at the gel's sides and a turned gel's bands sit where the truth says,
// and the look's wells, dye front, borders and spots leave the bands' sums alone.
#include "SimOptics.h"
#include "SimRenderer.h"
#include "SimScene.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// One fluorescent channel, a sample in the middle of the sensor that lets no lamp light through
// (only the stain glows), lanes at the given columns with a band each at row 1000 (height 20),
// plus `look` (extra top-level JSON fields).
std::shared_ptr<SimScene> fixture(const QString &look, const QList<int> &laneX, double background = 0,
                                  double smear = 0)
{
    QString lanes;
    for (int x : laneX)
        lanes += QString(R"({"x": %1, "y": 500, "width": 100, "height": 1200, "smear": %2,
                            "bands": [{"y": 1000, "height": 20, "integral": 1000000}]},)")
                     .arg(x).arg(smear);
    lanes.chop(1);
    const QString json = QString(R"({"name": "fixture", "weightUnit": "bp", "seed": 5,
        "sample": {"x": 344, "y": 250, "width": 2000, "height": 1700, "reflectance": 0.3,
                   "transmittance": 0, "texture": 0},
        "tray": {"transmittance": 0},
        "channels": [{"name": "stain", "kind": "fluorescent", "emissionNm": 590, "background": %1,
                      "excitation": {"uv_penetrate": 1.0}}],
        "lanes": [%2] %3})")
                             .arg(background).arg(lanes, look.isEmpty() ? QString() : ", " + look);
    auto scene = std::make_shared<SimScene>();
    QString error;
    if (!SimScene::parse(json.toUtf8(), "fixture", scene.get(), &error))
        qFatal("%s", qPrintable(error));
    return scene;
}

SimFrameRequest request(SimLight light, double ms)
{
    SimFrameRequest r;
    SimSegment seg;
    seg.state.light = light;
    seg.state.focusPosition = SimOptics::bestFocusForFloor(0);
    seg.durationMs = ms;
    r.segments = {seg};
    return r;
}

std::vector<float> signal(const std::shared_ptr<SimScene> &scene, SimLight light = SimLight::UvPenetrate)
{
    SimRenderer r;
    r.setScene(scene);
    std::vector<float> e;
    if (!r.renderSignal(request(light, 1000), &e))
        qFatal("renderSignal refused the request");
    return e;
}

double sum(const std::vector<float> &e, int x0, int y0, int x1, int y1)
{
    double s = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            s += e[static_cast<size_t>(y) * SimGeometry::kSensorWidth + x];
    return s;
}

// Intensity-weighted centre of a window.
QPointF centroid(const std::vector<float> &e, int x0, int y0, int x1, int y1)
{
    double s = 0, sx = 0, sy = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double v = e[static_cast<size_t>(y) * SimGeometry::kSensorWidth + x];
            s += v;
            sx += v * x;
            sy += v * y;
        }
    return {sx / s, sy / s};
}

} // namespace

class TestSimGelLook : public QObject {
    Q_OBJECT
private slots:
    void smearCarriesItsShare();
    void transilluminationFollowsItsProfile();
    void pixelsClipAtTheFullWell();
    void bandsSmileTowardTheSides();
    void turnedGelKeepsBandsOnTheirTruth();
    void lookLeavesTheBandSumsAlone();
    void westernBlotSaturatesOnlyItsStrongestTarget();
    void prestainedMarkerShowsItsColours();
};

void TestSimGelLook::smearCarriesItsShare()
{
    const double share = 0.25;
    const auto clean = fixture("", {1294});
    const auto smeared = fixture("", {1294}, 0, share);
    const std::vector<float> a = signal(clean), b = signal(smeared);
    // The whole lane's signal, bands and smear: the smear is the stated share of it.
    const double total = sum(b, 1290, 490, 1400, 1710), bands = sum(a, 1290, 490, 1400, 1710);
    QVERIFY2(std::abs((total - bands) / total - share) < 0.002, qPrintable(QString::number((total - bands) / total)));
    QVERIFY(std::abs((total - bands) / smeared->smearIntegral(smeared->lanes[0], 0) - 1.0) < 0.002);
    // Heaviest under the wells, thinner at the bottom, nothing beside the lane.
    QVERIFY(sum(b, 1310, 520, 1380, 560) > 2 * sum(b, 1310, 1600, 1380, 1640));
    QCOMPARE(sum(b, 1200, 500, 1280, 1700), 0.0);
}

void TestSimGelLook::transilluminationFollowsItsProfile()
{
    const auto scene = fixture(R"("illumination": {"falloff": 0.3})", {1294}, 100);
    QCOMPARE(scene->illumination(1344, 1100), 1.0);
    QVERIFY(std::abs(scene->illumination(344, 250) - 0.7) < 1e-9); // a corner of the sample
    const std::vector<float> e = signal(scene);
    const double centre = e[static_cast<size_t>(1100) * SimGeometry::kSensorWidth + 1344];
    const QList<QPoint> points = {{400, 300}, {2300, 1900}, {800, 1100}, {1344, 300}, {2000, 700}};
    for (const QPoint &p : points) {
        const double measured = e[static_cast<size_t>(p.y()) * SimGeometry::kSensorWidth + p.x()] / centre;
        const double truth = scene->illumination(p.x() + 0.5, p.y() + 0.5) / scene->illumination(1344.5, 1100.5);
        QVERIFY2(std::abs(measured - truth) < 1e-3, qPrintable(QString("(%1, %2): %3 vs %4").arg(p.x()).arg(p.y()).arg(measured).arg(truth)));
    }
    // Lights from above are not the transilluminator's.
    const std::vector<float> above = signal(fixture(R"("illumination": {"falloff": 0.3})", {1294}), SimLight::WhiteUp);
    const double corner = above[static_cast<size_t>(300) * SimGeometry::kSensorWidth + 400];
    QVERIFY(std::abs(corner / above[static_cast<size_t>(1100) * SimGeometry::kSensorWidth + 1344] - 1.0) < 1e-3);
}

void TestSimGelLook::pixelsClipAtTheFullWell()
{
    const auto scene = fixture(R"("fullWell": 50000)", {600, 1294, 2000}, 100);
    SimRenderer r;
    r.setScene(scene);
    QCOMPARE(r.fullWell(), 50000.0);
    // Long enough that the bands clip and the gel does not.
    SimFrameRequest q = request(SimLight::UvPenetrate, 60000);
    q.defectCorrection = true;
    std::vector<uint8_t> truth;
    QVERIFY(r.renderSaturation(q, &truth));
    for (bool noise : {false, true}) {
        q.noise = noise;
        std::vector<uint16_t> frame(truth.size());
        QVERIFY(r.render(q, frame.data(), frame.size()));
        size_t clipped = 0, missed = 0, extra = 0;
        for (size_t i = 0; i < frame.size(); ++i) {
            QVERIFY(frame[i] <= 50000);
            clipped += truth[i];
            missed += truth[i] && frame[i] != 50000;
            extra += !truth[i] && frame[i] == 50000;
        }
        // Every band has a clipped core (about 85 x 7 pixels); each pixel of the truth reads the
        // full well, and with noise only a fringe of pixels just below it joins them.
        QVERIFY2(clipped > 3 * 300 && clipped < 3 * 2000, qPrintable(QString::number(clipped)));
        QCOMPARE(missed, size_t(0));
        QVERIFY2(noise ? extra < clipped / 5 : extra == 0, qPrintable(QString("%1 of %2").arg(extra).arg(clipped)));
    }
    // Without a stated full well, the ADC's 65535 is the limit.
    SimRenderer plain;
    plain.setScene(fixture("", {1294}));
    QCOMPARE(plain.fullWell(), 65535.0);
}

void TestSimGelLook::bandsSmileTowardTheSides()
{
    const auto scene = fixture(R"("smile": 12)", {400, 1294, 2200});
    QCOMPARE(scene->smileOffset(1344), 0.0);
    QCOMPARE(scene->smileOffset(344), -12.0); // the sample's left edge
    const std::vector<float> e = signal(scene);
    for (const SimLane &lane : scene->lanes) {
        double tx, ty;
        scene->bandCentre(lane.bands[0], &tx, &ty);
        const QPointF c = centroid(e, int(lane.rect.x), 950, int(lane.rect.right()), 1050);
        QVERIFY2(std::abs(c.y() - ty) < 0.2 && std::abs(c.x() - tx) < 0.2,
                 qPrintable(QString("lane at %1: (%2, %3), truth (%4, %5)").arg(lane.rect.x).arg(c.x()).arg(c.y()).arg(tx).arg(ty)));
    }
    // The side lanes run late by nearly the whole smile; the middle lane does not.
    double y0, y1, y2, x;
    scene->bandCentre(scene->lanes[0].bands[0], &x, &y0);
    scene->bandCentre(scene->lanes[1].bands[0], &x, &y1);
    scene->bandCentre(scene->lanes[2].bands[0], &x, &y2);
    QVERIFY(y1 - y0 > 8 && y1 - y2 > 8 && std::abs(y1 - 1009.5) < 0.05);
    // The band's sum stays its integral.
    QVERIFY(std::abs(sum(e, 400, 950, 500, 1050) / 1e6 - 1.0) < 1e-4);
}

void TestSimGelLook::turnedGelKeepsBandsOnTheirTruth()
{
    const auto scene = fixture(R"("rotation": 2, "smile": 6)", {500, 1294, 2100});
    const std::vector<float> e = signal(scene);
    for (const SimLane &lane : scene->lanes) {
        double tx, ty;
        scene->bandCentre(lane.bands[0], &tx, &ty);
        const QPointF c = centroid(e, int(tx) - 70, int(ty) - 30, int(tx) + 70, int(ty) + 30);
        QVERIFY2(std::abs(c.y() - ty) < 0.3 && std::abs(c.x() - tx) < 0.3,
                 qPrintable(QString("lane at %1: (%2, %3), truth (%4, %5)").arg(lane.rect.x).arg(c.x()).arg(c.y()).arg(tx).arg(ty)));
        QVERIFY(std::abs(sum(e, int(tx) - 70, int(ty) - 30, int(tx) + 70, int(ty) + 30) / 1e6 - 1.0) < 0.002);
    }
    // A 2 degree turn moves the outer bands by about +-28 rows against the middle one.
    double xl, yl, xr, yr;
    scene->bandCentre(scene->lanes[0].bands[0], &xl, &yl);
    scene->bandCentre(scene->lanes[2].bands[0], &xr, &yr);
    QVERIFY2(std::abs((yr - yl) / (xr - xl) - std::tan(2 * M_PI / 180)) < 0.002, qPrintable(QString::number((yr - yl) / (xr - xl))));
}

void TestSimGelLook::lookLeavesTheBandSumsAlone()
{
    // Wells, dye front, borders and dust kept off the lanes change the gel, not the bands: the
    // band windows are the clean gel's, and the band alone is the truth's background away.
    const QString look = R"("wells": {"height": 20, "gap": 20, "glow": 0.2}, "dyeFront": {"y": 1600},
                           "border": {"width": 12}, "spots": {"count": 30, "avoidLanes": true})";
    const auto clean = fixture("", {600, 1294, 2000}, 100);
    const auto gel = fixture(look, {600, 1294, 2000}, 100);
    QCOMPARE(int(gel->spots().size()), 30);
    const std::vector<float> a = signal(clean), b = signal(gel);
    const std::vector<float> background = signal(std::make_shared<SimScene>(gel->backgroundOnly()));
    for (const SimLane &lane : gel->lanes) {
        const int x0 = int(lane.rect.x), x1 = int(lane.rect.right());
        QVERIFY(std::abs(sum(b, x0, 990, x1, 1020) / sum(a, x0, 990, x1, 1020) - 1.0) < 1e-6);
        // The band alone: the frame less the scene's own background is the band's integral.
        QVERIFY(std::abs((sum(b, x0, 990, x1, 1020) - sum(background, x0, 990, x1, 1020)) / 1e6 - 1.0) < 1e-4);
        // The well is a dark slot in the gel's glow; the dye front dims the lane's bottom.
        QVERIFY(sum(b, x0 + 10, 465, x1 - 10, 475) < 0.3 * sum(a, x0 + 10, 465, x1 - 10, 475));
        QVERIFY(sum(b, x0 + 10, 1596, x1 - 10, 1604) < 0.8 * sum(a, x0 + 10, 1596, x1 - 10, 1604));
    }
    // Dust glows; the gel's border glows more than its middle.
    int brighter = 0;
    for (const SimSpot &s : gel->spots())
        brighter += s.strength > 0 && b[static_cast<size_t>(s.y) * SimGeometry::kSensorWidth + int(s.x)] > 200;
    QVERIFY(brighter >= 15);
    QVERIFY(b[static_cast<size_t>(1100) * SimGeometry::kSensorWidth + 345] > 1.2 * a[static_cast<size_t>(1100) * SimGeometry::kSensorWidth + 345]);
}

void TestSimGelLook::westernBlotSaturatesOnlyItsStrongestTarget()
{
    // The blot's 16-fold lane clips at an exposure that leaves every other band, the loading
    // controls included, below the full well.
    auto scene = std::make_shared<SimScene>();
    QString error;
    QVERIFY2(SimScene::loadBuiltin("western_blot", scene.get(), &error), qPrintable(error));
    SimRenderer r;
    r.setScene(scene);
    QVERIFY(r.fullWell() < 65535);
    SimFrameRequest q = request(SimLight::Off, 150000);
    q.defectCorrection = true;
    std::vector<uint8_t> saturated;
    QVERIFY(r.renderSaturation(q, &saturated));
    size_t strongest = 0;
    double strongestIntegral = 0;
    for (size_t i = 0; i < scene->lanes.size(); ++i)
        for (const SimBand &b : scene->lanes[i].bands)
            if (b.integral > strongestIntegral && b.channel == scene->channelIndex("ecl")) {
                strongestIntegral = b.integral;
                strongest = i;
            }
    for (size_t i = 0; i < scene->lanes.size(); ++i) {
        const SimRect &lane = scene->lanes[i].rect;
        size_t count = 0;
        for (int y = int(lane.y); y < int(lane.bottom()); ++y)
            for (int x = int(lane.x); x < int(lane.right()); ++x)
                count += saturated[static_cast<size_t>(y) * SimGeometry::kSensorWidth + x];
        QVERIFY2(i == strongest ? count > 200 : count == 0, qPrintable(QString("lane %1: %2 pixels").arg(i).arg(count)));
    }
}

void TestSimGelLook::prestainedMarkerShowsItsColours()
{
    // The blot's marker is blue (absorbs near 600 nm) with red reference bands (near 530 nm): with
    // no filter all bands are dark alike; a green filter darkens the red ones most, an orange
    // filter the blue ones.
    auto scene = std::make_shared<SimScene>();
    QVERIFY(SimScene::loadBuiltin("western_blot", scene.get(), nullptr));
    const SimLane &marker = scene->lanes[0];
    const SimBand *red = nullptr, *blue = nullptr;
    for (const SimBand &b : marker.bands) {
        if (b.weight == 75)
            red = &b;
        if (b.weight == 100)
            blue = &b;
    }
    QVERIFY(red && blue && red->integral == blue->integral);
    QCOMPARE(scene->channels[size_t(red->channel)].name, QString("prestained_red"));
    SimRenderer r;
    r.setScene(scene);
    // Optical density of a band's middle rows against the membrane just below it.
    auto density = [&](const SimBand &band, int filterNm) {
        SimFrameRequest q = request(SimLight::WhiteUp, 100);
        q.filterNm[1] = filterNm;
        q.segments[0].state.filter = 1;
        std::vector<float> e;
        r.renderSignal(q, &e);
        const int x0 = int(marker.rect.x) + 20, x1 = int(marker.rect.right()) - 20;
        const int c = int(band.rect.y + band.rect.height / 2);
        return -std::log10(sum(e, x0, c - 3, x1, c + 3) / sum(e, x0, c + 40, x1, c + 46));
    };
    const double grey = density(*red, 0) / density(*blue, 0);
    QVERIFY2(std::abs(grey - 1.0) < 0.05, qPrintable(QString::number(grey)));
    QVERIFY(density(*red, 530) > 2 * density(*blue, 530));
    QVERIFY(density(*blue, 590) > 2 * density(*red, 590));
}

QTEST_GUILESS_MAIN(TestSimGelLook)
#include "tst_sim_gel_look.moc"
