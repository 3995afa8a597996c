// Processing and saving of a finished frame without a camera or thread: the file, white copy and
// thumbnail polarity each setting asks for, the exposure recorded under each accumulation rule,
// and a failed write that leaves nothing under the frame's name.
#include "IsolatedTestMode.h"
#include "WzFrameSaver.h"

#include "WzImageReader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Left half dark, right half bright (64 x 48, binning-free).
void halfAndHalf(ImageBuffer &frame, uint32_t exposureMs = 100)
{
    // Rows are filled row-major, so index 0 is the dark top-left pixel and index 63 is the bright
    // end of the first row. These are the two values the tests read back from disk and from the
    // accumulated buffers.
    frame.allocate(64, 48, 16);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            frame.data16[y * 64 + x] = x < 32 ? 500 : 20000;
    // The default of 100 ms is the exposure that the name callbacks receive, which is why the
    // expected files are called gel_100ms.tif and blot_100ms.tif.
    frame.exposureMs = exposureMs;
}

// Builds a request holding a series position and a fixed capture time, so a test can compare the
// time recorded for a frame with the one it sent.
WzFrameSaver::Request requestAt(int index, int count)
{
    WzFrameSaver::Request r;
    r.index = index;
    r.count = count;
    r.time = QDateTime(QDate(2026, 12, 14), QTime(1, 2, 3));
    return r;
}
} // namespace

