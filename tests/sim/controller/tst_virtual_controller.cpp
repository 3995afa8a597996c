// The virtual controller board through the USB backend seam: enumeration, every command frame's
// effect on the cabinet and its reply bytes, motor replies in simulated time, door events, one
// frame per read, and the injected failures (unplugged, late and missing replies).
#include "VirtualCabinet.h"
#include "VirtualControllerBackend.h"

#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

using Bytes = std::vector<uint8_t>;
// Registers the byte vector with Qt's meta-type system so it can be a column of the data-driven
// test rows and be read back with QFETCH.
Q_DECLARE_METATYPE(Bytes)
using Check = std::function<bool(VirtualCabinet &)>;
// Same registration for the cabinet check; an empty Check in a row means no cabinet state is
// examined, only the reply.
Q_DECLARE_METATYPE(Check)

namespace {
// Parses space-separated hex fields such as "5a a5 00 02" into bytes; runs of spaces are skipped,
// a field that fails to parse becomes 0, and values above 0xff keep only their low byte.
Bytes hex(const QString &text)
{
    Bytes b;
    for (const QString &f : text.split(' ', Qt::SkipEmptyParts))
        b.push_back(static_cast<uint8_t>(f.toUInt(nullptr, 16)));
    return b;
}
// Formats bytes as lowercase two-digit hex joined by single spaces, the same spelling as the
// expected reply strings, so frames can be compared as text and printed on failure.
QString hexText(const Bytes &b)
{
    QStringList parts;
    for (uint8_t v : b)
        parts << QString("%1").arg(v, 2, 16, QChar('0'));
    return parts.join(' ');
}
} // namespace

// Each test runs against a fresh cabinet and backend from init(), with one bulk read already in
// flight whose callback records every outcome.
class TestVirtualController : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsTheController();
    void commandsChangeTheCabinetAndReply_data();
    void commandsChangeTheCabinetAndReply();
    void lensMovesReplyWhenTheyEnd();
    void sampleMotorsReplyWhenTheyArrive();
    void doorEvents();
    void oneFramePerTransfer();
    void readsTimeOutAndCancel();
    void interfaceClaims();
    void unpluggedController();
    void lateAndMissingReplies();
    void eventThreadReceivesReplies();
    void waitingEventHandlingWakesUp();
    void stalledReadUntilClearHalt();

private:
    // Writes the frame to the bulk OUT endpoint 0x03 and returns the byte count on success, or the
    // backend's negative error code otherwise.
    int send(const Bytes &frame);
    // Runs the event loop until nothing more completes; returns the frames read meanwhile.
    std::vector<Bytes> pump();

    // Created before and destroyed after the backend, which is built on a reference to it.
    std::unique_ptr<VirtualCabinet> cab;
    std::unique_ptr<VirtualControllerBackend> usb;
    // The handle opened in init() that has claimed the controller interface; the tests write
    // through it.
    UsbBackend::Handle handle = 0;
    // The read transfer on IN endpoint 0x81 created in init(); tests may cancel, resubmit or
    // replace it.
    UsbBackend::TransferId read = 0;
    // Payloads of Completed reads only, in arrival order.
    std::vector<Bytes> received;
    // One entry per read callback of any status, so it also counts timeouts, cancels, stalls and
    // overflows that carry no frame.
    std::vector<UsbBackend::TransferStatus> statuses;
    // When true the read callback resubmits the transfer, keeping one read in flight; tests clear
    // it to stop reads after the next completion.
    bool resubmit = true;
};

void TestVirtualController::init()
{
    cab = std::make_unique<VirtualCabinet>();
    // The stepped clock moves only on advance(), so motor runs, timeouts and reply delays happen
    // at exact simulated times.
    cab->reset(true, VirtualClock::Mode::Stepped);
    usb = std::make_unique<VirtualControllerBackend>(*cab);
    QCOMPARE(usb->init(), 0);
    std::vector<UsbBackend::Device> devices;
    // Exactly one device is listed here: the controller on its own.
    QCOMPARE(usb->getDeviceList(&devices), 1);
    QCOMPARE(usb->open(devices[0].id, &handle), 0);
    QCOMPARE(usb->claimInterface(handle, VirtualControllerBackend::kInterface), 0);
    received.clear();
    statuses.clear();
    resubmit = true;
    // 1024 bytes is enough for any reply frame here, and the 2000 ms timeout runs on the cabinet
    // clock, which readsTimeOutAndCancel relies on.
    read = usb->allocBulkReadTransfer(handle, 0x81, 1024, 2000, [this](const UsbBackend::TransferResult &r) {
        statuses.push_back(r.status);
        if (r.status == UsbBackend::TransferStatus::Completed)
            received.emplace_back(r.data, r.data + r.actualLength);
        if (resubmit)
            usb->submitTransfer(r.transfer);
    });
    QVERIFY(read != 0);
    QCOMPARE(usb->submitTransfer(read), 0);
}

