// The analysis program's command line: window hand-over and batch options, read as a pure function.
#include "WzCommandLine.h"

#include <QtTest>

using Mode = WzCommandLine::Mode;

// Checks WzCommandLine::parse as a plain function of an argument list, and wantsWindow on a raw
// argc/argv pair, without starting the program.
class TestAnalysisCommandLine : public QObject {
    Q_OBJECT
private slots:
    void windowMode_data();
    void windowMode();
    void batchMode_data();
    void batchMode();
    void toolkitChoiceLooksOnlyBeforeTheEndOfOptions();
};

// Each row gives the arguments after the program name and the expected mode; images, invert,
// window edges and server are compared only for Window rows, since windowMode returns before them
// for Error, Help and Version.
void TestAnalysisCommandLine::windowMode_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<bool>("invert");
    // windowMode compares validity with grayLow.has_value() and only then the integer, so a row
    // can require that an edge stays unset.
    QTest::addColumn<QVariant>("low");  // invalid = absent
    QTest::addColumn<QVariant>("high");
    QTest::addColumn<QString>("server");
    // Default-constructed and so invalid: every row uses it for an edge that must stay unset.
    const QVariant none;

    // Long options carry their value after '='; 100 and 60000 become the two edges and the server
    // name comes back exactly as given.
    QTest::newRow("hand-over") << QStringList{"C:/x/gel.tif", "--grayLow=100", "--grayHigh=60000",
                                              "--serverPort=NivoCaptureLocalServer88"}
                               << int(Mode::Window) << QStringList{"C:/x/gel.tif"} << false << QVariant(100)
                               << QVariant(60000) << "NivoCaptureLocalServer88";
    // Short forms take their value from the following argument, so "-l 7 -h 900 -p S1" sets low 7,
    // high 900 and server S1, and the switch sets invert.
    QTest::newRow("short forms, inverted") << QStringList{"/g.png", "--imageInvert", "-l", "7", "-h", "900", "-p", "S1"}
                                           << int(Mode::Window) << QStringList{"/g.png"} << true << QVariant(7)
                                           << QVariant(900) << "S1";
    // In window mode only lower-case extensions count as images: GEL.TIF and gel.Tiff are dropped
    // without an error, while gel.jpeg is kept.
    QTest::newRow("upper-case extension is not an image")
        << QStringList{"/a/GEL.TIF", "/a/gel.Tiff", "/b/gel.jpeg"} << int(Mode::Window) << QStringList{"/b/gel.jpeg"}
        << false << none << none << "";
    // Arguments that are not images are dropped silently; the images keep their given order.
    QTest::newRow("every image argument kept in order")
        << QStringList{"notes.txt", "/a.jpg", "/b.tiff"} << int(Mode::Window) << QStringList{"/a.jpg", "/b.tiff"}
        << false << none << none << "";
    // Edges that are not plain integers, 100.5 and 2e3 here, are left unset and the mode stays
    // Window; the batch table's "fractional window in batch" row is an Error instead.
    QTest::newRow("fractional window edges are left out")
        << QStringList{"/g.tif", "--grayLow=100.5", "--grayHigh=2e3"} << int(Mode::Window) << QStringList{"/g.tif"}
        << false << none << none << "";
    // A value starting with '-' after '=' is still read as a number, giving -5.
    QTest::newRow("negative window edge is an integer")
        << QStringList{"/g.tif", "--grayLow=-5"} << int(Mode::Window) << QStringList{"/g.tif"} << false << QVariant(-5)
        << none << "";
    // After "--" every argument is a path, even ones shaped like options; --imageInvert given
    // before it still sets invert.
    QTest::newRow("path starting with '-' after --")
        << QStringList{"--imageInvert", "--", "-gel.tif", "--grayLow=3.png"} << int(Mode::Window)
        << QStringList{"-gel.tif", "--grayLow=3.png"} << true << none << none << "";
    // Without "--", a leading '-' makes the argument an unknown option, so the whole line is an
    // Error.
    QTest::newRow("path starting with '-' without --") << QStringList{"-gel.tif"} << int(Mode::Error) << QStringList()
                                                       << false << none << none << "";
    // A near miss of an option name is not matched to grayLow; it counts as unknown.
    QTest::newRow("unknown option") << QStringList{"/g.tif", "--grayLo=5"} << int(Mode::Error) << QStringList()
                                    << false << none << none << "";
    // A switch takes no value, and a value option at the end has none to take; both are Errors, as
    // is a batch-only option without --batch.
    QTest::newRow("switch with a value") << QStringList{"/g.tif", "--imageInvert=1"} << int(Mode::Error)
                                         << QStringList() << false << none << none << "";
    QTest::newRow("value option without value") << QStringList{"/g.tif", "--serverPort"} << int(Mode::Error)
                                                << QStringList() << false << none << none << "";
    QTest::newRow("batch option without --batch") << QStringList{"/g.tif", "--csv=out.csv"} << int(Mode::Error)
                                                  << QStringList() << false << none << none << "";
    // "-h 5" is the upper window edge and only --help asks for help; help wins although an image
    // and an edge were given.
    QTest::newRow("--help is long only, -h stays the upper edge")
        << QStringList{"/g.tif", "-h", "5", "--help"} << int(Mode::Help) << QStringList() << false << none << none << "";
    QTest::newRow("version") << QStringList{"--version"} << int(Mode::Version) << QStringList() << false << none
                             << none << "";
    // An empty line still gives Window mode, with no image and nothing set.
    QTest::newRow("nothing") << QStringList() << int(Mode::Window) << QStringList() << false << none << none << "";
}

