// Start-up of the analysis program: from starting it with a gel picture on its command line to
// the capture program being told that the picture is shown (the local-server message sent after
// the first frame drawn with it), beside a bare Qt Quick window of the same modules starting to
// its first frame.
//
// Both run as separate processes with a private home on the offscreen platform, so the times
// include loading the program and its libraries.
#include "AnalysisProcess.h"
#include "BenchRatio.h"
#include "ImageBuffer.h"
#include "WzAnalysisImageFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

namespace {

QTemporaryDir &home()
{
    static QTemporaryDir dir;
    return dir;
}

// A 16-bit gel of the size of a full capture: eight lanes with five bands each on a dark
// background with noise-free gradients.
QString gelPicture()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    ImageBuffer gel;
    const int w = 3000, h = 2200;
    if (!gel.allocate(w, h, 16))
        return QString();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double v = 800 + 0.1 * x;
            const int lane = (x - 300) / 300;
            const int inLane = (x - 300) % 300;
            if (x >= 300 && lane < 8 && inLane > 40 && inLane < 260) {
                for (int b = 0; b < 5; ++b) {
                    const double centre = 400 + b * 330 + lane * 12;
                    v += 30000.0 * std::exp(-std::pow((y - centre) / 18.0, 2));
                }
            }
            gel.data16[size_t(y) * w + x] = uint16_t(std::min(65535.0, v));
        }
    }
    path = home().filePath("gel.tif");
    if (!WzAnalysisImageFile::writeTiff(gel, path))
        path.clear();
    return path;
}

// Starts `program` and waits until something is written to the local server: the milliseconds
// in between, or -1 when nothing came within a minute. The process is ended afterwards.
double timeToFirstMessage(const QString &program, QStringList arguments, const QString &serverName)
{
    QLocalServer::removeServer(serverName);
    QLocalServer server;
    if (!server.listen(serverName))
        return -1;
    arguments.replaceInStrings("%server", server.serverName());
    QEventLoop loop;
    bool arrived = false;
    QObject::connect(&server, &QLocalServer::newConnection, &loop, [&] {
        while (QLocalSocket *s = server.nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::readyRead, &loop, [&] {
                arrived = true;
                loop.quit();
            });
        }
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QProcess process;
    process.setProcessEnvironment(PrivateEnvironment::forHome(home().path()));
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    loop.exec();
    const double ms = arrived ? double(clock.nsecsElapsed()) / 1e6 : -1;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return ms;
}

void run(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    const QString serverName = QStringLiteral("NivoCaptureLocalServer%1").arg(QCoreApplication::applicationPid());
    for (auto _ : state) {
        const double ms = timeToFirstMessage(program, arguments, serverName);
        if (ms < 0) {
            state.SkipWithError("the program never reported its first frame");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_BareQuickWindow(benchmark::State &state)
{
    run(state, QStringLiteral(NIVO_STARTUP_FLOOR), {QStringLiteral("%server")});
}

void BM_AnalysisWithGel(benchmark::State &state)
{
    const QString gel = gelPicture();
    if (gel.isEmpty()) {
        state.SkipWithError("no gel picture written");
        return;
    }
    run(state, QStringLiteral(NIVO_ANALYSIS_PROGRAM), {gel, QStringLiteral("--serverPort=%server")});
}

} // namespace

BENCHMARK(BM_BareQuickWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AnalysisWithGel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runWithRatios(argc, argv, {{"BM_AnalysisWithGel/iterations:5/manual_time", "BM_BareQuickWindow/iterations:5/manual_time", 2.0}});
}