class TestFrameSaver : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { enterIsolatedTestMode(); }

    // Crosses the white-copy setting with thumbnail inversion, giving four rows that all use the
    // same half-dark, half-bright frame.
    void filesEachSettingAsksFor_data()
    {
        QTest::addColumn<bool>("white");
        QTest::addColumn<bool>("negative");
        QTest::newRow("plain, thumbnail inverted") << false << true;
        QTest::newRow("plain, thumbnail as is") << false << false;
        QTest::newRow("white copy, thumbnail inverted") << true << true;
        QTest::newRow("white copy, thumbnail as is") << true << false;
    }
    void filesEachSettingAsksFor()
    {
        QFETCH(bool, white);
        QFETCH(bool, negative);
        QTemporaryDir dir;
        WzFrameSaver saver;
        WzFrameSaver::Settings settings;
        settings.storageWhite = white;
        settings.thumbNegative = negative;
        settings.sampleName = "gel";
        ImageBuffer frame;
        halfAndHalf(frame);
        WzCapturedFrame facts;
        // The saver passes the exposure in ms to the name callback, so a 100 ms frame becomes
        // gel_100ms.tif, which is the imageFile expected next.
        QVERIFY(saver.save(frame, settings, requestAt(0, 1), [&](int ms) { return dir.filePath(QString("gel_%1ms.tif").arg(ms)); },
                           facts));
        QCOMPARE(facts.imageFile, dir.filePath("gel_100ms.tif"));
        QVERIFY(QFileInfo::exists(facts.imageFile));
        // The white copy is expected beside the image with a _white suffix, and only when
        // storageWhite is set; whiteFile stays empty otherwise.
        QCOMPARE(QFileInfo::exists(dir.filePath("gel_100ms_white.tif")), white);
        QCOMPARE(facts.whiteFile.isEmpty(), !white);
        QCOMPARE(facts.sampleName, QString("gel"));
        QCOMPARE(facts.size, QSize(64, 48));
        QVERIFY(!facts.hasMarkerGray);

        const QImage thumb(facts.thumbFile);
        QVERIFY(!thumb.isNull());
        // Samples are taken 2 px in from the left edge and 3 px in from the right edge at mid
        // height, so each one falls well inside its half whatever the thumbnail's size.
        const int left = qGray(thumb.pixel(2, thumb.height() / 2));
        const int right = qGray(thumb.pixel(thumb.width() - 3, thumb.height() / 2));
        // A gap of more than 100 gray levels is required. With inversion the dark left half must
        // come out lighter than the right; without it, the right half stays lighter.
        QVERIFY2(negative ? left > right + 100 : right > left + 100, qPrintable(QString("%1 %2").arg(left).arg(right)));

        // What is on disk is the frame as saved.
        ImageBuffer read;
        // Reading the file back proves the stored pixels are the raw 16-bit values, not the scaled
        // or inverted thumbnail values.
        QCOMPARE(WzImageReader().read(facts.imageFile, read), WzEnum::Success);
        QCOMPARE(int(read.data16[0]), 500);
        QCOMPARE(int(read.data16[63]), 20000);
    }

    // Three 100 ms frames per row. addExposure makes frame n count as n × 100 ms, list keeps a
    // running sum, and count restarts that sum after that many frames (0 means never). "both"
    // gives 100, 100+200 = 300 and 300+300 = 600.
    void exposureRecordedUnderEachAccumulationRule_data()
    {
        QTest::addColumn<bool>("addExposure");
        QTest::addColumn<bool>("list");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("recorded");
        QTest::newRow("sum only") << false << false << 0 << QList<int>{100, 100, 100};
        QTest::newRow("exposure times frame number") << true << false << 0 << QList<int>{100, 200, 300};
        QTest::newRow("running sum") << false << true << 0 << QList<int>{100, 200, 300};
        QTest::newRow("running sum restarted after two") << false << true << 2 << QList<int>{100, 200, 100};
        QTest::newRow("both") << true << true << 0 << QList<int>{100, 300, 600};
    }
    void exposureRecordedUnderEachAccumulationRule()
    {
        QFETCH(bool, addExposure);
        QFETCH(bool, list);
        QFETCH(int, count);
        QFETCH(QList<int>, recorded);
        QTemporaryDir dir;
        WzFrameSaver saver;
        WzFrameSaver::Settings settings;
        // With accumulate set, the saver adds the previous sum into the frame it is given, in
        // place. The frames therefore change after save(), as the checks in the loop rely on.
        settings.accumulate = true;
        settings.accumulateAddExposure = addExposure;
        settings.accumulateList = list;
        settings.accumulateCount = count;
        QList<int> got;
        QList<int> brightest;
        for (int i = 0; i < 3; ++i) {
            ImageBuffer frame;
        halfAndHalf(frame);
            WzCapturedFrame facts;
            QVERIFY(saver.save(frame, settings, requestAt(i, 3),
                               [&](int ms) { return dir.filePath(QString("s_%1_%2ms.tif").arg(i).arg(ms)); }, facts));
            got << facts.exposureMs;
            // The bright pixel grows by 20000 per frame in every row, including the one restarted
            // after two frames. accumulateCount changes only the exposure that is recorded, not
            // the pixel sum.
            brightest << frame.data16[63];
            QCOMPARE(int(frame.data16[0]), 500 * (i + 1)); // the frames add up
        }
        QCOMPARE(got, recorded);
        QCOMPARE(brightest, (QList<int>{20000, 40000, 60000}));
        // A new series starts from nothing; the sum saturates instead of wrapping.
        saver.reset();
        ImageBuffer first;
        halfAndHalf(first);
        WzCapturedFrame facts;
        QVERIFY(saver.save(first, settings, requestAt(0, 3), [&](int) { return dir.filePath("again.tif"); }, facts));
        QCOMPARE(facts.exposureMs, 100);
        // Four frames of 20000 would reach 80000 on the fourth (i == 3), which exceeds 16 bits.
        // That frame must clamp to 65535 rather than wrap to 14464.
        for (int i = 1; i < 4; ++i) {
            ImageBuffer next;
        halfAndHalf(next);
            QVERIFY(saver.save(next, settings, requestAt(i, 3),
                               [&](int) { return dir.filePath(QString("again_%1.tif").arg(i)); }, facts));
            if (i == 3)
                QCOMPARE(int(next.data16[63]), 65535);
        }
    }

    // A writer that fails must leave neither the target name, nor any hidden partial file, nor a
    // thumbnail, so a retry can use the same name.
    void failedWriteLeavesNothingUnderTheName()
    {
        QTemporaryDir dir;
        WzFrameSaver saver;
        // A writer that gets part of the file out and then fails.
        saver.setWriter([](const ImageBuffer &, const QString &path) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write("II*\\0partial");
            return false;
        });
        WzFrameSaver::Settings settings;
        settings.storageWhite = true;
        ImageBuffer frame;
        halfAndHalf(frame);
        WzCapturedFrame facts;
        const QString name = dir.filePath("blot_100ms.tif");
        // ignoreMessage also makes the test fail if this warning, naming the path, is never
        // emitted.
        QTest::ignoreMessage(QtWarningMsg, qPrintable("Writing the image file failed: " + name));
        QVERIFY(!saver.save(frame, settings, requestAt(0, 1), [&](int) { return name; }, facts));
        QVERIFY(facts.imageFile.isEmpty());
        // QDir::Hidden makes dot-prefixed leftovers count as well, so a hidden temporary file left
        // next to the name would also fail this check.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        // Thumbnails go to the hidden .nivo_thumb subdirectory. If the directory was never
        // created, entryList is empty and the check still holds.
        QCOMPARE(QDir(dir.filePath(".nivo_thumb")).entryList(QDir::Files), QStringList()); // no thumbnail

        // The real writer then saves under the same, still free, name.
        saver.setWriter({});
        ImageBuffer again;
        halfAndHalf(again);
        QVERIFY(saver.save(again, settings, requestAt(0, 1), [&](int) { return name; }, facts));
        QCOMPARE(facts.imageFile, name);
    }

    // Marker range, series position and capture time given in the request must come back in the
    // frame's facts.
    void markerRangeGoesWithTheFrame()
    {
        QTemporaryDir dir;
        WzFrameSaver saver;
        WzFrameSaver::Request request = requestAt(1, 2);
        request.hasMarker = true;
        request.markerLow = 120;
        request.markerHigh = 900; // a dark preview: the top is raised to the preview's minimum
        ImageBuffer frame;
        halfAndHalf(frame);
        WzCapturedFrame facts;
        // Default settings: no white copy and no accumulation, so only the marker data from the
        // request is under test.
        QVERIFY(saver.save(frame, {}, request, [&](int) { return dir.filePath("m.tif"); }, facts));
        QVERIFY(facts.hasMarkerGray);
        QCOMPARE(facts.markerMinGray, 120);
        // The low end of 120 passes through unchanged, while the high end comes out as 4000
        // instead of the 900 that was requested.
        QCOMPARE(facts.markerMaxGray, 4000);
        QCOMPARE(facts.captureIndex, 1);
        QCOMPARE(facts.captureCount, 2);
        QCOMPARE(facts.captureDateTime, request.time);
    }
};

QTEST_MAIN(TestFrameSaver)
#include "tst_frame_saver.moc"
