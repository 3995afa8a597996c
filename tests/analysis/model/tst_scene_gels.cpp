// Detection and quantification of the virtual cabinet's DNA gel, held to the scene's truth.
#include "ImageBuffer.h"
#include "SceneShot.h"
#include "SimScene.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisQuantifier.h"
#include "WzBand.h"
#include "WzLane.h"

#include <QtTest>

#include <cmath>
#include <memory>
#include <numeric>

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

const SimLane *truthLaneAt(const SimScene &scene, double x)
{
    for (const SimLane &lane : scene.lanes) {
        if (x >= lane.rect.x && x < lane.rect.right())
            return &lane;
    }
    return nullptr;
}

// Lanes rise over a tenth of their width on each side: the columns where they reach half height.
std::pair<double, double> midShoulders(const SimScene &scene, const SimLane &lane)
{
    double left, right;
    scene.laneEdges(lane, &left, &right);
    return {left, right};
}

// Row of a band's maximum on the sensor (the gel's smile included).
double truthCentre(const SimScene &scene, const SimBand &band)
{
    double x, y;
    scene.bandCentre(band, &x, &y);
    return y;
}

// Relative transillumination at a band's centre.
double truthLight(const SimScene &scene, const SimBand &band)
{
    double x, y;
    scene.bandCentre(band, &x, &y);
    return scene.illumination(x + 0.5, y + 0.5);
}

} // namespace

class TestSceneGels : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lanesAndBandsMatchTheScene();
    void ladderCalibratesTheOtherLadder();
    void amountsFollowTheBandIntegrals();
    void equallyLoadedLanesAreAllFound();
    void proteinGelDarkBandsSitOnTheirRows();

private:
    std::shared_ptr<SimScene> m_scene;
    ImageBuffer m_image;
    WzAnalysisAreaList m_list;
    QList<const SimLane *> m_truth; // truth lane of each found lane
};

void TestSceneGels::initTestCase()
{
    m_scene = loadScene("dna_gel");
    // UV transillumination for one second: bright bands, nothing saturated.
    QVERIFY(capture(m_scene, SimLight::UvPenetrate, 1000, m_image));
    m_list.setImageBuffer(&m_image);
    const SimRect &s = m_scene->sample;
    WzAnalysisArea *area = m_list.addArea(QRect(int(s.x) + 10, int(s.y) + 10, int(s.width) - 20, int(s.height) - 20));
    m_list.detectLanesInArea(area);
    for (const WzLane *lane : area->lanes())
        m_truth.append(truthLaneAt(*m_scene, lane->imageRect().center().x()));
    // The gel's own glow, between the first two lanes.
    const int background = WzAnalysisQuantifier::calcBackgroundValue(&m_image, QRect(QPoint(530, 400), QPoint(556, 1800)), 100);
    QVERIFY(background > 30);
    m_list.setBackgroundValue(background);
    m_list.setSubtractBackground(true);
}

void TestSceneGels::lanesAndBandsMatchTheScene()
{
    const QList<WzLane *> &lanes = m_list.firstArea()->lanes();
    // The edge threshold keeps the two ladders and the strongest sample lane; the lightly loaded
    // lanes (a tenth of a ladder's gray) stay below it.
    QCOMPARE(lanes.size(), 3);
    for (int i = 0; i < lanes.size(); ++i) {
        const SimLane *truth = m_truth.at(i);
        QVERIFY(truth);
        const QRect found = lanes.at(i)->imageRect();
        // Inside the lane's soft shoulders, covering most of it.
        QVERIFY2(found.left() >= truth->rect.x - 2 && found.right() <= truth->rect.right() + 1
                     && found.width() >= 0.85 * truth->rect.width,
                 qPrintable(QStringLiteral("lane %1: %2…%3").arg(i).arg(found.left()).arg(found.right())));
        const QList<WzBand *> &bands = lanes.at(i)->bands();
        QCOMPARE(bands.size(), int(truth->bands.size()));
        for (int j = 0; j < bands.size(); ++j) {
            const double centre = truthCentre(*m_scene, truth->bands.at(size_t(j)));
            QVERIFY2(qAbs(bands.at(j)->peakRow() - centre) <= 2,
                     qPrintable(QStringLiteral("lane %1 band %2: peak %3, truth %4").arg(i).arg(j).arg(bands.at(j)->peakRow()).arg(centre)));
        }
    }
}

void TestSceneGels::ladderCalibratesTheOtherLadder()
{
    const QList<WzLane *> &lanes = m_list.firstArea()->lanes();
    QVERIFY(m_truth.first()->ladder && m_truth.last()->ladder);
    QVariantList weights;
    for (const SimBand &band : m_truth.first()->bands)
        weights << band.weight;
    WzAnalysisQuantifier q;
    q.setMolecularOption(1, weights);
    q.calcMolecularQuantity(&m_list);
    const QList<WzBand *> &other = lanes.last()->bands();
    double worst = 0.0;
    for (int j = 0; j < other.size(); ++j) {
        const double truth = m_truth.last()->bands.at(size_t(j)).weight;
        const double error = qAbs(other.at(j)->molecularQuantity() - truth) / truth;
        worst = qMax(worst, error);
        QVERIFY2(error < 0.02, qPrintable(QStringLiteral("band %1: %2 for %3").arg(j).arg(other.at(j)->molecularQuantity()).arg(truth)));
    }
    qInfo("worst molecular weight error %.2f %%", worst * 100);
}

