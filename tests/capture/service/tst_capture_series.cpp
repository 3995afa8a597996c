// Multi-frame requests: exposure lists, frame counts, switches and recorded exposures.
#include "WzCaptureSeries.h"

#include <QtTest>

using namespace WzCaptureSeries;

class TestCaptureSeries : public QObject {
    Q_OBJECT
private slots:
    void plans_data();
    void plans();
    void invalidRequests();
    void switchesByType();
};

void TestCaptureSeries::plans_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QList<int>>("exposures");
    QTest::addColumn<QList<qint64>>("recorded");

    // With a frame count of 3 the series has four frames. Each frame adds the 500 ms step to the
    // one before it, so the frames run 1000, 1500, 2000 and 2500, and each frame records what it
    // exposed.
    QTest::newRow("time accumulation has N + 1 frames")
        << QVariantMap{{"multiType", "time"}, {"timeAccumulate_frameCount", 3}, {"exposureMs", 1000}, {"timeAccumulate_exposureMs", 500}}
        << QList<int>{1000, 1500, 2000, 2500} << QList<qint64>{1000, 1500, 2000, 2500};
    // Each frame exposes only the difference from the previous total (1000, then 3000 - 1000, then
    // 6000 - 3000). The recorded value is the running total the summed image holds.
    QTest::newRow("cumulative list exposes differences, records totals")
        << QVariantMap{{"multiType", "graytime_list"}, {"timeCumulativeSequenceMsList", QVariantList{1000, 3000, 6000}}}
        << QList<int>{1000, 2000, 3000} << QList<qint64>{1000, 3000, 6000};
    // For a cumulative list the added-exposure switch leaves both the exposures and the recorded
    // totals unchanged.
    QTest::newRow("cumulative list with added exposure still records what the sum holds")
        << QVariantMap{{"multiType", "graytime_list"}, {"timeCumulativeSequenceMsList", QVariantList{1000, 3000, 6000}},
                       {"grayAccumulateAddExposure", true}}
        << QList<int>{1000, 2000, 3000} << QList<qint64>{1000, 3000, 6000};
    // Every frame exposes the same 2000 ms, and with the switch on the recorded value grows by
    // 2000 per frame.
    QTest::newRow("gray accumulation with added exposure")
        << QVariantMap{{"multiType", "gray"}, {"grayAccumulate_frameCount", 3}, {"exposureMs", 2000}, {"grayAccumulateAddExposure", true}}
        << QList<int>{2000, 2000, 2000} << QList<qint64>{2000, 4000, 6000};
    QTest::newRow("gray accumulation without")
        << QVariantMap{{"multiType", "gray"}, {"grayAccumulate_frameCount", 2}, {"exposureMs", 2000}}
        << QList<int>{2000, 2000} << QList<qint64>{2000, 2000};
    // Exposures below 1 ms are raised to 1 ms, and anything above the limit given to plan() is cut
    // to that limit, 600000 here.
    QTest::newRow("time sequence: 0 exposes 1 ms, too long is clamped")
        << QVariantMap{{"multiType", "time_list"}, {"timeSequenceExposureMsList", QVariantList{0, 1, 2, 999999999}}}
        << QList<int>{1, 1, 2, 600000} << QList<qint64>{1, 1, 2, 600000};
    // 100 - 100 gives 0, which is raised to 1. The next step gives 1 - 100, which is raised to 1
    // again.
    QTest::newRow("negative step never goes below 1 ms")
        << QVariantMap{{"multiType", "time"}, {"timeAccumulate_frameCount", 2}, {"exposureMs", 100}, {"timeAccumulate_exposureMs", -100}}
        << QList<int>{100, 1, 1} << QList<qint64>{100, 1, 1};
}

void TestCaptureSeries::plans()
{
    QFETCH(QVariantMap, params);
    QFETCH(QList<int>, exposures);
    QFETCH(QList<qint64>, recorded);
    // 600000 is the longest exposure allowed, in ms.
    const Plan p = plan(params, 600000);
    QVERIFY(p.valid);
    QCOMPARE(p.exposures, exposures);
    QCOMPARE(p.captureCount, exposures.size());
    for (int i = 0; i < recorded.size(); ++i)
        QCOMPARE(recordedExposure(p, i), recorded[i]);
    // An index past the last frame records 0.
    QCOMPARE(recordedExposure(p, recorded.size()), qint64(0));
}

void TestCaptureSeries::invalidRequests()
{
    QVERIFY(!plan({{"multiType", "spiral"}}, 1000).valid);
    QVERIFY(!plan({}, 1000).valid);
    QVERIFY(!plan({{"multiType", "time_list"}}, 1000).valid); // missing list
    // A frame count of zero or below makes the plan invalid, just as an unknown type or a missing
    // list does.
    QVERIFY(!plan({{"multiType", "gray"}, {"grayAccumulate_frameCount", 0}, {"exposureMs", 10}}, 1000).valid);
    QVERIFY(!plan({{"multiType", "time"}, {"timeAccumulate_frameCount", -1}, {"exposureMs", 10}}, 1000).valid);
}

void TestCaptureSeries::switchesByType()
{
    const Plan gray = plan({{"multiType", "gray"}, {"grayAccumulate_frameCount", 1}, {"exposureMs", 5}}, 1000);
    // A gray plan turns on setAddExposure even though the request does not ask for added exposure.
    QVERIFY(gray.grayAccumulate && !gray.grayAccumulateList && gray.setAddExposure);
    const Plan list = plan({{"multiType", "graytime_list"}, {"timeCumulativeSequenceMsList", QVariantList{5}}}, 1000);
    QVERIFY(list.grayAccumulate && list.grayAccumulateList);
    const Plan time = plan({{"multiType", "time_list"}, {"timeSequenceExposureMsList", QVariantList{5}}}, 1000);
    QVERIFY(!time.grayAccumulate && !time.grayAccumulateList && !time.setAddExposure);
}

QTEST_APPLESS_MAIN(TestCaptureSeries)
#include "tst_capture_series.moc"
