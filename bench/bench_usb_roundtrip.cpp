// Command round trips through the USB worker and the virtual controller board: a light frame goes
// out as "send_data" and the board's reply comes back as a "data_received" line, across the
// worker, the event pump and the caller. Beside it, the floor: a plain hand-over between two
// threads and back. The goal is at least 1000 round trips per second (under 1 ms each, about 30
// times the floor on this machine).
#include "BenchRatio.h"
#include "LibusbThread.h"
#include "VirtualCabinet.h"
#include "VirtualControllerBackend.h"

#include <QCoreApplication>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Lines from the worker, handed over under a lock (no event loop needed).
struct Lines {
    std::mutex mutex;
    std::condition_variable arrived;
    int replies = 0;
    bool opened = false;

    void take(const QString &line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (line.startsWith(QLatin1String("data_received,5a,a5,0,5,3,68,")))
            ++replies;
        if (line.startsWith(QLatin1String("open_device,")) && line.contains(QLatin1String("open_id")))
            opened = true;
        arrived.notify_all();
    }
};

void BM_UsbCommandRoundTrip(benchmark::State &state)
{
    VirtualCabinet cabinet;
    auto board = std::make_shared<VirtualControllerBackend>(cabinet);
    auto *worker = new LibusbThread(board);
    Lines lines;
    QObject::connect(worker, &LibusbThread::rsp, [&lines](const QString &line) { lines.take(line); });
    worker->start();
    worker->addCommand(QStringLiteral("libusb_init"));
    worker->addCommand(QStringLiteral("open_device,1,7"));
    {
        std::unique_lock<std::mutex> lock(lines.mutex);
        if (!lines.arrived.wait_for(lock, std::chrono::seconds(5), [&] { return lines.opened; })) {
            state.SkipWithError("the virtual controller did not open");
            lock.unlock();
            delete worker;
            return;
        }
    }
    const QString command = QStringLiteral("send_data,0,5a,a5,00,04,03,68,55,55,aa,bb");
    for (auto _ : state) {
        int before;
        {
            std::lock_guard<std::mutex> lock(lines.mutex);
            before = lines.replies;
        }
        worker->addCommand(command);
        std::unique_lock<std::mutex> lock(lines.mutex);
        lines.arrived.wait(lock, [&] { return lines.replies > before; });
    }
    state.SetItemsProcessed(state.iterations());
    delete worker; // sends "exit_thread" and waits
}

void BM_ThreadHandOverRoundTrip(benchmark::State &state)
{
    std::mutex mutex;
    std::condition_variable cond;
    uint64_t sent = 0, answered = 0;
    bool stop = false;
    std::thread peer([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            cond.wait(lock, [&] { return stop || sent > answered; });
            if (stop)
                return;
            answered = sent;
            cond.notify_all();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> lock(mutex);
        ++sent;
        cond.notify_all();
        cond.wait(lock, [&] { return answered == sent; });
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    cond.notify_all();
    peer.join();
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_ThreadHandOverRoundTrip)->UseRealTime();
BENCHMARK(BM_UsbCommandRoundTrip)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runWithRatios(argc, argv, {{"BM_UsbCommandRoundTrip/real_time", "BM_ThreadHandOverRoundTrip/real_time", 30}});
}
