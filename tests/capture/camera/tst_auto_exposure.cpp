// The auto-exposure measurement on synthetic test frames.
#include "WzAutoExposure.h"

#include <QtTest>

using WzAutoExposure::TestFrame;

namespace {
// A 10 x 10 frame: background `background` with a 2 x 2 bright block (not an outlier).
TestFrame blockFrame(int background, int peak)
{
    TestFrame f;
    f.width = 10;
    f.height = 10;
    f.pixels.assign(100, quint16(background));
    for (int y = 4; y < 6; ++y)
        for (int x = 4; x < 6; ++x)
            f.pixels[size_t(y * 10 + x)] = quint16(peak);
    return f;
}

struct ScriptedGrab {
    QList<TestFrame> frames;   // handed out in order
    QList<QPair<int, int>> calls; // (binning, exposure) of each call
    int failAt = -1;           // call index that fails
    WzAutoExposure::Grab grab()
    {
        return [this](int binning, int exposureMs, TestFrame *frame) {
            const int index = calls.size();
            calls.append({binning, exposureMs});
            if (index == failAt || index >= frames.size())
                return false;
            *frame = frames[index];
            return true;
        };
    }
};
} // namespace

class TestAutoExposure : public QObject {
    Q_OBJECT
private slots:
    void passOneResults_data()
    {
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("peak");
        QTest::addColumn<int>("binning");
        QTest::addColumn<qint64>("expected");
        // max 5800, mean 1000: 192000 / 4800 x 40 = 1600 ms; at binning 2 a quarter of it.
        QTest::newRow("binning 1") << 800 << 5800 << 1 << qint64(1600);
        QTest::newRow("binning 2") << 800 << 5800 << 2 << qint64(400);
        QTest::newRow("binning 0 counts as 1") << 800 << 5800 << 0 << qint64(1600);
        QTest::newRow("binning 9 counts as 4") << 800 << 5800 << 9 << qint64(100);
        QTest::newRow("black frame") << 0 << 0 << 1 << qint64(-1);
        QTest::newRow("flat frame") << 1000 << 1000 << 1 << qint64(1);
    }
    void passOneResults()
    {
        QFETCH(int, background);
        QFETCH(int, peak);
        QFETCH(int, binning);
        QFETCH(qint64, expected);
        ScriptedGrab g;
        g.frames = {blockFrame(background, peak)};
        QCOMPARE(WzAutoExposure::measure(1, binning, g.grab()), expected);
        QCOMPARE(g.calls.size(), 1);
        QCOMPARE(g.calls[0], qMakePair(WzAutoExposure::kPass1Binning, WzAutoExposure::kPass1ExposureMs));
    }

    void darkFirstPassTakesTheSecond_data()
    {
        QTest::addColumn<int>("peak");
        QTest::addColumn<int>("grabs");
        // Mean of blockFrame(1000, p) is 1000 + 4 (p - 1000) / 100 (integer division).
        QTest::newRow("difference 800 takes pass 2") << 1833 << 2;
        QTest::newRow("difference 801 does not") << 1834 << 1;
    }
    void darkFirstPassTakesTheSecond()
    {
        QFETCH(int, peak);
        QFETCH(int, grabs);
        const TestFrame first = blockFrame(1000, peak);
        const WzAutoExposure::Stats s = WzAutoExposure::stats(first.pixels.data(), 100);
        ScriptedGrab g;
        g.frames = {first, blockFrame(1000, 5800)};
        WzAutoExposure::measure(1, 1, g.grab());
        QCOMPARE(g.calls.size(), grabs);
        QCOMPARE(s.maximum - s.mean, qint64(grabs == 2 ? 800 : 801));
        if (grabs == 2)
            QCOMPARE(g.calls[1], qMakePair(WzAutoExposure::kPass2Binning, WzAutoExposure::kPass2ExposureMs));
    }

    void secondPassResults()
    {
        // pass 2: 960000 / D x 40, and pass 1 answers 40 times that.
        ScriptedGrab g;
        g.frames = {blockFrame(1000, 1100), blockFrame(1000, 3500)}; // D2 = 2500 - 100 = 2400
        const TestFrame second = g.frames[1];
        const WzAutoExposure::Stats s = WzAutoExposure::stats(second.pixels.data(), 100);
        const qint64 d = s.maximum - s.mean;
        QCOMPARE(WzAutoExposure::measure(1, 1, g.grab()), qint64(960000.0 / double(d) * 40) * 40);

        // A flat second frame answers 1, so the first pass answers 40.
        ScriptedGrab flat;
        flat.frames = {blockFrame(1000, 1100), blockFrame(900, 900)};
        QCOMPARE(WzAutoExposure::measure(1, 1, flat.grab()), qint64(40));
    }