void TestVirtualController::cleanup()
{
    // The backend goes first because it holds a reference to the cabinet.
    usb.reset();
    cab.reset();
}

int TestVirtualController::send(const Bytes &frame)
{
    int sent = 0;
    const int rc = usb->bulkWrite(handle, 0x03, frame.data(), int(frame.size()), &sent, 2000);
    return rc == 0 ? sent : rc;
}

// A single event pass reads at most one frame, so it is repeated until a pass adds no status; the
// result holds only frames received during this call, not earlier ones.
std::vector<Bytes> TestVirtualController::pump()
{
    const size_t before = received.size();
    size_t count;
    do {
        count = statuses.size();
        usb->handleEventsTimeout(0);
    } while (statuses.size() != count);
    return std::vector<Bytes>(received.begin() + before, received.end());
}

void TestVirtualController::listsTheController()
{
    // A second device with no serial string, so the loop below must pick the controller out by its
    // descriptor IDs.
    usb->addOtherDevice(0x1d6b, 0x0002, 1, 1, "");
    std::vector<UsbBackend::Device> devices;
    QCOMPARE(usb->getDeviceList(&devices), 2);
    int controllers = 0;
    for (const auto &d : devices) {
        UsbBackend::DeviceDescriptor desc;
        QCOMPARE(usb->getDeviceDescriptor(d.id, &desc), 0);
        if (desc.vendorId == 0x59A1 && desc.productId == 0x17D4) {
            ++controllers;
            QCOMPARE(d.busNumber, uint8_t(1));
            QVERIFY(desc.serialNumberIndex != 0);
            UsbBackend::Handle h = 0;
            QCOMPARE(usb->open(d.id, &h), 0);
            std::string serial;
            QVERIFY(usb->getStringDescriptorAscii(h, desc.serialNumberIndex, &serial, 255) > 0);
            QCOMPARE(QString::fromStdString(serial), QString(VirtualControllerBackend::kSerial));
            usb->close(h);
        } else {
            // Only the controller reports a serial string index; the other device reports 0.
            QCOMPARE(desc.serialNumberIndex, uint8_t(0));
        }
    }
    QCOMPARE(controllers, 1);
    // Error codes map to libusb error names, and an unknown code falls back to the generic name.
    QCOMPARE(QString(usb->errorName(-4)), QString("LIBUSB_ERROR_NO_DEVICE"));
    QCOMPARE(QString(usb->errorName(-1234)), QString("LIBUSB_ERROR_OTHER"));
}