// An Error must carry a message; Help and Version are checked by their mode alone.
void TestAnalysisCommandLine::windowMode()
{
    QFETCH(QStringList, args);
    QFETCH(int, mode);
    // The program path goes first as in argv; the "nothing" row shows it does not appear among the
    // images.
    const WzCommandLine line = WzCommandLine::parse(QStringList{"/opt/nivo/NivoAnalysis"} + args);
    QCOMPARE(int(line.mode), mode);
    if (line.mode == Mode::Error) {
        QVERIFY(!line.error.isEmpty());
        return;
    }
    if (line.mode != Mode::Window)
        return;
    QFETCH(QStringList, images);
    QFETCH(bool, invert);
    QFETCH(QVariant, low);
    QFETCH(QVariant, high);
    QFETCH(QString, server);
    QCOMPARE(line.images, images);
    QCOMPARE(line.imageInvert, invert);
    QCOMPARE(line.grayLow.has_value(), low.isValid());
    if (low.isValid())
        QCOMPARE(*line.grayLow, low.toInt());
    QCOMPARE(line.grayHigh.has_value(), high.isValid());
    if (high.isValid())
        QCOMPARE(*line.grayHigh, high.toInt());
    QCOMPARE(line.serverName, server);
}

// Rows with ok false must give Error with a message; the others give Batch and compare csv and
// blackBand, where "-" is standard output and "" is what remains once an output folder is set.
void TestAnalysisCommandLine::batchMode_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<bool>("blackBand");

    // One image with neither --csv nor --outDir writes to "-", and bands count as dark by default.
    QTest::newRow("one image to standard output") << QStringList{"--batch", "g.tif"} << true << "-" << true;
    // --imageInvert without --bands makes the bands bright, so blackBand is false.
    QTest::newRow("inverted hand-over holds bright bands") << QStringList{"--batch", "--imageInvert", "g.tif"} << true << "-"
                                                           << false;
    // An explicit --bands=dark overrides the inversion; in batch mode the upper-case .TIF
    // extension is accepted as an image.
    QTest::newRow("bands given win over the inversion")
        << QStringList{"--batch", "--imageInvert", "--bands=dark", "--csv=o.csv", "g.TIF"} << true << "o.csv" << true;
    // batchMode checks every parsed field of this row; with --outDir set, two images are allowed
    // and csv stays empty.
    QTest::newRow("all options") << QStringList{"--batch", "--outDir=out", "--area=10,20,300,400", "--bands=bright",
                                                "--backgroundRect=0,0,5,5", "--marker=1:1000,500,250.5",
                                                "--report=r.json", "--grayLow=1", "--grayHigh=2", "--method=enhanced", "a.tif", "b.png"}
                                 << true << "" << false;
    // As in window mode, "--" lets a path start with '-'.
    QTest::newRow("path starting with '-'") << QStringList{"--batch", "--", "-g.tif"} << true << "-" << true;
    QTest::newRow("no image") << QStringList{"--batch"} << false << "" << false;
    // Several images are refused without --outDir.
    QTest::newRow("two images without folder") << QStringList{"--batch", "a.tif", "b.tif"} << false << "" << false;
    // --csv and --outDir exclude each other.
    QTest::newRow("csv and folder") << QStringList{"--batch", "--csv=o", "--outDir=d", "a.tif"} << false << "" << false;
    // Two images with the same file name from different folders are refused when they share one
    // output folder.
    QTest::newRow("same name twice") << QStringList{"--batch", "--outDir=d", "x/a.tif", "y/a.tif"} << false << ""
                                     << false;
    // --area needs exactly four numbers, a non-negative corner and a width above zero.
    QTest::newRow("area of zero width") << QStringList{"--batch", "--area=0,0,0,5", "a.tif"} << false << "" << false;
    QTest::newRow("area with three numbers") << QStringList{"--batch", "--area=0,0,5", "a.tif"} << false << "" << false;
    QTest::newRow("negative area corner") << QStringList{"--batch", "--area=-1,0,5,5", "a.tif"} << false << "" << false;
    QTest::newRow("unknown band kind") << QStringList{"--batch", "--bands=grey", "a.tif"} << false << "" << false;
    // A fixed --background and a --backgroundRect cannot both be given, and 70000 is refused as a
    // background.
    QTest::newRow("both backgrounds") << QStringList{"--batch", "--background=5", "--backgroundRect=0,0,2,2", "a.tif"}
                                      << false << "" << false;
    QTest::newRow("background out of range") << QStringList{"--batch", "--background=70000", "a.tif"} << false << ""
                                             << false;
    // A marker is "lane:weights": a missing lane or lane 0 is refused, weights must be positive,
    // and two weights are refused where the three of "all options" pass.
    QTest::newRow("marker without lane") << QStringList{"--batch", "--marker=100,50,25", "a.tif"} << false << "" << false;
    QTest::newRow("marker lane 0") << QStringList{"--batch", "--marker=0:100,50,25", "a.tif"} << false << "" << false;
    QTest::newRow("marker weight not positive") << QStringList{"--batch", "--marker=1:100,-50,25", "a.tif"} << false
                                                << "" << false;
    QTest::newRow("marker with two weights") << QStringList{"--batch", "--marker=1:100,50", "a.tif"} << false << ""
                                             << false;
    // Unlike window mode, a fractional edge is an Error in batch mode.
    QTest::newRow("fractional window in batch") << QStringList{"--batch", "--grayLow=1.5", "a.tif"} << false << ""
                                                << false;
    // "specified" is accepted and gives the Classic method checked in batchMode; unknown or empty
    // method values are refused, and --method outside --batch is an Error.
    QTest::newRow("specified method") << QStringList{"--batch", "--method=specified", "a.tif"} << true << "-" << true;
    QTest::newRow("unknown method") << QStringList{"--batch", "--method=best", "a.tif"} << false << "" << false;
    QTest::newRow("method without value") << QStringList{"--batch", "--method=", "a.tif"} << false << "" << false;
    QTest::newRow("method in window mode") << QStringList{"g.tif", "--method=enhanced"} << false << "" << false;
    // The report may not go to standard output, though the CSV may.
    QTest::newRow("report to standard output") << QStringList{"--batch", "--report=-", "a.tif"} << false << "" << false;
}

