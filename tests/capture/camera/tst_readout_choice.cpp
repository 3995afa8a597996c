// Readout speed chosen for preview and captures, and the gain list of a speed entry.
#include "WzPvCamera.h"
#include "WzReadoutChoice.h"

#include <QtTest>

namespace {
// Builds a speed table whose speed indices follow list order, with the given frequencies and gains
// 1 and 2 on every entry.
QVector<WzSpeedEntry> table(const QList<float> &mhz)
{
    QVector<WzSpeedEntry> t;
    for (int i = 0; i < mhz.size(); ++i) {
        WzSpeedEntry e;
        e.speedIndex = int16_t(i);
        e.readoutMHz = mhz[i];
        e.gains = {1, 2};
        t.append(e);
    }
    return t;
}
} // namespace

class TestReadoutChoice : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the expected index chosen for preview and for capture. A capture frequency of
    // 0 or a negative value means unset, which chooses the slowest entry.
    void choice_data()
    {
        QTest::addColumn<QList<float>>("mhz");
        QTest::addColumn<bool>("slow");
        QTest::addColumn<double>("captureMHz");
        QTest::addColumn<int>("preview");
        QTest::addColumn<int>("capture");
        const QList<float> fastSlow{50.0f, 25.0f};
        QTest::newRow("preview fastest, capture slowest") << fastSlow << false << 0.0 << 0 << 1;
        QTest::newRow("slow preview at 25 MHz") << fastSlow << true << 0.0 << 1 << 1;
        QTest::newRow("capture asks 25") << fastSlow << false << 25.0 << 0 << 1;
        QTest::newRow("capture unset (negative)") << fastSlow << false << -1.0 << 0 << 1;
        // No entry runs at 10 MHz, and the capture is expected to take index 0.
        QTest::newRow("capture asks a frequency no entry has") << fastSlow << false << 10.0 << 0 << 0;
        const QList<float> twice25{25.0f, 50.0f, 25.0f};
        // Entry 0 is also 25 MHz, yet the expected capture choice is index 2.
        QTest::newRow("capture skips entry 0") << twice25 << true << 25.0 << 0 << 2;
        // Preview takes the single 50 MHz entry at index 1. The unset capture takes the slowest,
        // which is tied between indices 0 and 2, and gets 0.
        QTest::newRow("ties go to the first") << twice25 << false << 0.0 << 1 << 0;
        // With no 25 MHz entry, the slow preview falls back to index 0.
        QTest::newRow("slow preview without 25 MHz") << QList<float>{50.0f, 33.3f} << true << 50.0 << 0 << 0;
    }
    void choice()
    {
        QFETCH(QList<float>, mhz);
        QFETCH(bool, slow);
        QFETCH(double, captureMHz);
        QFETCH(int, preview);
        QFETCH(int, capture);
        const QVector<WzSpeedEntry> t = table(mhz);
        QCOMPARE(WzReadoutChoice::forPreview(t, slow), preview);
        QCOMPARE(WzReadoutChoice::forCapture(t, captureMHz), capture);
    }

    void emptyTableChoosesNothing()
    {
        // An empty table yields −1 from both choices.
        QCOMPARE(WzReadoutChoice::forPreview({}, false), -1);
        QCOMPARE(WzReadoutChoice::forCapture({}, 25.0), -1);
    }

    // Gains run from minimum to maximum in steps of increment, with increment 0 or a negative
    // increment treated as 1.
    void gainList_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("increment");
        QTest::addColumn<QVector<int16_t>>("expected");
        QTest::newRow("1..2") << 1 << 2 << 1 << QVector<int16_t>{1, 2};
        QTest::newRow("by 2") << 0 << 5 << 2 << QVector<int16_t>{0, 2, 4};
        QTest::newRow("increment 0") << 1 << 3 << 0 << QVector<int16_t>{1, 2, 3};
        QTest::newRow("negative increment") << 1 << 2 << -1 << QVector<int16_t>{1, 2};
        // A maximum below the minimum still yields the minimum alone.
        QTest::newRow("maximum below minimum") << 3 << 1 << 1 << QVector<int16_t>{3};
        // Stepping must stop at 32767 instead of wrapping past the end of int16_t.
        QTest::newRow("up to the type's end") << 32766 << 32767 << 1 << QVector<int16_t>{32766, 32767};
    }
    void gainList()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, increment);
        QFETCH(QVector<int16_t>, expected);
        QCOMPARE(WzReadoutChoice::gainList(int16_t(minimum), int16_t(maximum), int16_t(increment)), expected);
    }

    // Raw readings are in hundredths of a degree. Each row pairs a raw value with the temperature
    // expected from it.
    void temperature_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<double>("celsius");
        QTest::newRow("-25.00 C reads -30") << -2500 << -30.0;
        QTest::newRow("-10.00 C reads -13") << -1000 << -13.0;
        // −10.99 °C gives the same −13 as −10.00 °C.
        QTest::newRow("truncated toward zero") << -1099 << -13.0;
        // Above zero the value is only truncated: 22.50 gives 22.
        QTest::newRow("above zero unchanged") << 2250 << 22.0;
    }
    void temperature()
    {
        QFETCH(int, raw);
        QFETCH(double, celsius);
        QCOMPARE(WzPvCamera::temperatureFromRaw(raw), celsius);
    }
};

// No application object is created, since only pure functions are tested.
QTEST_APPLESS_MAIN(TestReadoutChoice)
#include "tst_readout_choice.moc"