void TestVirtualController::commandsChangeTheCabinetAndReply_data()
{
    QTest::addColumn<Bytes>("command");
    QTest::addColumn<Check>("check");
    // Every frame is 5a a5, a two-byte length counting the bytes up to the aa bb trailer, then
    // those bytes; for example "00 02 01 55" carries 01 55, and its reply "00 03 01 55 01" carries
    // three.
    QTest::addColumn<QString>("reply"); // "" for none
    // Wraps an expected light state into a Check, so each light row only names the SimLight.
    auto light = [](SimLight l) { return Check([l](VirtualCabinet &c) { return c.light() == l; }); };
    QTest::newRow("aperture index 2") << hex("5a a5 00 02 01 55 aa bb") << Check([](VirtualCabinet &c) { return c.aperture() == 2; })
                                      << "5a a5 00 03 01 55 01 aa bb";
    QTest::newRow("filter 1") << hex("5a a5 00 02 02 6d aa bb") << Check([](VirtualCabinet &c) { return c.filter() == 1; })
                              << "5a a5 00 03 02 6d 01 aa bb";
    QTest::newRow("filter 7") << hex("5a a5 00 02 02 73 aa bb") << Check([](VirtualCabinet &c) { return c.filter() == 7; })
                              << "5a a5 00 03 02 73 01 aa bb";
    QTest::newRow("white up") << hex("5a a5 00 04 03 68 55 55 aa bb") << light(SimLight::WhiteUp) << "5a a5 00 05 03 68 55 55 00 aa bb";
    QTest::newRow("white down") << hex("5a a5 00 04 03 67 55 55 aa bb") << light(SimLight::WhiteDown) << "5a a5 00 05 03 67 55 55 00 aa bb";
    QTest::newRow("uv plate") << hex("5a a5 00 04 03 6b ff ff aa bb") << light(SimLight::UvPenetrate) << "5a a5 00 05 03 6b ff ff 00 aa bb";
    QTest::newRow("uv plate full power") << hex("5a a5 00 04 03 8b ff ff aa bb") << light(SimLight::UvPenetrateForce) << "5a a5 00 05 03 8b ff ff 00 aa bb";
    // The colour and reflex lights change the cabinet but send no reply.
    QTest::newRow("red") << hex("5a a5 00 04 03 7a 07 08 aa bb") << light(SimLight::Red) << "";
    QTest::newRow("green") << hex("5a a5 00 04 03 79 07 08 aa bb") << light(SimLight::Green) << "";
    QTest::newRow("blue") << hex("5a a5 00 04 03 78 07 08 aa bb") << light(SimLight::Blue) << "";
    QTest::newRow("uv reflex 1") << hex("5a a5 00 04 03 76 07 08 aa bb") << light(SimLight::UvReflex1) << "";
    QTest::newRow("uv reflex 2") << hex("5a a5 00 04 03 74 07 08 aa bb") << light(SimLight::UvReflex2) << "";
    QTest::newRow("all off") << hex("5a a5 00 02 03 75 aa bb") << light(SimLight::Off) << "5a a5 00 05 03 75 00 00 00 aa bb";
    QTest::newRow("main firmware") << hex("5a a5 00 02 0a e3 aa bb") << Check() << "5a a5 00 05 0a e3 17 06 12 aa bb";
    QTest::newRow("lens firmware") << hex("5a a5 00 02 01 e3 aa bb") << Check() << "5a a5 00 05 01 e3 16 04 0d aa bb";
    // The reply depends on the time advanced in the test function before the command is sent.
    QTest::newRow("power-on tick") << hex("5a a5 00 02 0a a2 aa bb") << Check() << "5a a5 00 06 0a a2 00 00 0e 10 aa bb";
    QTest::newRow("sample motors stop") << hex("5a a5 00 02 0a 97 00 00 00 00 aa bb") << Check() << "5a a5 00 02 0a 97 aa bb";
    QTest::newRow("reconnect") << hex("5a a5 00 02 0a a1 aa bb") << Check() << "";
    // The unknown command and the malformed frames in the last four rows leave the light Off and
    // get no reply, so they are dropped rather than acted on.
    QTest::newRow("unknown command") << hex("5a a5 00 02 03 99 aa bb") << light(SimLight::Off) << "";
    QTest::newRow("bad trailer") << hex("5a a5 00 04 03 68 55 55 aa cc") << light(SimLight::Off) << "";
    QTest::newRow("length past the frame") << hex("5a a5 00 09 03 68 55 55 aa bb") << light(SimLight::Off) << "";
    QTest::newRow("one zero byte") << hex("00") << light(SimLight::Off) << "";
}

void TestVirtualController::commandsChangeTheCabinetAndReply()
{
    QFETCH(Bytes, command);
    QFETCH(Check, check);
    QFETCH(QString, reply);
    // Advanced first, so the power-on tick row reads a non-zero time.
    cab->clock().advance(1800000); // half an hour after power-on
    QCOMPARE(send(command), int(command.size()));
    const auto frames = pump();
    // An empty Check is false, so rows without one test only the reply.
    if (check)
        QVERIFY(check(*cab));
    if (reply.isEmpty()) {
        // On failure the message shows the first unexpected frame.
        QVERIFY2(frames.empty(), qPrintable(frames.empty() ? QString() : hexText(frames[0])));
    } else {
        QCOMPARE(int(frames.size()), 1);
        QCOMPARE(hexText(frames[0]), reply);
    }
}