// Failing rows need Error with a message; the rest need Batch, the row's csv and blackBand, and
// Enhanced only when "--method=enhanced" appears verbatim, otherwise Classic.
void TestAnalysisCommandLine::batchMode()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    const WzCommandLine line = WzCommandLine::parse(QStringList{"NivoAnalysis"} + args);
    if (!ok) {
        QCOMPARE(int(line.mode), int(Mode::Error));
        QVERIFY(!line.error.isEmpty());
        return;
    }
    QCOMPARE(int(line.mode), int(Mode::Batch));
    QFETCH(QString, csv);
    QFETCH(bool, blackBand);
    QCOMPARE(line.batch.csvFile, csv);
    QCOMPARE(line.batch.blackBand(), blackBand);
    // The specified detection unless the enhanced one is asked for.
    QCOMPARE(int(line.batch.method), int(args.contains("--method=enhanced") ? WzDetectionMethod::Enhanced : WzDetectionMethod::Classic));
    // The detailed fields are compared only for the row tagged "all options".
    if (QTest::currentDataTag() == QByteArray("all options")) {
        const WzBatchSettings &b = line.batch;
        QCOMPARE(b.images, (QStringList{"a.tif", "b.png"}));
        QCOMPARE(b.outDir, QString("out"));
        QCOMPARE(*b.area, QRect(10, 20, 300, 400));
        QCOMPARE(*b.backgroundRect, QRect(0, 0, 5, 5));
        // A background rectangle turns subtraction on while the fixed background value stays
        // unset.
        QVERIFY(b.subtractBackground() && !b.background);
        QCOMPARE(b.markerLane, 1);
        // "1:1000,500,250.5" splits at ':' into lane 1 and three weights, the fractional one kept
        // as is.
        QCOMPARE(b.markerWeights, (QList<double>{1000, 500, 250.5}));
        QCOMPARE(b.reportFile, QString("r.json"));
        QCOMPARE(*b.grayLow, 1);
        QCOMPARE(*b.grayHigh, 2);
    }
}

// wantsWindow answers from the raw argc/argv alone: an image with a switch wants a window, while
// --batch, --help even after an image, and --version do not.
void TestAnalysisCommandLine::toolkitChoiceLooksOnlyBeforeTheEndOfOptions()
{
    const auto wants = [](std::initializer_list<const char *> args) {
        std::vector<const char *> argv{"NivoAnalysis"};
        argv.insert(argv.end(), args);
        // The program name goes first as in a real argv, and the vector's size and data pointer
        // are handed over as argc and argv.
        return WzCommandLine::wantsWindow(int(argv.size()), argv.data());
    };
    QVERIFY(wants({"gel.tif", "--imageInvert"}));
    QVERIFY(!wants({"--batch", "gel.tif"}));
    QVERIFY(!wants({"gel.tif", "--help"}));
    QVERIFY(!wants({"--version"}));
    // After "--", "--batch" is a path and no longer an option, so a window is wanted.
    QVERIFY(wants({"--", "--batch"}));
}

QTEST_GUILESS_MAIN(TestAnalysisCommandLine)
#include "tst_analysis_command_line.moc"
