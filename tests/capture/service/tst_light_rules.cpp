// The per-light rules of a finished frame: the light its row names, its invert code, whether a
// white copy is saved, and the polarity of its thumbnail, for every light the controller has.
#include "WzLightRules.h"

#include <QtTest>

// Checks the rules per light both from an opened flag with a type and from a capture request map.
class TestLightRules : public QObject {
    Q_OBJECT
private slots:
    void rulesByLight_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("light");
        QTest::addColumn<int>("invert");
        QTest::addColumn<bool>("whiteCopy");
        QTest::addColumn<bool>("negativeThumb");
        // With opened false the type is ignored: uv_penetrate gets the same rules as no light.
        QTest::newRow("no light") << false << "uv_penetrate" << "" << 1 << true << true;
        // Opened with an empty type also falls back to the no-light rules.
        QTest::newRow("on, type unknown") << true << "" << "" << 1 << true << true;
        QTest::newRow("white_up") << true << "white_up" << "white_up" << 1 << true << true;
        // white_down is the only light with invert code 4 and no white copy; the UV lights use
        // code 2, all others code 1.
        QTest::newRow("white_down") << true << "white_down" << "white_down" << 4 << false << false;
        QTest::newRow("uv_penetrate") << true << "uv_penetrate" << "uv_penetrate" << 2 << false << false;
        QTest::newRow("uv_penetrate_force") << true << "uv_penetrate_force" << "uv_penetrate_force" << 2 << false << false;
        // The UV reflex lights keep a white copy while the UV penetrate lights do not; neither has
        // a negative thumbnail.
        QTest::newRow("uv_reflex1") << true << "uv_reflex1" << "uv_reflex1" << 2 << true << false;
        QTest::newRow("uv_reflex2") << true << "uv_reflex2" << "uv_reflex2" << 2 << true << false;
        QTest::newRow("red") << true << "red" << "red" << 1 << true << false;
        QTest::newRow("green") << true << "green" << "green" << 1 << true << false;
        QTest::newRow("blue") << true << "blue" << "blue" << 1 << true << false;
        // The blue penetrate lights get the same rules as white_up, unlike red, green and blue,
        // which lose the negative thumbnail.
        QTest::newRow("blue_penetrate") << true << "blue_penetrate" << "blue_penetrate" << 1 << true << true;
        QTest::newRow("blue_penetrate_force") << true << "blue_penetrate_force" << "blue_penetrate_force" << 1 << true << true;
    }
    void rulesByLight()
    {
        QFETCH(bool, opened);
        QFETCH(QString, type);
        QFETCH(QString, light);
        QFETCH(int, invert);
        QFETCH(bool, whiteCopy);
        QFETCH(bool, negativeThumb);
        const WzLightRules::Rules r = WzLightRules::forLight(opened, type);
        QCOMPARE(r.light, light);
        QCOMPARE(r.invert, invert);
        QCOMPARE(r.whiteCopy, whiteCopy);
        QCOMPARE(r.negativeThumb, negativeThumb);

        // A capture request says the same through its two keys.
        const WzLightRules::Rules fromRequest
            = WzLightRules::forCapture({{"isLightOpened", opened}, {"openedLightType", type}});
        QCOMPARE(fromRequest.light, light);
        QCOMPARE(fromRequest.invert, invert);
        QCOMPARE(fromRequest.whiteCopy, whiteCopy);
        QCOMPARE(fromRequest.negativeThumb, negativeThumb);
    }

    void aRequestWithoutTheLightKeysHadNoLight()
    {
        // Without isLightOpened the request counts as having no light, so white_down's invert code
        // 4 does not apply.
        const WzLightRules::Rules r = WzLightRules::forCapture({{"openedLightType", "white_down"}});
        QCOMPARE(r.light, QString());
        QCOMPARE(r.invert, 1);
        QVERIFY(r.whiteCopy);
        QVERIFY(r.negativeThumb);
    }
};

QTEST_APPLESS_MAIN(TestLightRules)
#include "tst_light_rules.moc"