void TestVirtualController::lensMovesReplyWhenTheyEnd()
{
    // Far by 500 steps with the full-speed parameters (59, 2, 199, reply): 50 ms at 10 000 steps/s.
    send(hex("5a a5 00 0a 01 64 00 01 f4 3b 02 00 c7 00 aa bb"));
    // At 10 000 steps/s the 500 steps (00 01 f4) end at 50 ms, so at 49 ms the lens is still
    // moving and no reply has come.
    cab->clock().advance(49);
    QVERIFY(pump().empty());
    QVERIFY(cab->lensMoving());
    cab->clock().advance(1);
    auto frames = pump();
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(hexText(frames[0]), QString("5a a5 00 03 01 64 01 aa bb"));
    QCOMPARE(cab->lensPosition(), 500.0);

    // To the near end stop (count 0), then the same move without a reply.
    send(hex("5a a5 00 0a 01 63 00 00 00 3b 02 00 c7 00 aa bb"));
    // Moving towards near with a count of 0 runs to the end stop; its reply carries no status
    // byte.
    cab->clock().advance(50);
    frames = pump();
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(hexText(frames[0]), QString("5a a5 00 02 01 63 aa bb"));
    // The last data byte 01 asks for no reply; from position 0 the 0x0ce4 steps end at 3300.
    send(hex("5a a5 00 0a 01 64 00 0c e4 3b 02 00 c7 01 aa bb"));
    cab->clock().advance(1000);
    QVERIFY(pump().empty());
    QCOMPARE(cab->lensPosition(), 3300.0);

    // A slower speed parameter takes longer: 100 steps at 59/199 of full speed.
    send(hex("5a a5 00 0a 01 64 00 00 64 c7 c7 00 c7 00 aa bb"));
    // 100 steps take 10 ms at full speed and about 10 × 199 / 59 ≈ 34 ms at this speed, so the
    // reply comes between 30 and 40 ms.
    cab->clock().advance(30);
    QVERIFY(pump().empty());
    cab->clock().advance(10);
    QCOMPARE(int(pump().size()), 1);

    // Two-byte moves: 300 steps far, then a run towards near stopped halfway.
    send(hex("5a a5 00 04 01 65 01 2c aa bb"));
    // The two-byte count 01 2c is 300 steps, 30 ms at full speed.
    cab->clock().advance(30);
    frames = pump();
    QCOMPARE(hexText(frames.at(0)), QString("5a a5 00 03 01 65 01 aa bb"));
    const double before = cab->lensPosition();
    send(hex("5a a5 00 04 01 62 00 00 aa bb"));
    // The run towards near has no end by itself; after 100 ms at 10 000 steps/s it has covered
    // 1000 steps when command 67 stops it, and the stop is the only reply.
    cab->clock().advance(100);
    send(hex("5a a5 00 02 01 67 aa bb"));
    frames = pump();
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(hexText(frames[0]), QString("5a a5 00 02 01 67 aa bb"));
    QCOMPARE(cab->lensPosition(), before - 1000);
    // A stopped run sends nothing more later.
    cab->clock().advance(5000);
    QVERIFY(pump().empty());

    // Focus preset 3 (command 74).
    send(hex("5a a5 00 02 01 74 aa bb"));
    cab->clock().advance(3000);
    QCOMPARE(hexText(pump().at(0)), QString("5a a5 00 03 01 74 01 aa bb"));
    QCOMPARE(cab->lensPosition(), double(cab->focusPreset(3)));
}

