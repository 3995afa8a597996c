// Batch analysis end to end: the built program on a virtual-cabinet gel, its exit codes, its
// reproducible output, and its CSV held to the model's own CSV for the same area.
#include "SceneShot.h"
#include "AnalysisProcess.h"
#include "ImageBuffer.h"
#include "SimScene.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisImageFile.h"
#include "WzAnalysisQuantifier.h"
#include "WzBand.h"
#include "WzLane.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Outcome of one batch run; exitCode stays -1 and both buffers stay empty when the process timed
// out or did not exit normally, so such a run fails every exit-code comparison.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Returns an empty array when the file cannot be opened, so a missing output compares as empty
// bytes rather than stopping the test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each slot starts the built program as a separate process through run() and checks its files,
// streams and exit code; two slots also rebuild the same analysis in-process and compare the
// results.
class TestBatchAnalysis : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void csvIsTheModelsCsvAndTheSameOnEveryRun();
    void exitCodes_data();
    void exitCodes();
    void severalImagesGoToOneFolder();
    void enhancedMethodIsRecordedWithItsResults();

private:
    // Launches the program with "--batch" prepended to args and waits up to 60 seconds; stdout and
    // stderr are read only after a normal exit.
    Run run(const QStringList &args);

    // Holds the generated gel and blank images and the outputs of the tests that write beside
    // them.
    QTemporaryDir m_dir;
    // Serves as the program's home folder; the CSV test requires it to still hold no files
    // afterwards.
    QTemporaryDir m_home;
    QString m_gel;     // the virtual cabinet's DNA gel under UV light
    QString m_blank;   // a uniform image without lanes
    QRect m_area;      // the gel, inside its border
    QRect m_background;
    // Band weights of the leftmost ladder lane, in the scene's band order, passed as the marker
    // for lane 1.
    QList<double> m_ladder;
};

