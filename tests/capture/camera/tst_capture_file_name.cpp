// Names and folders of captured image files.
#include "WzCaptureFileName.h"
#include "WzTestCamera.h"

#include <QtTest>

// The expected names fix the layout: cleaned sample name, timestamp, exposure part, then the frame
// number when it is not 0, then .tif.
class TestCaptureFileName : public QObject {
    Q_OBJECT
private slots:
    void fileName_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<int>("exposureMs");
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("expected");
        // 1500 ms is written as 1sec500ms, and 60000 ms as 1min.
        QTest::newRow("sample and exposure") << "gel" << 1500 << 0 << "gel_2024-03-05_14.07.09_1sec500ms.tif";
        QTest::newRow("empty sample begins with the date") << "" << 1500 << 0 << "2024-03-05_14.07.09_1sec500ms.tif";
        QTest::newRow("no exposure part for 0") << "gel" << 0 << 0 << "gel_2024-03-05_14.07.09.tif";
        QTest::newRow("frame number of a series") << "gel" << 60000 << 2 << "gel_2024-03-05_14.07.09_1min_2.tif";
        // Each slash becomes an underscore while the dots stay, so the result is a single file
        // name.
        QTest::newRow("path separators") << "../../etc/x" << 10 << 0 << ".._.._etc_x_2024-03-05_14.07.09_10ms.tif";
        QTest::newRow("characters a file name cannot hold")
            << "a\\b:c*d?e\"f<g>h|i" << 10 << 0 << "a_b_c_d_e_f_g_h_i_2024-03-05_14.07.09_10ms.tif";
        QTest::newRow("control characters") << "a\nb\tc" << 10 << 0 << "a_b_c_2024-03-05_14.07.09_10ms.tif";
        // Leading blanks and trailing dots and blanks are removed before the name is joined.
        QTest::newRow("trailing dots and blanks") << " blot. . " << 10 << 0 << "blot_2024-03-05_14.07.09_10ms.tif";
        // Three slashes become three underscores, and a fourth joins them to the timestamp; the
        // empty-sample rule does not apply.
        QTest::newRow("only separators") << "///" << 10 << 0 << "____2024-03-05_14.07.09_10ms.tif";
        QTest::newRow("chinese sample name") << QString::fromUtf8("蛋白") << 10 << 0
                                             << QString::fromUtf8("蛋白_2024-03-05_14.07.09_10ms.tif");
    }
    void fileName()
    {
        QFETCH(QString, sample);
        QFETCH(int, exposureMs);
        QFETCH(int, frame);
        QFETCH(QString, expected);
        // A fixed local time keeps every expected name valid whenever the test runs.
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
        QCOMPARE(WzCaptureFileName::fileName(sample, when, exposureMs, frame), expected);
    }

    void longSampleNamesAreShortened()
    {
        const QString name = WzCaptureFileName::cleanSampleName(QString(300, QLatin1Char('x')));
        // 300 characters are cut to exactly kMaxSampleChars.
        QCOMPARE(name.size(), WzCaptureFileName::kMaxSampleChars);
    }

    void uniquePathNeverReusesAName()
    {
        QSet<QString> taken{"/d/a.tif", "/d/a-2.tif"};
        auto isTaken = [&](const QString &p) { return taken.contains(p); };
        QCOMPARE(WzCaptureFileName::uniquePath("/d/b.tif", isTaken), QString("/d/b.tif"));
        // a.tif and a-2.tif are taken, so the next free suffix is -3.
        QCOMPARE(WzCaptureFileName::uniquePath("/d/a.tif", isTaken), QString("/d/a-3.tif"));
        // When every candidate is taken, uniquePath returns an empty string.
        QCOMPARE(WzCaptureFileName::uniquePath("/d/x", [](const QString &) { return true; }), QString());
    }

    void cameraNamesFilesInTheFolderOfTheirDay()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        WzTestCamera camera;
        const QString root = tmp.filePath("images/nested");
        camera.setParam("ImagePath", root);
        // The slash in the sample name becomes an underscore in the file name.
        camera.setParam("SampleName", "a/b");
        // imageDir creates the day's folder under ImagePath, including the missing parents images
        // and nested.
        const QString dir = camera.imageDir(QDate(2024, 3, 5));
        QCOMPARE(dir, QDir(root).absoluteFilePath("2024-03-05"));
        QVERIFY(QFileInfo(dir).isDir());
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
        const QString file = camera.imageFileName(dir, when, 1500);
        QCOMPARE(QFileInfo(file).absolutePath(), dir);
        QCOMPARE(QFileInfo(file).fileName(), QString("a_b_2024-03-05_14.07.09_1sec500ms.tif"));
    }

    void unmakeableFolderIsLeftToTheWrite()
    {
        QTemporaryDir tmp;
        // An ordinary file named file stands where a folder is needed, so file/sub cannot be
        // created.
        QFile blocker(tmp.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        WzTestCamera camera;
        camera.setParam("ImagePath", tmp.filePath("file/sub"));
        // imageDir still returns a path with no folder behind it, and any failure is left to the
        // later write.
        const QString dir = camera.imageDir(QDate(2024, 3, 5));
        QVERIFY(!QFileInfo(dir).isDir());
    }
};

QTEST_MAIN(TestCaptureFileName)
#include "tst_capture_file_name.moc"