void TestVirtualController::sampleMotorsReplyWhenTheyArrive()
{
    // Floor 0 -> 2: 682 steps up (little-endian count in data bytes 2-3).
    send(hex("5a a5 00 04 0a 93 00 aa 02 00 aa bb"));
    // The count bytes aa 02 are 0x02aa = 682; the move ends between 2727 and 2729 ms, so the two
    // advances straddle its arrival.
    cab->clock().advance(2727);
    QVERIFY(pump().empty());
    cab->clock().advance(2);
    QCOMPARE(hexText(pump().at(0)), QString("5a a5 00 03 0a 93 01 aa bb"));
    QCOMPARE(cab->floorPosition(), 682.0);
    // Back to floor 0: 1023 steps down, stopped at the end stop.
    send(hex("5a a5 00 04 0a 92 00 ff 03 00 aa bb"));
    cab->clock().advance(5000);
    QCOMPARE(int(pump().size()), 1);
    QCOMPARE(cab->floorPosition(), 0.0);
    // Drawer out and back in.
    send(hex("5a a5 00 04 0a 90 00 86 00 00 aa bb"));
    cab->clock().advance(2000);
    QCOMPARE(hexText(pump().at(0)), QString("5a a5 00 03 0a 90 01 aa bb"));
    QCOMPARE(cab->drawerPosition(), 1.0);
    send(hex("5a a5 00 04 0a 91 00 43 00 00 aa bb"));
    cab->clock().advance(2000);
    QCOMPARE(int(pump().size()), 1);
    QCOMPARE(cab->drawerPosition(), 0.0);
}

void TestVirtualController::doorEvents()
{
    // A door change sends an unsolicited a8 frame at once, without any command.
    cab->setDoorOpen(true);
    auto frames = pump();
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(hexText(frames[0]), QString("5a a5 00 05 0a a8 7f 7b 00 aa bb"));
    // A scheduled door change fires only when the simulated clock reaches it.
    cab->scheduleDoor(false, 500);
    cab->clock().advance(500);
    frames = pump();
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(hexText(frames[0]), QString("5a a5 00 05 0a a8 6f 6b 00 aa bb"));
}

void TestVirtualController::oneFramePerTransfer()
{
    // Without resubmission only the single read in flight can take a frame.
    resubmit = false;
    send(hex("5a a5 00 02 0a e3 aa bb"));
    send(hex("5a a5 00 02 01 e3 aa bb"));
    // Two replies are queued, but one pass delivers only the first one produced; the other stays
    // pending until another read is in flight.
    QCOMPARE(usb->handleEventsTimeout(0), 0);
    QCOMPARE(int(received.size()), 1);
    QCOMPARE(received[0][4], uint8_t(0x0a)); // in the order produced
    QCOMPARE(usb->pendingFrames(), 1);
    usb->handleEventsTimeout(0);
    QCOMPARE(int(received.size()), 1); // nothing is read without a read in flight
    usb->submitTransfer(read);
    usb->handleEventsTimeout(0);
    QCOMPARE(int(received.size()), 2);
    QCOMPARE(received[1][4], uint8_t(0x01));
    // A read shorter than the frame ends in overflow with what fitted.
    const auto small = usb->allocBulkReadTransfer(handle, 0x81, 4, 2000, [this](const UsbBackend::TransferResult &r) {
        statuses.push_back(r.status);
        QCOMPARE(r.actualLength, 4);
    });
    send(hex("5a a5 00 02 0a e3 aa bb"));
    usb->submitTransfer(small);
    usb->handleEventsTimeout(0);
    QCOMPARE(int(statuses.back()), int(UsbBackend::TransferStatus::Overflow));
    usb->freeTransfer(small);
}

void TestVirtualController::readsTimeOutAndCancel()
{
    // The read's 2000 ms timeout counts on the simulated clock: at 1999 ms nothing has ended, at
    // 2000 ms it ends with TimedOut.
    cab->clock().advance(1999);
    usb->handleEventsTimeout(0);
    QVERIFY(statuses.empty());
    cab->clock().advance(1);
    usb->handleEventsTimeout(0);
    QCOMPARE(int(statuses.size()), 1);
    QCOMPARE(int(statuses[0]), int(UsbBackend::TransferStatus::TimedOut));
    // Resubmitted by the callback: cancelling ends it with Cancelled at the next event handling.
    resubmit = false;
    QCOMPARE(usb->cancelTransfer(read), 0);
    // Once cancelled, the transfer is no longer pending, so a second cancel fails.
    QCOMPARE(usb->cancelTransfer(read), int(UsbBackend::ErrorNotFound));
    usb->handleEventsTimeout(0);
    QCOMPARE(int(statuses.back()), int(UsbBackend::TransferStatus::Cancelled));
    // Closing with a read in flight cancels it too.
    usb->submitTransfer(read);
    // Closing the handle cancels the read submitted on it, which reports Cancelled at the next
    // pass.
    usb->close(handle);
    usb->handleEventsTimeout(0);
    QCOMPARE(int(statuses.back()), int(UsbBackend::TransferStatus::Cancelled));
    usb->freeTransfer(read);
    QCOMPARE(usb->openHandles(), 0);
    // With nothing to do, event handling returns after its real-time cap.
    QElapsedTimer t;
    t.start();
    // With the clock stepped and nothing pending, the 30 ms limit is waited in real time, hence
    // the wide bounds.
    QCOMPARE(usb->handleEventsTimeout(30), 0);
    QVERIFY(t.elapsed() >= 25 && t.elapsed() < 1000);
}