Run TestBatchAnalysis::run(const QStringList &args)
{
    QProcess p;
    // The environment is built from the temporary home, so anything the program stores per user
    // lands where the CSV test can look for it.
    p.setProcessEnvironment(PrivateEnvironment::forHome(m_home.path()));
    p.start(AnalysisProcess::program(), QStringList{"--batch"} + args);
    Run r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

void TestBatchAnalysis::initTestCase()
{
    QVERIFY(QFileInfo(AnalysisProcess::program()).isExecutable());
    QString error;
    // Builds the simulated scene, captures it and writes it as a TIFF, so every test reads the
    // same input file.
    const auto scene = SceneShot::load("dna_gel", &error);
    QVERIFY2(scene, qPrintable(error));
    ImageBuffer image;
    QVERIFY(SceneShot::capture(scene, SimLight::UvPenetrate, 1000, image));
    m_gel = m_dir.filePath("dna_gel_uv.tif");
    QVERIFY(WzAnalysisImageFile::writeTiff(image, m_gel));

    const SimRect &s = scene->sample;
    // Insets the sample by 10 pixels on each side: a sample at x=100 with width 800 gives an area
    // at x=110 with width 780.
    m_area = QRect(int(s.x) + 10, int(s.y) + 10, int(s.width) - 20, int(s.height) - 20);
    m_background = QRect(530, 400, 26, 1400); // the gel's own glow between the first two lanes
    const SimLane *ladder = nullptr;
    // Several lanes may be ladders; the one with the smallest x wins, which matches the
    // "--marker=1" lane used later.
    for (const SimLane &lane : scene->lanes) {
        if (lane.ladder && (!ladder || lane.rect.x < ladder->rect.x))
            ladder = &lane;
    }
    QVERIFY(ladder);
    for (const SimBand &band : ladder->bands)
        m_ladder << band.weight;

    // A 300 by 200, 16-bit image filled with a single value gives detection nothing to find; the
    // tests expect exit code 4 for it.
    ImageBuffer blank;
    QVERIFY(blank.allocate(300, 200, 16));
    std::fill(blank.data16, blank.data16 + 300 * 200, uint16_t(1200));
    m_blank = m_dir.filePath("blank.tif");
    QVERIFY(WzAnalysisImageFile::writeTiff(blank, m_blank));
}

void TestBatchAnalysis::csvIsTheModelsCsvAndTheSameOnEveryRun()
{
    QStringList weights;
    for (double w : m_ladder)
        weights << QString::number(w);
    const QString area = QStringLiteral("--area=%1,%2,%3,%4").arg(m_area.x()).arg(m_area.y()).arg(m_area.width()).arg(m_area.height());
    const QString background = QStringLiteral("--backgroundRect=%1,%2,%3,%4")
                                   .arg(m_background.x()).arg(m_background.y()).arg(m_background.width()).arg(m_background.height());
    // Shared by all three runs below, so any difference in output comes from the run itself and
    // not from the options.
    const QStringList common{"--imageInvert", area, background, "--marker=1:" + weights.join(',')};

    // Two runs into the same files: the same bytes each time.
    const QStringList outputs{"--csv=" + m_dir.filePath("one.csv"), "--report=" + m_dir.filePath("one.json"), m_gel};
    const Run first = run(common + outputs);
    QVERIFY2(first.exitCode == 0, first.err.right(2000).constData());
    const QByteArray csv = readAll(m_dir.filePath("one.csv"));
    const QByteArray json = readAll(m_dir.filePath("one.json"));
    // Removing the outputs makes the second run write them anew instead of leaving the first run's
    // bytes to compare against.
    QVERIFY(QFile::remove(m_dir.filePath("one.csv")) && QFile::remove(m_dir.filePath("one.json")));
    QCOMPARE(run(common + outputs).exitCode, 0);
    QCOMPARE(readAll(m_dir.filePath("one.csv")), csv);
    QCOMPARE(readAll(m_dir.filePath("one.json")), json);
    // "--csv=-" sends the CSV to stdout; it must be byte-identical to the file written with the
    // same options.
    const Run piped = run(common + QStringList{"--csv=-", m_gel});
    QCOMPARE(piped.exitCode, 0);
    QCOMPARE(piped.out, csv);
    QVERIFY(csv.startsWith("Lane 1,,Lane 2,,Lane 3,,\nGray,Molecule,"));

    // The model, driven as the window drives it, over the same area of the same file.
    ImageBuffer image;
    QCOMPARE(WzAnalysisImageFile::readImage(m_gel, image, false), WzEnum::Success);
    WzAnalysisAreaList list;
    list.setImageBuffer(&image);
    list.setBlackBand(false);
    // The rectangle is widened by one pixel to the right and bottom; the report's backgroundValue
    // must equal this mean exactly.
    const int mean = WzAnalysisQuantifier::calcBackgroundValue(&image, m_background.adjusted(0, 0, 1, 1), 100);
    list.setBackgroundValue(mean);
    list.setSubtractBackground(true);
    // Mirrors the command-line options in order: inverted (not black-band) image, subtracted
    // background, the area, then lane detection.
    WzAnalysisArea *modelArea = list.addArea(m_area);
    list.detectLanesInArea(modelArea);
    WzAnalysisQuantifier quantifier;
    quantifier.molecularQuantityEnabled = true;
    QVariantList ladder;
    for (double w : m_ladder)
        ladder << w;
    // Lane 1 with the ladder weights, matching "--marker=1:" in the command line.
    quantifier.setMolecularOption(1, ladder);
    quantifier.refresh(&list);
    // The program's CSV must equal the model's CSV text exactly, not just in values.
    QCOMPARE(QString::fromUtf8(csv), quantifier.csvText(&list));

    // The report: the input's digest, the settings and what was found.
    const QJsonObject report = QJsonDocument::fromJson(readAll(m_dir.filePath("one.json"))).object();
    QCOMPARE(report.value("version").toString(), QString("2.0.0.26"));
    const QJsonObject params = report.value("parameters").toObject();
    QCOMPARE(params.value("bands").toString(), QString("bright"));
    QCOMPARE(params.value("marker").toObject().value("lane").toInt(), 1);
    const QJsonObject entry = report.value("images").toArray().first().toObject();
    // The digest is taken over the file bytes on disk, not the decoded image.
    QCOMPARE(entry.value("sha256").toString(),
             QString(QCryptographicHash::hash(readAll(m_gel), QCryptographicHash::Sha256).toHex()));
    QCOMPARE(entry.value("backgroundValue").toInt(), mean);
    const QJsonArray lanes = entry.value("lanes").toArray();
    QCOMPARE(lanes.size(), modelArea->lanes().size());
    const QJsonArray firstLane = lanes.first().toObject().value("rect").toArray();
    // The report stores a lane rectangle as a four-element array of x, y, width, height.
    QCOMPARE(QRect(firstLane[0].toInt(), firstLane[1].toInt(), firstLane[2].toInt(), firstLane[3].toInt()),
             modelArea->lanes().first()->imageRect());
    QCOMPARE(lanes.first().toObject().value("bands").toArray().size(), modelArea->lanes().first()->bands().size());

    // Nothing beside the input, no database or settings in the home folder.
    QVERIFY(!QDir(m_dir.filePath(".nivo_thumb")).exists());
    QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // On failure the message names the first stray file found.
    QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
}

void TestBatchAnalysis::exitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    // Path relative to the per-row output folder; for the unwritable cases it is "no", so the
    // missing folder must not have been created either.
    QTest::addColumn<QString>("output"); // must not exist afterwards

    // GEL, BLANK, NOTIMAGE and DIR are placeholders replaced in exitCodes(); "grey" is rejected as
    // a usage error, while "bright" is accepted elsewhere.
    QTest::newRow("usage") << QStringList{"--bands=grey", "GEL", "--csv=DIR/u.csv"} << 1 << "u.csv";
    QTest::newRow("missing image") << QStringList{"DIR/none.tif", "--csv=DIR/m.csv"} << 2 << "m.csv";
    QTest::newRow("not an image") << QStringList{"NOTIMAGE", "--csv=DIR/n.csv"} << 2 << "n.csv";
    QTest::newRow("output not writable") << QStringList{"GEL", "--csv=DIR/no/such/folder/o.csv"} << 3 << "no";
    QTest::newRow("report not writable") << QStringList{"GEL", "--csv=DIR/r.csv", "--report=DIR/no/such/r.json"} << 3
                                         << "no";
    QTest::newRow("no lane") << QStringList{"BLANK", "--csv=DIR/b.csv"} << 4 << "b.csv";
    // An area entirely outside the image counts as a usage error (1), not an image error (2).
    QTest::newRow("area outside the image") << QStringList{"GEL", "--area=9000,9000,10,10", "--csv=DIR/a.csv"} << 1
                                            << "a.csv";
}