    void failuresReachTheWorkersFallback()
    {
        // A failed second pass: the scene proved too dark, so no 40 ms answer.
        ScriptedGrab g;
        g.frames = {blockFrame(1000, 1100), blockFrame(1000, 3500)};
        g.failAt = 1;
        QCOMPARE(WzAutoExposure::measure(1, 1, g.grab()), qint64(-1));
        QCOMPARE(WzAutoExposure::workerExposureMs(-1), WzAutoExposure::kFallbackMs);
        // A black second frame as well.
        ScriptedGrab black;
        black.frames = {blockFrame(1000, 1100), blockFrame(0, 0)};
        QCOMPARE(WzAutoExposure::measure(1, 1, black.grab()), qint64(-1));
        // A failed first frame.
        ScriptedGrab none;
        QCOMPARE(WzAutoExposure::measure(1, 1, none.grab()), qint64(-1));
        QCOMPARE(WzAutoExposure::workerExposureMs(0), WzAutoExposure::kFallbackMs);
    }

    void veryDarkScenesAreLimitedToTenMinutes()
    {
        ScriptedGrab g;
        g.frames = {blockFrame(1000, 1001), blockFrame(1000, 1001)}; // D = 1 in both passes
        const qint64 measured = WzAutoExposure::measure(1, 1, g.grab());
        QVERIFY(measured > WzAutoExposure::kMaxExposureMs); // 64-bit: no overflow into negatives
        bool limited = false;
        QCOMPARE(WzAutoExposure::workerExposureMs(measured, &limited), int(WzAutoExposure::kMaxExposureMs));
        QVERIFY(limited);
        QCOMPARE(WzAutoExposure::workerExposureMs(1600, &limited), 1600);
        QVERIFY(!limited);
    }

    void outlierFilterReplacesIsolatedPeaks()
    {
        // Rows sorted: above 10 20 30, own 40 50 9000, below 60 70 80:
        // H = 80 (own high > below high), L = 60 (own low < below low), middles 20 50 70 -> 50;
        // median(80, 50, 60) = 60.
        quint16 f[9] = {10, 20, 30, 40, 9000, 50, 60, 70, 80};
        WzAutoExposure::outlierFilter(f, 3, 3, WzAutoExposure::kOutlierThreshold);
        const quint16 expected[9] = {10, 20, 30, 40, 60, 50, 60, 70, 80};
        for (int i = 0; i < 9; ++i)
            QCOMPARE(f[i], expected[i]);
    }

    void outlierFilterKeepsRealDetail()
    {
        // A 2 x 2 bright block is detail, and a small bump stays below the threshold.
        TestFrame block = blockFrame(800, 5800);
        const std::vector<quint16> before = block.pixels;
        WzAutoExposure::outlierFilter(block.pixels.data(), 10, 10, WzAutoExposure::kOutlierThreshold);
        QCOMPARE(block.pixels, before);

        TestFrame bump = blockFrame(1000, 1000);
        bump.pixels[55] = 1125; // 4 x 1125 - 4 x 1000 = 500: not above the threshold
        const std::vector<quint16> bumpBefore = bump.pixels;
        WzAutoExposure::outlierFilter(bump.pixels.data(), 10, 10, WzAutoExposure::kOutlierThreshold);
        QCOMPARE(bump.pixels, bumpBefore);

        // On an edge the repeated edge row counts as neighbours: a peak there is found, while a
        // peak in a corner has three copies of itself around it and stays.
        TestFrame edge = blockFrame(1000, 1000);
        edge.pixels[5] = 20000;
        edge.pixels[90] = 20000;
        WzAutoExposure::outlierFilter(edge.pixels.data(), 10, 10, WzAutoExposure::kOutlierThreshold);
        QCOMPARE(int(edge.pixels[5]), 1000);
        QCOMPARE(int(edge.pixels[90]), 20000);
    }
};

QTEST_APPLESS_MAIN(TestAutoExposure)
#include "tst_auto_exposure.moc"
