// A user's whole journey on the virtual cabinet with the DNA gel in the drawer: the capture
// program's real window (in this process, scaled clocks, a temporary home) connects to the
// controller and the camera, takes the DNA plan, previews, exposes automatically under transmitted
// UV and shows the image; "Analyze" starts the real analysis program, which opens the image and
// answers over the local socket. The analysis program's batch mode then measures the same file,
// and its lanes, bands and amounts are held to the scene's truth. Both programs quit; the
// cabinet's own state shows every light off.
#include "CaptureWindowRig.h"
#include "GelScore.h"
#include "LiveImageView.h"
#include "SimScene.h"
#include "VirtualCabinet.h"
#include "WzAnalysisLauncher.h"
#include "WzDatabaseService.h"
#include "WzImageService.h"
#include "WzLocalServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <memory>

#ifndef NIVO_ANALYSIS_PROGRAM
#error "NIVO_ANALYSIS_PROGRAM names the analysis program under test"
#endif

namespace {
const int kWaitMs = 60000;
// The analysis program starts as a separate process; under the sanitizers that takes a while.
const int kProgramWaitMs = 180000;

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The scene's lanes inside `area` (sensor pixels) as they appear in an image binned by `binning`:
// half-height columns of each lane, each band's peak row with the gel's smile, band integrals
// times the transillumination at the band (the stain's glow follows the UV light).
std::vector<GelScore::TruthLane> truthOf(const SimScene &scene, const QRectF &area, double binning)
{
    std::vector<GelScore::TruthLane> lanes;
    for (const SimLane &lane : scene.lanes) {
        if (lane.rect.x < area.left() || lane.rect.right() > area.right())
            continue;
        GelScore::TruthLane t;
        scene.laneEdges(lane, &t.left, &t.right);
        t.left /= binning;
        t.right /= binning;
        t.marker = lane.ladder;
        for (const SimBand &band : lane.bands) {
            GelScore::TruthBand b;
            double x, y;
            scene.bandCentre(band, &x, &y);
            b.centre = y / binning;
            b.integral = band.integral * scene.illumination(x + 0.5, y + 0.5);
            b.weight = band.weight;
            b.isolated = true;
            for (const SimBand &other : lane.bands) {
                const double gap = std::abs((other.rect.y + other.rect.height / 2) - (band.rect.y + band.rect.height / 2));
                if (&other != &band && gap < 4.0 * (other.rect.height + band.rect.height) / 5.0)
                    b.isolated = false;
            }
            t.bands.push_back(b);
        }
        std::sort(t.bands.begin(), t.bands.end(), [](const auto &p, const auto &q) { return p.centre < q.centre; });
        lanes.push_back(t);
    }
    std::sort(lanes.begin(), lanes.end(), [](const auto &p, const auto &q) { return p.left < q.left; });
    return lanes;
}

// The lanes and bands of a batch report's first image, with each band's enhanced measurement.
std::vector<GelScore::FoundLane> foundOf(const QJsonObject &image)
{
    std::vector<GelScore::FoundLane> lanes;
    for (const QJsonValue &l : image.value("lanes").toArray()) {
        const QJsonArray rect = l.toObject().value("rect").toArray();
        GelScore::FoundLane f;
        f.left = rect.at(0).toInt();
        f.right = rect.at(0).toInt() + rect.at(2).toInt() - 1;
        for (const QJsonValue &b : l.toObject().value("bands").toArray())
            f.bands.push_back({b.toObject().value("enhancedCentre").toDouble(), b.toObject().value("enhancedIntegral").toDouble()});
        lanes.push_back(f);
    }
    return lanes;
}
} // namespace

class TestEndToEnd : public QObject, public CaptureWindowRig {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void captureAnalyzeAndMeasureTheDnaGel();

private:
    void quitAnalysisProgram();

    QTemporaryDir m_home;
    std::unique_ptr<WzLocalServer> m_server;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(m_home.isValid());
    enterHome(m_home.path());
    qputenv("NIVO_SIM_CLOCK_SCALE", "50");
    qputenv("NIVO_SIM_SCENE", "dna_gel");
    // The back channel the analysis program answers on, as the program's start-up makes it.
    m_server = std::make_unique<WzLocalServer>();
    QVERIFY(m_server->isListening());

    // The program "Analyze" starts: the real analysis program, through a wrapper that records
    // its arguments, its process id and its exit code.
    const QString wrapper = m_home.path() + "/analysis.sh";
    QFile script(wrapper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n"
                                "dir='%1'\n"
                                "printf '%s\\n' \"$@\" > \"$dir/analysis.args\"\n"
                                "'%2' \"$@\" > \"$dir/analysis.log\" 2>&1 &\n"
                                "child=$!\n"
                                "echo $child > \"$dir/analysis.pid\"\n"
                                "wait $child\n"
                                "echo $? > \"$dir/analysis.exit\"\n")
                     .arg(m_home.path(), QStringLiteral(NIVO_ANALYSIS_PROGRAM))
                     .toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    WzAnalysisLauncher::setProgramPathForTesting(wrapper);
}