void TestBatchAnalysis::exitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, output);
    QTemporaryDir out;
    // A file with a .tif name but text content, used for the "not an image" row.
    QFile text(out.filePath("x.tif"));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("plain text") > 0);
    text.close();
    // Placeholders are swapped for real paths before DIR, so each row sees its own fresh folder.
    args.replaceInStrings("GEL", m_gel).replaceInStrings("BLANK", m_blank).replaceInStrings("NOTIMAGE", text.fileName());
    args.replaceInStrings("DIR", out.path());
    const Run r = run(args);
    QVERIFY2(r.exitCode == code, r.err.right(1500).constData());
    QVERIFY(!QFileInfo::exists(out.filePath(output)));
    // No failing run may write a CSV to stdout.
    QVERIFY(r.out.isEmpty());
}

void TestBatchAnalysis::severalImagesGoToOneFolder()
{
    QTemporaryDir out;
    // Every image is tried; the first failure sets the exit code.
    const Run r = run({"--outDir=" + out.filePath("results"), "--bands=bright", m_blank, m_gel});
    QCOMPARE(r.exitCode, 4);
    // Each CSV in the output folder is named after its input file's base name; the failed image
    // leaves none.
    QVERIFY(!QFileInfo::exists(out.filePath("results/blank.csv")));
    QVERIFY(readAll(out.filePath("results/dna_gel_uv.csv")).startsWith("Lane 1,"));
}

