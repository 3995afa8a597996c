// Pixel work of the camera worker: preview display table, hot-pixel filter, gray accumulation.
#include "WzFrameProcessing.h"

#include <QtTest>

#include <algorithm>
#include <random>
#include <vector>

namespace {
// Straightforward form of the hot-pixel filter, one window at a time.
void naiveHotPixel(std::vector<quint16> &v)
{
    const qint64 n = qint64(v.size());
    auto fix = [&](qint64 k, qint64 from, qint64 to) { // references v[from..to] without k
        qint64 s = 0;
        for (qint64 j = from; j <= to; ++j)
            if (j != k)
                s += v[size_t(j)];
        const qint64 m = s / 6;
        if (3 * m < v[size_t(k)])
            v[size_t(k)] = quint16(m);
    };
    for (qint64 k = 3; k <= n - 4; ++k)
        fix(k, k - 3, k + 3);
    for (qint64 k = 0; k < 3; ++k)
        fix(k, k + 1, k + 6);
    for (qint64 k = n - 3; k < n; ++k)
        fix(k, k - 6, k - 1);
}
} // namespace

class TestFrameProcessing : public QObject {
    Q_OBJECT
private slots:
    void hotPixelMatchesReference_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("spikes");
        QTest::newRow("9 values") << 9 << 3;
        QTest::newRow("one row") << 64 << 10;
        QTest::newRow("frame with many spikes") << 97 * 31 << 400;
        QTest::newRow("spike runs") << 1000 << 600;
    }
    void hotPixelMatchesReference()
    {
        QFETCH(int, n);
        QFETCH(int, spikes);
        std::mt19937 rng(uint32_t(n * 7 + spikes));
        std::uniform_int_distribution<int> base(800, 1200);
        std::uniform_int_distribution<int> pos(0, n - 1);
        std::uniform_int_distribution<int> spike(3000, 65535);
        std::vector<quint16> frame(static_cast<size_t>(n));
        for (auto &v : frame)
            v = quint16(base(rng));
        for (int i = 0; i < spikes; ++i)
            frame[size_t(pos(rng))] = quint16(spike(rng));
        std::vector<quint16> expected = frame;
        naiveHotPixel(expected);
        QVERIFY(WzFrameProcessing::hotPixelFilter(frame.data(), n));
        QCOMPARE(frame, expected);
    }

    void hotPixelReplacesIsolatedBrightValues()
    {
        std::vector<quint16> v(30, 1000);
        v[12] = 3001; // more than three times the mean of its six neighbours (1000)
        v[20] = 3000; // exactly three times: kept
        v[0] = 5000;  // the first positions compare with the six values after them
        v[29] = 4000; // the last ones with the six before them
        QVERIFY(WzFrameProcessing::hotPixelFilter(v.data(), qint64(v.size())));
        QCOMPARE(int(v[12]), 1000);
        QCOMPARE(int(v[20]), 3000);
        QCOMPARE(int(v[0]), 1000);
        QCOMPARE(int(v[29]), 1000);
    }

    void hotPixelLeavesTinyFramesAlone()
    {
        for (int n = 0; n < 9; ++n) {
            std::vector<quint16> v(size_t(n) + 8, 0); // guard values after the frame
            for (int i = 0; i < n; ++i)
                v[size_t(i)] = quint16(i == n / 2 ? 60000 : 10);
            const std::vector<quint16> before = v;
            QVERIFY(!WzFrameProcessing::hotPixelFilter(v.data(), n));
            QCOMPARE(v, before);
        }
    }

    void minMaxOverTheWholeRange()
    {
        // Lengths around the 8-value blocks, values on both sides of 32768.
        std::mt19937 rng(5);
        for (int n = 1; n <= 40; ++n) {
            std::vector<quint16> v(static_cast<size_t>(n));
            for (auto &x : v)
                x = quint16(rng() % 65536);
            v[size_t(rng() % n)] = quint16(n % 2 ? 0 : 65535);
            quint16 low = 1, high = 1;
            WzFrameProcessing::minMax(v.data(), n, &low, &high);
            const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
            QCOMPARE(low, *mn);
            QCOMPARE(high, *mx);
        }
    }

    void accumulationSaturates()
    {
        std::vector<quint16> frame{0, 100, 65000, 65535, 30000};
        std::vector<quint16> acc{0, 50, 1000, 1, 35535};
        WzFrameProcessing::accumulate(frame.data(), acc.data(), qint64(frame.size()));
        const std::vector<quint16> expected{0, 150, 65535, 65535, 65535};
        QCOMPARE(frame, expected);
        QCOMPARE(acc, expected);
    }

    void displayTableStretchesAtLeastTo4000()
    {
        std::vector<uint8_t> table(WzFrameProcessing::kTableSize);
        // A dark frame (500..1500) is stretched from its minimum to 4000, not to its maximum.
        WzFrameProcessing::buildDisplayTable(500, 1500, table.data());
        const int step = (4000 - 500) / 254;
        QCOMPARE(int(table[499]), 0);
        QCOMPARE(int(table[500]), 0);
        QCOMPARE(int(table[1500]), int((1500 - 500) / double(step)));
        QVERIFY(table[1500] < 100);
        QCOMPARE(int(table[3999]), std::min(255, int((3999 - 500) / double(step))));
        QCOMPARE(int(table[4000]), 255);
        QCOMPARE(int(table[65535]), 255);

        // A bright frame goes up to its own maximum.
        WzFrameProcessing::buildDisplayTable(1000, 51000, table.data());
        QCOMPARE(int(table[1000]), 0);
        QCOMPARE(int(table[26000]), int(25000 / double((51000 - 1000) / 254)));
        QCOMPARE(int(table[51000]), 255);
    }

    void displayTableOfANarrowRange()
    {
        // step 0: only the low value itself is black.
        std::vector<uint8_t> table(WzFrameProcessing::kTableSize);
        WzFrameProcessing::buildDisplayTable(3900, 3950, table.data());
        QCOMPARE(int(table[3899]), 0);
        QCOMPARE(int(table[3900]), 0);
        QCOMPARE(int(table[3901]), 255);
        QCOMPARE(int(table[65535]), 255);
    }

    void previewConversionUsesTheFramesOwnRange()
    {
        const std::vector<quint16> frame{1000, 2000, 3000, 60000};
        std::vector<uint8_t> picture(frame.size());
        std::vector<uint8_t> table(WzFrameProcessing::kTableSize);
        WzFrameProcessing::convertPreview(frame.data(), qint64(frame.size()), picture.data(), table.data());
        QCOMPARE(int(picture[0]), 0);
        QCOMPARE(int(picture[3]), 255);
        const int step = (60000 - 1000) / 254;
        QCOMPARE(int(picture[1]), int(1000.0 / step));
        for (size_t i = 0; i < frame.size(); ++i)
            QCOMPARE(picture[i], table[frame[i]]);
    }

    // The per-pixel conversion of long frames gives exactly the table's value, at every quotient
    // boundary (multiples of the step), at the range's ends and around the stretch's top.
    void previewConversionMatchesItsTable_data()
    {
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("dark, stretched to 4000") << 500 << 1500;
        QTest::newRow("bright") << 1000 << 51000;
        QTest::newRow("full range") << 0 << 65535;
        QTest::newRow("narrow, step 0") << 3900 << 3950;
        QTest::newRow("step 1") << 3700 << 3960;
    }
    void previewConversionMatchesItsTable()
    {
        QFETCH(int, low);
        QFETCH(int, high);
        std::vector<quint16> frame;
        for (int v = low; v <= high; ++v)
            frame.push_back(quint16(v)); // every value of the range, so every boundary
        std::mt19937 rng(5);
        for (int i = 0; i < 1000; ++i)
            frame.push_back(quint16(low + int(rng() % unsigned(high - low + 1))));
        frame.push_back(quint16(low)); // n not a multiple of 16
        std::vector<uint8_t> picture(frame.size());
        std::vector<uint8_t> table(WzFrameProcessing::kTableSize);
        WzFrameProcessing::convertPreview(frame.data(), qint64(frame.size()), picture.data(), table.data());
        const int end = std::max(high, 4000);
        const int step = (end - low) / 254;
        for (size_t i = 0; i < frame.size(); ++i) {
            const int v = frame[i];
            const int expected = v >= end ? 255 : step == 0 ? (v == low ? 0 : 255) : std::min(255, (v - low) / step);
            if (picture[i] != expected || table[v] != expected)
                QFAIL(qPrintable(QString("value %1: picture %2, table %3, expected %4").arg(v).arg(picture[i]).arg(table[v]).arg(expected)));
        }
    }
};

QTEST_APPLESS_MAIN(TestFrameProcessing)
#include "tst_frame_processing.moc"
