// The enhanced detection on the virtual cabinet's blots and its hard DNA gel: whatever it finds,
// its lanes never overlap, so every one of them reaches the analysis model. (A saturated lane's
// flat top shows edges inside the lane; a tight area around a blot's bands shows little of the
// lanes' edges.)
#include "ImageBuffer.h"
#include "SceneShot.h"
#include "SimScene.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzEnhancedDetection.h"
#include "WzRasterRows.h"

#include <QtTest>

class TestEnhancedSceneBlots : public QObject {
    Q_OBJECT
private slots:
    void lanesNeverOverlap_data();
    void lanesNeverOverlap();
};

void TestEnhancedSceneBlots::lanesNeverOverlap_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("light");
    QTest::addColumn<double>("ms");
    QTest::addColumn<int>("top"); // rows of the area; 0…0: the whole sample
    QTest::addColumn<int>("bottom");
    QTest::newRow("western blot, saturated lane, rows of the bands") << "western_blot" << int(SimLight::Off) << 120000.0 << 880 << 1260;
    QTest::newRow("western blot, whole sample") << "western_blot" << int(SimLight::Off) << 30000.0 << 0 << 0;
    QTest::newRow("chemiluminescent blot, faint, whole sample") << "chemi_blot" << int(SimLight::Off) << 30000.0 << 0 << 0;
    QTest::newRow("chemiluminescent blot, rows of the bands") << "chemi_blot" << int(SimLight::Off) << 120000.0 << 960 << 1100;
    QTest::newRow("hard DNA gel, askew and smiling") << "dna_gel_hard" << int(SimLight::UvPenetrate) << 1000.0 << 0 << 0;
}

void TestEnhancedSceneBlots::lanesNeverOverlap()
{
    QFETCH(QString, scene);
    QFETCH(int, light);
    QFETCH(double, ms);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QString error;
    const auto shot = SceneShot::load(scene, &error);
    QVERIFY2(shot, qPrintable(error));
    ImageBuffer image;
    QVERIFY(SceneShot::capture(shot, SimLight(light), ms, image));
    const SimRect &s = shot->sample;
    QRect area(int(s.x) + 10, int(s.y) + 10, int(s.width) - 20, int(s.height) - 20);
    if (bottom > top)
        area = QRect(QPoint(area.left(), top), QPoint(area.right(), bottom));

    const WzRasterRows raster(&image);
    const WzEnhancedDetection::Result result = WzEnhancedDetection::analyse(raster, area, false);
    QVERIFY(!result.lanes.empty());
    for (size_t i = 1; i < result.lanes.size(); ++i) {
        const WzEnhancedDetection::Lane &a = result.lanes[i - 1], &b = result.lanes[i];
        QVERIFY2(b.left > a.right && b.leftEdge >= a.rightEdge,
                 qPrintable(QString("[%1, %2] and [%3, %4]").arg(a.leftEdge).arg(a.rightEdge).arg(b.leftEdge).arg(b.rightEdge)));
    }

    WzAnalysisAreaList list;
    list.setImageBuffer(&image);
    list.setDetectionMethod(WzDetectionMethod::Enhanced);
    WzAnalysisArea *analysed = list.addArea(area);
    list.detectLanesInArea(analysed);
    QCOMPARE(size_t(analysed->lanes().size()), result.lanes.size());
}

QTEST_GUILESS_MAIN(TestEnhancedSceneBlots)
#include "tst_enhanced_scene_blots.moc"