void TestEndToEnd::cleanupTestCase()
{
    quitAnalysisProgram();
    WzAnalysisLauncher::setProgramPathForTesting(QString());
    closeWindow();
    m_server.reset();
}

// Ends the analysis program as the session does (SIGTERM), if it still runs.
void TestEndToEnd::quitAnalysisProgram()
{
    const qint64 pid = readText(m_home.path() + "/analysis.pid").trimmed().toLongLong();
    if (pid > 0 && !QFileInfo::exists(m_home.path() + "/analysis.exit"))
        ::kill(pid_t(pid), SIGTERM);
}

void TestEndToEnd::captureAnalyzeAndMeasureTheDnaGel()
{
    VirtualCabinet &cabinet = VirtualCabinet::shared();
    const QString images = m_home.path() + "/images";
    QVERIFY(QDir().mkpath(images));
    QVERIFY(WzDatabaseService().saveStrOption("image_path", images));

    // NivoCapture's window with the DNA plan: controller and camera connect, the plan's hardware
    // steps run.
    QVERIFY(load(1));
    QTRY_VERIFY(m_window->isVisible());
    QObject *capturePage = item("pageCapture");
    QVERIFY(capturePage);
    QVERIFY(waitReady(kWaitMs));
    QCOMPARE(item("comboPlan")->property("currentIndex").toInt(), 1);
    QCOMPARE(cabinet.light(), SimLight::Off); // no UV by itself at start

    // Transmitted UV on, preview frames in the live view.
    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvPenetrate, kWaitMs);
    if (!item("switchPreview")->property("checked").toBool())
        QVERIFY(click("switchPreview"));
    QTRY_VERIFY_WITH_TIMEOUT(capturePage->property("isPreviewing").toBool(), kWaitMs);
    // The live view shows a neutral placeholder of its own until the first frame comes.
    auto *liveView = qobject_cast<LiveImageView *>(item("liveImageView"));
    QVERIFY(liveView);
    QTRY_VERIFY_WITH_TIMEOUT(liveView->hasImage(), kWaitMs);
    QCOMPARE(cabinet.light(), SimLight::UvPenetrate);

    // Automatic exposure and capture; the image opens on the image page.
    QSignalSpy newImages(capturePage, SIGNAL(newImage(QString)));
    QVERIFY(click("buttonAuto"));
    QTRY_COMPARE_WITH_TIMEOUT(newImages.count(), 1, kWaitMs * 2);
    const QString file = newImages.at(0).at(0).toString();
    QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
    QTRY_COMPARE(item("rootView")->property("activePageIndex").toInt(), 1);
    QQuickItem *imagePage = item("pageImage");
    auto *imageService = imagePage->findChild<WzImageService *>("imageService");
    QVERIFY(imageService);
    QTRY_COMPARE_WITH_TIMEOUT(imageService->activeFile(), file, kWaitMs);
    QTRY_COMPARE(imagePage->property("imageFile").toString(), file);

    // "Analyze": the real analysis program starts with the image, window and server name, opens
    // the image and answers; the waiting box closes on that answer.
    imagePage->setProperty("analysisTimeoutMs", kProgramWaitMs);
    QQuickItem *box = item("msgBox");
    QTRY_VERIFY(item("buttonAnalyze") && item("buttonAnalyze")->isVisible());
    QVERIFY(click("buttonAnalyze"));
    QVERIFY(box->property("asking").toBool());
    QCOMPARE(box->property("buttonCount").toInt(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!box->property("asking").toBool(), kProgramWaitMs);
    // The box stays modal through its fade-out: clicks wait until it is gone.
    QTRY_VERIFY(!box->isVisible());
    QVERIFY2(!QFileInfo::exists(m_home.path() + "/analysis.exit"), qPrintable(readText(m_home.path() + "/analysis.log")));
    const QStringList arguments = readText(m_home.path() + "/analysis.args").split('\n', Qt::SkipEmptyParts);
    QVERIFY(!arguments.isEmpty());
    QCOMPARE(arguments.first(), file);
    qInfo("analysis program started with: %s", qPrintable(arguments.join(' ')));
    QVERIFY(arguments.contains(QStringLiteral("--serverPort=%1").arg(m_server->serverName())));
    QVERIFY(std::any_of(arguments.begin(), arguments.end(), [](const QString &a) { return a.startsWith("--grayLow="); }));
    QVERIFY(std::any_of(arguments.begin(), arguments.end(), [](const QString &a) { return a.startsWith("--grayHigh="); }));

    // The analysis program quits cleanly.
    quitAnalysisProgram();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_home.path() + "/analysis.exit"), kWaitMs);
    QTRY_COMPARE(readText(m_home.path() + "/analysis.exit").trimmed(), QStringLiteral("0"));

    // The analysis program's batch mode on the same file and the gel's area, with the enhanced
    // method: lanes, bands and amounts against the scene's truth.
    QString why;
    SimScene scene;
    QVERIFY2(SimScene::loadBuiltin("dna_gel", &scene, &why), qPrintable(why));
    const QImage written(file);
    QVERIFY(!written.isNull());
    const double binning = double(SimGeometry::kSensorWidth) / written.width();
    QVERIFY2(binning >= 1.0 && std::abs(binning - std::round(binning)) < 1e-9, qPrintable(QString::number(binning)));
    const QRectF sensorArea(scene.sample.x + 10, scene.sample.y + 10, scene.sample.width - 20, scene.sample.height - 20);
    const QRect area(int(std::ceil(sensorArea.x() / binning)), int(std::ceil(sensorArea.y() / binning)),
                     int(sensorArea.width() / binning) - 1, int(sensorArea.height() / binning) - 1);
    const std::vector<GelScore::TruthLane> truth = truthOf(scene, sensorArea, binning);
    QVERIFY(truth.size() >= 3);

    const QString csv = m_home.path() + "/dna_gel.csv";
    const QString report = m_home.path() + "/dna_gel.json";
    QProcess batch;
    batch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    batch.start(QStringLiteral(NIVO_ANALYSIS_PROGRAM),
                {"--batch", "--method=enhanced", "--bands=bright",
                 QStringLiteral("--area=%1,%2,%3,%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()),
                 "--csv=" + csv, "--report=" + report, file});
    QVERIFY(batch.waitForFinished(kProgramWaitMs));
    QCOMPARE(batch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(batch.exitCode(), 0);

    const QJsonObject result = QJsonDocument::fromJson(readText(report).toUtf8()).object();
    const QJsonObject image = result.value("images").toArray().at(0).toObject();
    QCOMPARE(image.value("file").toString(), file);
    const std::vector<GelScore::FoundLane> found = foundOf(image);
    // The enhanced method's measured accuracy: lanes within ±2 pixels (≥ 98 %, none false),
    // bands within ±2 rows (≥ 97 % found, ≥ 97 % right), integrals within 2 % (median) and
    // 8 % (95th percentile) of the truth on the common scale, weights of the bands off the ladders
    // within 2 % (median) through the left ladder.
    const GelScore::Score score = GelScore::score(truth, found, 0.0, true);
    qInfo("end to end, binning %.0f: %s", binning, qPrintable(score.summary()));
    QVERIFY2(score.laneRecall() >= 0.98, qPrintable(score.summary()));
    QCOMPARE(score.falseLanes, 0);
    QVERIFY2(score.bandRecall() >= 0.97, qPrintable(score.summary()));
    QVERIFY2(score.bandPrecision() >= 0.97, qPrintable(score.summary()));
    QVERIFY2(!score.integralErrors.empty() && score.integralMedian() <= 0.02 && score.integral95() <= 0.08,
             qPrintable(score.summary()));
    QVERIFY2(!score.weightErrors.empty() && score.weightMedian() <= 0.02, qPrintable(score.summary()));

    // The CSV holds the same lanes and bands: a "Lane N" pair of columns per lane, one row per band.
    const QStringList rows = readText(csv).split('\n', Qt::SkipEmptyParts);
    QVERIFY(rows.size() >= 3);
    const QStringList header = rows.at(0).split(',');
    int csvLanes = 0;
    for (const QString &cell : header)
        csvLanes += cell.startsWith(QLatin1String("Lane ")) ? 1 : 0;
    QCOMPARE(csvLanes, int(found.size()));
    int bandsInReport = 0;
    for (const auto &lane : found)
        bandsInReport = std::max(bandsInReport, int(lane.bands.size()));
    QCOMPARE(rows.size() - 2, bandsInReport);

    // NivoCapture quits through its window with the UV transilluminator on; the cabinet's lights
    // go off.
    QMetaObject::invokeMethod(m_window, "showPage", Q_ARG(QVariant, 0));
    QTRY_COMPARE(item("rootView")->property("activePageIndex").toInt(), 0);
    QTRY_COMPARE(item("pageCapture")->opacity(), 1.0);
    QVERIFY(click("light_uv_penetrate"));
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::UvPenetrate, kWaitMs);
    m_window->close();
    QTRY_VERIFY(m_window->property("shutDownDone").toBool());
    m_engine.reset();
    m_window = nullptr;
    QTRY_COMPARE_WITH_TIMEOUT(cabinet.light(), SimLight::Off, kWaitMs);
}

QTEST_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