void TestVirtualController::interfaceClaims()
{
    std::vector<UsbBackend::Device> devices;
    usb->getDeviceList(&devices);
    UsbBackend::Handle second = 0;
    QCOMPARE(usb->open(devices[0].id, &second), 0);
    // The first handle holds interface 1, so a second handle is refused with Busy, and interface 0
    // does not exist.
    QCOMPARE(usb->claimInterface(second, 1), int(UsbBackend::ErrorBusy));
    QCOMPARE(usb->claimInterface(second, 0), int(UsbBackend::ErrorNotFound));
    int sent = 0;
    const uint8_t frame[] = {0x5a, 0xa5, 0x00, 0x02, 0x03, 0x75, 0xaa, 0xbb};
    // Only endpoint 0x03 accepts bulk writes.
    QCOMPARE(usb->bulkWrite(handle, 0x04, frame, 8, &sent, 2000), int(UsbBackend::ErrorNotFound));
    usb->close(second);
}

void TestVirtualController::unpluggedController()
{
    // Unplugging ends the read in flight with NoDevice at the next pass; writes, listing and
    // resubmits then fail too.
    usb->setUnplugged(true);
    usb->handleEventsTimeout(0);
    QCOMPARE(int(statuses.back()), int(UsbBackend::TransferStatus::NoDevice));
    QCOMPARE(send(hex("5a a5 00 02 03 75 aa bb")), int(UsbBackend::ErrorNoDevice));
    std::vector<UsbBackend::Device> devices;
    QCOMPARE(usb->getDeviceList(&devices), 0);
    QCOMPARE(usb->submitTransfer(read), int(UsbBackend::ErrorNoDevice));
    // Plugged back in, it comes back at a new address; the old handle stays dead.
    usb->setUnplugged(false);
    QCOMPARE(usb->getDeviceList(&devices), 1);
    QVERIFY(devices[0].address != VirtualControllerBackend::kAddress);
    // After replugging the device has a new address; the handle opened before stays dead, and only
    // a newly opened one can claim the interface.
    QCOMPARE(send(hex("5a a5 00 02 03 75 aa bb")), int(UsbBackend::ErrorNoDevice));
    UsbBackend::Handle fresh = 0;
    QCOMPARE(usb->open(devices[0].id, &fresh), 0);
    QCOMPARE(usb->claimInterface(fresh, 1), 0);
    usb->close(fresh);
    // From the environment of a demonstration.
    QVERIFY(usb->applyFaultSpec("controller-unplugged"));
    QVERIFY(usb->unplugged());
    QString error;
    QVERIFY(!usb->applyFaultSpec("reply-delay=soon", &error));
    QVERIFY(error.contains("reply-delay"));
}

void TestVirtualController::lateAndMissingReplies()
{
    // Replies are held 1500 simulated ms, but the door event goes out at once and arrives before
    // the firmware reply.
    usb->setReplyDelayMs(1500);
    send(hex("5a a5 00 02 0a e3 aa bb"));
    cab->setDoorOpen(true); // events are not held back
    auto frames = pump();
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(frames[0][5], uint8_t(0xa8));
    cab->clock().advance(1499);
    QVERIFY(pump().empty());
    cab->clock().advance(1);
    frames = pump();
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(frames[0][5], uint8_t(0xe3));

    usb->setReplyDelayMs(0);
    // Drops only the next reply; the following command is answered again.
    usb->setRepliesMissing(1);
    send(hex("5a a5 00 02 0a e3 aa bb"));
    QVERIFY(pump().empty());
    send(hex("5a a5 00 02 0a e3 aa bb"));
    QCOMPARE(int(pump().size()), 1);
    // -1 drops every reply from now on, yet the command still runs and door events still arrive.
    usb->setRepliesMissing(-1);
    send(hex("5a a5 00 04 03 68 55 55 aa bb"));
    QVERIFY(pump().empty());
    QCOMPARE(int(cab->light()), int(SimLight::WhiteUp)); // executed, only the answer is lost
    cab->setDoorOpen(false);
    QCOMPARE(int(pump().size()), 1);
}