void TestBatchAnalysis::enhancedMethodIsRecordedWithItsResults()
{
    const QString area = QStringLiteral("--area=%1,%2,%3,%4").arg(m_area.x()).arg(m_area.y()).arg(m_area.width()).arg(m_area.height());
    const QString json = m_dir.filePath("enhanced.json");
    // No marker is given, so the CSV carries no molecule column and the model below needs no
    // molecular option.
    const Run r = run({"--method=enhanced", "--bands=bright", area, "--csv=" + m_dir.filePath("enhanced.csv"), "--report=" + json, m_gel});
    QVERIFY2(r.exitCode == 0, r.err.right(2000).constData());

    // The model with the enhanced method over the same area finds the same lanes and bands.
    ImageBuffer image;
    QCOMPARE(WzAnalysisImageFile::readImage(m_gel, image, false), WzEnum::Success);
    WzAnalysisAreaList list;
    list.setImageBuffer(&image);
    list.setBlackBand(false);
    list.setDetectionMethod(WzDetectionMethod::Enhanced);
    WzAnalysisArea *modelArea = list.addArea(m_area);
    list.detectLanesInArea(modelArea);
    // Guards that the enhanced method actually ran, since it finds more lanes than the specified
    // method's three.
    QVERIFY(modelArea->lanes().size() > 3); // more than the specified method's three lanes
    // The CSV is the model's, with the enhanced integral beside the gray of every band.
    WzAnalysisQuantifier quantifier;
    quantifier.refresh(&list);
    const QByteArray csv = readAll(m_dir.filePath("enhanced.csv"));
    QCOMPARE(QString::fromUtf8(csv), quantifier.csvText(&list));
    // Each lane contributes a Gray and an Integral column, so the second header row repeats the
    // pair.
    QVERIFY(csv.contains("\nGray,Integral,Gray,Integral,"));

    const QJsonObject report = QJsonDocument::fromJson(readAll(json)).object();
    QCOMPARE(report.value("parameters").toObject().value("method").toString(), QString("enhanced"));
    const QJsonObject entry = report.value("images").toArray().first().toObject();
    // Both sides go through QJsonObject so number types agree; a raw QVariantMap could hold ints
    // where the parsed report holds doubles.
    QCOMPARE(entry.value("detection").toObject().toVariantMap(), QJsonObject::fromVariantMap(list.detectionRecord()).toVariantMap());
    QCOMPARE(entry.value("detection").toObject().value("method").toString(), QString("enhanced"));
    const QJsonArray lanes = entry.value("lanes").toArray();
    QCOMPARE(lanes.size(), modelArea->lanes().size());
    // Lanes and bands are matched by index, so the report must list them in the model's order.
    for (int i = 0; i < lanes.size(); ++i) {
        const QJsonArray bands = lanes.at(i).toObject().value("bands").toArray();
        const QList<WzBand *> &modelBands = modelArea->lanes().at(i)->bands();
        QCOMPARE(bands.size(), modelBands.size());
        for (int j = 0; j < bands.size(); ++j) {
            const QJsonObject b = bands.at(j).toObject();
            QCOMPARE(b.value("enhancedIntegral").toDouble(), modelBands.at(j)->property("enhancedIntegral").toDouble());
            QCOMPARE(b.value("enhancedCentre").toDouble(), modelBands.at(j)->property("enhancedCentre").toDouble());
        }
    }

    // The specified method is recorded as such, without enhanced measurements.
    const QString plain = m_dir.filePath("specified.json");
    // Without "--method" the program must fall back to the specified method and record it by name.
    QCOMPARE(run({"--bands=bright", area, "--csv=" + m_dir.filePath("specified.csv"), "--report=" + plain, m_gel}).exitCode, 0);
    const QJsonObject specified = QJsonDocument::fromJson(readAll(plain)).object();
    QCOMPARE(specified.value("parameters").toObject().value("method").toString(), QString("specified"));
    const QJsonObject plainEntry = specified.value("images").toArray().first().toObject();
    QCOMPARE(plainEntry.value("detection").toObject().value("method").toString(), QString("specified"));
    const QJsonObject firstBand = plainEntry.value("lanes").toArray().first().toObject().value("bands").toArray().first().toObject();
    QVERIFY(!firstBand.contains("enhancedIntegral"));
    // Neither the report nor the CSV may carry enhanced measurements for the specified method.
    QVERIFY(!readAll(m_dir.filePath("specified.csv")).contains("Integral"));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestBatchAnalysis)
#include "tst_batch_analysis.moc"