void TestSceneGels::amountsFollowTheBandIntegrals()
{
    // Every band of a lane shares the lane's columns, so gray per unit of integral is the same
    // for all of them once the transilluminator's known profile is allowed for; within a lane
    // amounts follow the truth's integrals.
    double worst = 0.0;
    const QList<WzLane *> &lanes = m_list.firstArea()->lanes();
    for (int i = 0; i < lanes.size(); ++i) {
        const QList<WzBand *> &bands = lanes.at(i)->bands();
        QList<double> perUnit;
        for (int j = 0; j < bands.size(); ++j)
        {
            const SimBand &truth = m_truth.at(i)->bands.at(size_t(j));
            perUnit << double(bands.at(j)->grayAmount()) / (truth.integral * truthLight(*m_scene, truth));
        }
        const double mean = std::accumulate(perUnit.begin(), perUnit.end(), 0.0) / perUnit.size();
        for (int j = 0; j < perUnit.size(); ++j) {
            const double error = qAbs(perUnit.at(j) / mean - 1.0);
            worst = qMax(worst, error);
            QVERIFY2(error < 0.03, qPrintable(QStringLiteral("lane %1 band %2 off by %3 %").arg(i).arg(j).arg(error * 100)));
        }
    }
    qInfo("worst relative integral error %.2f %%", worst * 100);
}

void TestSceneGels::equallyLoadedLanesAreAllFound()
{
    // The three lanes of two bands each, loaded alike, with an area drawn around just them.
    QList<const SimLane *> truth;
    for (const SimLane &lane : m_scene->lanes) {
        if (lane.bands.size() == 2)
            truth.append(&lane);
    }
    QCOMPARE(truth.size(), 3);
    WzAnalysisAreaList list;
    list.setImageBuffer(&m_image);
    const int left = int(truth.first()->rect.x) - 40, right = int(truth.last()->rect.right()) + 40;
    WzAnalysisArea *area = list.addArea(QRect(QPoint(left, int(m_scene->sample.y) + 10),
                                              QPoint(right, int(m_scene->sample.bottom()) - 10)));
    list.detectLanesInArea(area);
    const QList<WzLane *> &lanes = area->lanes();
    QCOMPARE(lanes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto [leftEdge, rightEdge] = midShoulders(*m_scene, *truth.at(i));
        const QRect found = lanes.at(i)->imageRect();
        qInfo("lane %d: %d…%d, mid-shoulder %.1f…%.1f", i, found.left(), found.right(), leftEdge, rightEdge);
        QVERIFY(qAbs(found.left() - leftEdge) <= 2 && qAbs(found.right() - rightEdge) <= 2);
        QCOMPARE(lanes.at(i)->bands().size(), 2);
    }
}

void TestSceneGels::proteinGelDarkBandsSitOnTheirRows()
{
    // Stained protein gel in transmitted white light: dark bands on a bright gel.
    const auto scene = loadScene("protein_gel");
    ImageBuffer image;
    QVERIFY(capture(scene, SimLight::WhiteDown, 0.0625, image)); // the white plate at the open aperture
    WzAnalysisAreaList list;
    list.setImageBuffer(&image);
    list.setBlackBand(true);
    const SimRect &s = scene->sample;
    WzAnalysisArea *area = list.addArea(QRect(int(s.x) + 10, int(s.y) + 10, int(s.width) - 20, int(s.height) - 20));
    list.detectLanesInArea(area);
    int sampleLanes = 0;
    for (const WzLane *lane : area->lanes()) {
        const SimLane *truth = truthLaneAt(*scene, lane->imageRect().center().x());
        QVERIFY(truth);
        // The loaded sample lanes (the single-band dilution lanes stay below the edge threshold,
        // and the ladder's flat top is cut where the threshold is lowest).
        if (truth->ladder || truth->bands.size() < 2)
            continue;
        ++sampleLanes;
        const auto [leftEdge, rightEdge] = midShoulders(*scene, *truth);
        const QRect found = lane->imageRect();
        QVERIFY2(qAbs(found.left() - leftEdge) <= 2 && qAbs(found.right() - rightEdge) <= 2,
                 qPrintable(QStringLiteral("lane at %1…%2, mid-shoulder %3…%4").arg(found.left()).arg(found.right()).arg(leftEdge).arg(rightEdge)));
        // Every band of the truth has a found band peaking within two rows of it; the lane's
        // last segment runs on to the area's bottom, below the lane.
        QCOMPARE(lane->bands().size(), int(truth->bands.size()) + 1);
        for (size_t j = 0; j < truth->bands.size(); ++j) {
            const double centre = truthCentre(*scene, truth->bands.at(j));
            QVERIFY2(qAbs(lane->bands().at(int(j))->peakRow() - centre) <= 2,
                     qPrintable(QStringLiteral("band %1: peak %2, truth %3").arg(j).arg(lane->bands().at(int(j))->peakRow()).arg(centre)));
        }
        QVERIFY(lane->bands().last()->imageRect().top() > truth->bands.back().rect.bottom());
    }
    QCOMPARE(sampleLanes, 5);
}

QTEST_GUILESS_MAIN(TestSceneGels)
#include "tst_scene_gels.moc"