void TestVirtualController::eventThreadReceivesReplies()
{
    // The worker writes while an event thread pumps, as the USB worker runs them, in real time.
    cab->clock().setRealTime();
    std::atomic<bool> stop{false};
    std::atomic<int> count{0};
    resubmit = false;
    // The read from init() is cancelled and freed, so no other read competes with the counting
    // read set up below.
    usb->cancelTransfer(read);
    usb->handleEventsTimeout(0);
    usb->freeTransfer(read);
    // Counts completed frames from the event thread; once stop is set the callback no longer
    // resubmits, so the thread can finish.
    read = usb->allocBulkReadTransfer(handle, 0x81, 1024, 2000, [&](const UsbBackend::TransferResult &r) {
        if (r.status == UsbBackend::TransferStatus::Completed)
            ++count;
        if (!stop)
            usb->submitTransfer(r.transfer);
    });
    usb->submitTransfer(read);
    // Each handleEventsTimeout(100) returns within its cap, so the loop sees stop soon after it is
    // set.
    std::thread events([&] {
        while (!stop)
            usb->handleEventsTimeout(100);
    });
    for (int i = 0; i < 20; ++i)
        send(hex("5a a5 00 02 0a e3 aa bb"));
    // 0x0a = 10 steps take 1 ms at full speed; the move replies on its own, giving 20 + 1 = 21
    // frames.
    send(hex("5a a5 00 04 01 65 00 0a aa bb")); // a 1 ms lens move answers on its own
    // Polls until all 21 replies are counted or the QTRY timeout ends.
    QTRY_COMPARE(count.load(), 21);
    stop = true;
    events.join();
}

void TestVirtualController::waitingEventHandlingWakesUp()
{
    // A pass waiting for a second returns at once for a door opened on the cabinet, and for an interrupt.
    std::atomic<int> rc{-1};
    QElapsedTimer t;
    t.start();
    // The 5000 ms wait must end early because the door opening makes a frame ready for the read
    // from init().
    std::thread events([&] { rc = usb->handleEventsTimeout(5000); });
    QTest::qWait(20);
    cab->setDoorOpen(true);
    events.join();
    QCOMPARE(rc.load(), 0);
    QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
    // The read callback ran on the event thread and stored the door frame.
    QCOMPARE(int(received.size()), 1);

    t.restart();
    // With no frame pending this time, only interruptEventHandler() can end the wait early.
    std::thread idle([&] { rc = usb->handleEventsTimeout(5000); });
    QTest::qWait(20);
    usb->interruptEventHandler();
    idle.join();
    QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
}

void TestVirtualController::stalledReadUntilClearHalt()
{
    // The stalled read reports Stall, and the callback resubmits it.
    usb->stallNextRead();
    usb->handleEventsTimeout(0); // the read stalls; the callback resubmits it
    QCOMPARE(int(statuses.back()), int(UsbBackend::TransferStatus::Stall));
    const size_t stalls = statuses.size();
    // The endpoint stays halted, so each resubmitted read stalls again and adds another status.
    usb->handleEventsTimeout(0);
    QCOMPARE(int(statuses.back()), int(UsbBackend::TransferStatus::Stall)); // halted until cleared
    QVERIFY(statuses.size() > stalls);
    // One more pass ends the read in flight without resubmitting it, leaving no read pending
    // before the halt is cleared.
    resubmit = false;
    usb->handleEventsTimeout(0);
    // Once the halt is cleared, a fresh read gets the firmware reply normally.
    QCOMPARE(usb->clearHalt(handle, 0x81), 0);
    usb->submitTransfer(read);
    send(hex("5a a5 00 02 0a e3 aa bb"));
    QCOMPARE(int(pump().size()), 1);
}

QTEST_GUILESS_MAIN(TestVirtualController)
#include "tst_virtual_controller.moc"
