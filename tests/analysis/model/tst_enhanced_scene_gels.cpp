// The enhanced detection on the virtual cabinet's DNA and protein gels at several exposures,
// held to the scenes' own truth (lanes, band rectangles, integrals and ladder weights).
#include "GelScore.h"
#include "ImageBuffer.h"
#include "SceneShot.h"
#include "SimScene.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisQuantifier.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

std::shared_ptr<SimScene> loadScene(const QString &id)
{
    QString error;
    auto scene = SceneShot::load(id, &error);
    if (!scene)
        qFatal("%s", qPrintable(error));
    return scene;
}

using SceneShot::capture;

// The scene's lanes inside `area` as truth, from the scene's own truth functions: half-height
// columns of each lane, each band's peak row with the gel's smile, and band integrals scaled by
// the light at the band when the gray follows the light (fluorescence, or gray of a stain); the
// optical density of a stain is relative to the light around it and so needs no scaling.
std::vector<GelScore::TruthLane> truthOf(const SimScene &scene, const QRect &area, bool scaleByLight)
{
    std::vector<GelScore::TruthLane> lanes;
    for (const SimLane &lane : scene.lanes) {
        if (lane.rect.x < area.left() || lane.rect.right() > area.right() + 1)
            continue;
        GelScore::TruthLane t;
        scene.laneEdges(lane, &t.left, &t.right);
        t.marker = lane.ladder;
        for (const SimBand &band : lane.bands) {
            GelScore::TruthBand b;
            double x, y;
            scene.bandCentre(band, &x, &y);
            b.centre = y;
            b.integral = band.integral * (scaleByLight ? scene.illumination(x + 0.5, y + 0.5) : 1.0);
            b.weight = band.weight;
            b.isolated = true;
            for (const SimBand &other : lane.bands) {
                const double gap = std::abs((other.rect.y + other.rect.height / 2) - (band.rect.y + band.rect.height / 2));
                if (&other != &band && gap < 4.0 * (other.rect.height + band.rect.height) / 5.0)
                    b.isolated = false;
            }
            t.bands.push_back(b);
        }
        std::sort(t.bands.begin(), t.bands.end(), [](const GelScore::TruthBand &p, const GelScore::TruthBand &q) { return p.centre < q.centre; });
        lanes.push_back(t);
    }
    std::sort(lanes.begin(), lanes.end(), [](const GelScore::TruthLane &p, const GelScore::TruthLane &q) { return p.left < q.left; });
    return lanes;
}

GelScore::Score detectAndScore(ImageBuffer &image, const QRect &area, bool darkBands, const std::vector<GelScore::TruthLane> &truth,
                               WzDetectionMethod::Method method, bool opticalDensity = false)
{
    WzAnalysisAreaList list;
    WzEnhancedDetection::Parameters params;
    params.opticalDensity = opticalDensity;
    list.setEnhancedParameters(params);
    list.setImageBuffer(&image);
    list.setBlackBand(darkBands);
    list.setDetectionMethod(method);
    const bool enhanced = method == WzDetectionMethod::Enhanced;
    if (!enhanced && truth.size() >= 2) {
        // The classic method subtracts one value: the gel between the first two lanes.
        const QRect gap(QPoint(int(std::ceil(truth[0].right + 3)), area.top()), QPoint(int(truth[1].left - 3), area.bottom()));
        list.setBackgroundValue(WzAnalysisQuantifier::calcBackgroundValue(&image, gap, 100));
        list.setSubtractBackground(true);
    }
    list.detectLanesInArea(list.addArea(area));
    // Scene integrals are in the scene's own units: errors are taken against the common scale.
    return GelScore::score(truth, GelScore::foundLanes(list, enhanced), 0.0, enhanced);
}

} // namespace

class TestEnhancedSceneGels : public QObject {
    Q_OBJECT
private slots:
    void scenesMeetTheGoals();
};

void TestEnhancedSceneGels::scenesMeetTheGoals()
{
    struct Shot {
        const char *scene;
        SimLight light;
        double ms;
        bool darkBands;
    };
    // UV transillumination of the DNA gel (bright bands), white light through the stained protein
    // gel (dark bands), each at half, once and twice its usual exposure (the white plate is bright:
    // at the open aperture a good exposure takes a small fraction of a millisecond).
    const Shot shots[] = {
        {"dna_gel", SimLight::UvPenetrate, 500, false},      {"dna_gel", SimLight::UvPenetrate, 1000, false},
        {"dna_gel", SimLight::UvPenetrate, 2000, false},     {"protein_gel", SimLight::WhiteDown, 0.03125, true},
        {"protein_gel", SimLight::WhiteDown, 0.0625, true}, {"protein_gel", SimLight::WhiteDown, 0.125, true},
    };
    GelScore::Score enhanced[2], classic[2]; // DNA, protein
    GelScore::Score density; // protein, integrating the optical density
    for (const Shot &shot : shots) {
        const auto scene = loadScene(shot.scene);
        ImageBuffer image;
        QVERIFY(capture(scene, shot.light, shot.ms, image));
        const SimRect &s = scene->sample;
        const QRect area(int(s.x) + 10, int(s.y) + 10, int(s.width) - 20, int(s.height) - 20);
        const std::vector<GelScore::TruthLane> truth = truthOf(*scene, area, true);
        QVERIFY(truth.size() >= 2);
        const GelScore::Score e = detectAndScore(image, area, shot.darkBands, truth, WzDetectionMethod::Enhanced);
        const GelScore::Score c = detectAndScore(image, area, shot.darkBands, truth, WzDetectionMethod::Classic);
        qInfo("%s %.0f ms enhanced: %s", shot.scene, shot.ms, qPrintable(e.summary()));
        qInfo("%s %.0f ms classic:  %s", shot.scene, shot.ms, qPrintable(c.summary()));
        enhanced[shot.darkBands].add(e);
        if (shot.darkBands)
            density.add(detectAndScore(image, area, true, truthOf(*scene, area, false), WzDetectionMethod::Enhanced, true));
        classic[shot.darkBands].add(c);
    }
    for (int i = 0; i < 2; ++i) {
        qInfo("%s enhanced: %s", i ? "protein" : "DNA", qPrintable(enhanced[i].summary()));
        qInfo("%s classic:  %s", i ? "protein" : "DNA", qPrintable(classic[i].summary()));
    }
    qInfo("protein enhanced, optical density: %s", qPrintable(density.summary()));
    // The DNA gel meets every goal; so does the protein gel when its integrals are taken in optical
    // density (light through a stain falls off exponentially with the stain's density, so its gray
    // does not follow the stain's amount; those figures are recorded above).
    const GelScore::Score *held[] = {&enhanced[0], &enhanced[1], &density};
    for (const GelScore::Score *e : held) {
        QVERIFY2(e->laneRecall() >= 0.98, qPrintable(e->summary()));
        QCOMPARE(e->falseLanes, 0);
        QVERIFY2(e->bandRecall() >= 0.97, qPrintable(e->summary()));
        QVERIFY2(e->bandPrecision() >= 0.97, qPrintable(e->summary()));
        QVERIFY2(!e->weightErrors.empty() && e->weightMedian() <= 0.02, qPrintable(e->summary()));
    }
    for (const GelScore::Score *e : {&enhanced[0], &density})
        QVERIFY2(e->integralMedian() <= 0.02 && e->integral95() <= 0.08, qPrintable(e->summary()));
}

QTEST_GUILESS_MAIN(TestEnhancedSceneGels)
#include "tst_enhanced_scene_gels.moc"
