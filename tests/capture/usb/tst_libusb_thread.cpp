// The USB worker against a scripted USB stack: its commands and replies, its reads, closing and
// teardown. Runs under ThreadSanitizer too.
#include "FakeUsbBackend.h"
#include "UsbTestSupport.h"

#include <QJsonArray>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <thread>

using Status = UsbBackend::TransferStatus;

// Each test gets a fresh fake stack with one default device and a started worker. cleanup() ends
// the worker and then requires that the fake saw no violations and holds no handle, transfer or
// live library.
class TestLibusbThread : public QObject {
    Q_OBJECT

private:
    // Shared with the worker, so the test can script results and read call counts while the worker
    // is using it.
    std::shared_ptr<FakeUsbBackend> m_usb;
    // Becomes null once the worker's deferred deletion runs, which finishWorker and
    // deletingARunningWorkerTearsItDown check.
    QPointer<LibusbThread> m_worker;
    std::unique_ptr<LineLog> m_log;

    // The log connects before start(), so no line emitted by the worker is missed.
    void startWorker()
    {
        m_worker = new LibusbThread(m_usb);
        m_log = std::make_unique<LineLog>();
        m_log->watch(m_worker);
        m_worker->start();
    }
    // Queues cmd and waits for the reply that starts with its name (the text before the first
    // comma) or with prefix; take() also discards every line before that reply.
    QString ask(const QString &cmd, const QString &prefix = QString())
    {
        m_worker->addCommand(cmd);
        return m_log->take(prefix.isEmpty() ? cmd.section(',', 0, 0) : prefix);
    }
    int errorOf(const QString &line) { return bodyOf(line).value("error_number").toInt(); }
    // Initialises and opens the first device; returns its handle in the stack.
    UsbBackend::Handle openFirst()
    {
        if (ask("libusb_init") != "libusb_init")
            return 0;
        // Bus 1, address 7 is where the default device sits, as
        // enumerationListsFiltersAndReportsFailures shows.
        const QJsonObject body = bodyOf(ask("open_device,1,7"));
        if (body.value("open_id").toInt(-1) < 0)
            return 0;
        // Every failure returns 0, so QVERIFY(openFirst()) stops the test at that point.
        return m_usb->onlyHandle();
    }

private slots:
    void init()
    {
        m_usb = std::make_shared<FakeUsbBackend>();
        m_usb->addDevice({});
        startWorker();
    }
    // The worker is finished first, so its teardown has run before the fake's counters are
    // checked.
    void cleanup()
    {
        QVERIFY(finishWorker(m_worker));
        QCOMPARE(m_usb->violations(), 0);
        QCOMPARE(m_usb->openHandles(), 0);
        QCOMPARE(m_usb->liveTransfers(), 0);
        QVERIFY(!m_usb->live());
        m_log.reset();
        m_usb.reset();
    }

    // Inits are counted: two inits need two uninits before exit() is called once, and a further
    // uninit at count zero calls nothing.
    void initIsCountedAndUninitEndsTheLibraryOnce()
    {
        QCOMPARE(ask("libusb_init"), QStringLiteral("libusb_init"));
        QCOMPARE(ask("libusb_init"), QStringLiteral("libusb_init"));
        QCOMPARE(ask("libusb_uninit"), QStringLiteral("libusb_uninit"));
        QCOMPARE(m_usb->exitCalls(), 0);
        QCOMPARE(m_usb->initCalls(), 1);
        // Still initialised, and events still pumped: a read completes.
        QVERIFY(bodyOf(ask("open_device,1,7")).contains("open_id"));
        QVERIFY(m_usb->endRead(m_usb->onlyHandle(), Status::Completed, QByteArray::fromHex("aa")));
        QCOMPARE(m_log->take("data_received"), QStringLiteral("data_received,aa"));
        QCOMPARE(ask("libusb_uninit"), QStringLiteral("libusb_uninit"));
        QCOMPARE(m_usb->exitCalls(), 1);
        QVERIFY(!m_usb->live());
        QCOMPARE(ask("libusb_uninit"), QStringLiteral("libusb_uninit"));
        QCOMPARE(m_usb->exitCalls(), 1);
    }

    // The failed init reports -3 by name. Until a later init succeeds, enumeration, open and send
    // each answer -1003, and uninit is still answered without calling exit().
    void failedInitIsReportedAndRefusesUsbCommandsUntilRetried()
    {
        m_usb->initResult = UsbBackend::ErrorAccess;
        const QString reply = ask("libusb_init");
        QVERIFY(reply.startsWith("libusb_init,"));
        QCOMPARE(errorOf(reply), -3);
        QCOMPARE(bodyOf(reply).value("error_msg").toString(), QStringLiteral("LIBUSB_ERROR_ACCESS"));

        const QString listed = ask("enum_devices");
        QCOMPARE(errorOf(listed), -1003);
        QCOMPARE(bodyOf(listed).value("error_msg").toString(), QStringLiteral("libusb not initialized"));
        // Even an enumeration error carries count 0.
        QCOMPARE(bodyOf(listed).value("count").toInt(-1), 0);
        QCOMPARE(errorOf(ask("open_device,1,7")), -1003);
        QCOMPARE(errorOf(ask("send_data,0,5a")), -1003);
        QCOMPARE(ask("libusb_uninit"), QStringLiteral("libusb_uninit"));
        QCOMPARE(m_usb->exitCalls(), 0);

        m_usb->initResult = 0;
        QCOMPARE(ask("libusb_init"), QStringLiteral("libusb_init"));
        QCOMPARE(bodyOf(ask("enum_devices")).value("count").toInt(), 1);
    }

    // The ranking shown: a missing id or byte field gives -1000, an id that is not open gives
    // -1001 before its bytes are checked, and a malformed id or byte gives -1002. No case may
    // reach the device.
    void sendDataChecksEveryFieldAndSendsNothingOnError()
    {
        QVERIFY(openFirst());
        const struct {
            const char *cmd;
            int error;
        } cases[] = {
            {"send_data,0", -1000},        {"send_data", -1000},         {"send_data,9,5a", -1001},
            {"send_data,x,5a", -1002},     {"send_data,,5a", -1002},     {"send_data,-1,5a", -1002},
            {"send_data,0,5a,zz", -1002},  {"send_data,0,5a,a5,", -1002}, {"send_data,0,5a,100", -1002},
            {"send_data,0,", -1002},
        };
        for (const auto &c : cases) {
            const QString reply = ask(c.cmd);
            QVERIFY2(reply.startsWith("send_data,{"), c.cmd);
            QVERIFY2(errorOf(reply) == c.error, c.cmd);
        }
        QCOMPARE(bodyOf(ask("send_data,0")).value("error_msg").toString(), QStringLiteral("not enough parameter"));
        QCOMPARE(bodyOf(ask("send_data,0,q")).value("error_msg").toString(), QStringLiteral("invalid data"));
        QCOMPARE(m_usb->writes().size(), size_t(0));

        // A valid frame becomes exactly one write to endpoint 0x03 with a 2000 ms timeout,
        // answered with the compact "{}".
        QCOMPARE(ask("send_data,0,5a,A5,00,02,03,75,aa,bb"), QStringLiteral("send_data,{}"));
        const auto writes = m_usb->writes();
        QCOMPARE(writes.size(), size_t(1));
        QCOMPARE(writes[0].endpoint, uint8_t(0x03));
        QCOMPARE(writes[0].bytes, QByteArray::fromHex("5AA5000203 75AABB"));
        QCOMPARE(writes[0].timeoutMs, 2000u);

        // A write failure in the stack is passed on by number and by libusb name.
        m_usb->writeResult = UsbBackend::ErrorTimeout;
        const QString failed = ask("send_data,0,5a");
        QCOMPARE(errorOf(failed), -7);
        QCOMPARE(bodyOf(failed).value("error_msg").toString(), QStringLiteral("LIBUSB_ERROR_TIMEOUT"));
    }

    // The three devices are the default, one with another vid/pid on bus 2, and one with the
    // default ids but no serial. The decimal filter therefore matches two of them, the default one
    // first.
    void enumerationListsFiltersAndReportsFailures()
    {
        FakeUsbBackend::FakeDevice other;
        other.vid = 0x1234;
        other.pid = 0x0001;
        other.bus = 2;
        other.address = 3;
        m_usb->addDevice(other);
        FakeUsbBackend::FakeDevice noSerial;
        noSerial.address = 9;
        noSerial.serial.clear();
        m_usb->addDevice(noSerial);
        QCOMPARE(ask("libusb_init"), QStringLiteral("libusb_init"));

        QCOMPARE(bodyOf(ask("enum_devices")).value("count").toInt(), 3);
        const QString filtered = ask("enum_devices,22945,6100");
        const QJsonObject body = bodyOf(filtered);
        QCOMPARE(body.value("count").toInt(), 2);
        const QJsonArray devices = body.value("devices").toArray();
        const QJsonObject first = devices.at(0).toObject();
        QCOMPARE(first.value("vid").toInt(), 0x59A1);
        QCOMPARE(first.value("pid").toInt(), 0x17D4);
        QCOMPARE(first.value("sn").toString(), QStringLiteral("SN-1"));
        QCOMPARE(first.value("bus").toInt(), 1);
        QCOMPARE(first.value("address").toInt(), 7);
        // A device with no serial leaves out the sn key altogether.
        QVERIFY(!devices.at(1).toObject().contains("sn"));
        // Keys in the writer's order, indented.
        QVERIFY(filtered.startsWith("enum_devices,{\n    \"count\": 2,\n    \"devices\": ["));
        // Listing leaves no device handle open.
        QCOMPARE(m_usb->openHandles(), 0);

        QCOMPARE(bodyOf(ask("enum_devices,1,2")).value("count").toInt(), 0);
        QCOMPARE(errorOf(ask("enum_devices,59A1,17D4")), -1002);
        // A failed descriptor read fails the whole enumeration with -1.
        m_usb->descriptorResult = UsbBackend::ErrorIo;
        QCOMPARE(errorOf(ask("enum_devices")), -1);
        m_usb->descriptorResult = 0;
        // When the list itself cannot be fetched, the reply has code -11 and still carries count
        // 0.
        m_usb->listResult = UsbBackend::ErrorNoMem;
        const QString noList = ask("enum_devices");
        QCOMPARE(errorOf(noList), -11);
        QCOMPARE(bodyOf(noList).value("count").toInt(-1), 0);
    }

    // Open looks a device up by bus and address. Argument errors come before any lookup, and the
    // codes from a refused open or a refused claim are passed on.
    void openFindsTheDeviceByBusAndAddress()
    {
        FakeUsbBackend::FakeDevice refusing;
        refusing.address = 8;
        refusing.claimResult = UsbBackend::ErrorBusy;
        m_usb->addDevice(refusing);
        FakeUsbBackend::FakeDevice locked;
        locked.address = 9;
        locked.openResult = UsbBackend::ErrorAccess;
        m_usb->addDevice(locked);
        QCOMPARE(ask("libusb_init"), QStringLiteral("libusb_init"));

        QCOMPARE(errorOf(ask("open_device,1")), -1000);
        QCOMPARE(errorOf(ask("open_device,1,x")), -1002);
        // Bus 257 is out of range, so it is refused as invalid data, not looked up.
        QCOMPARE(errorOf(ask("open_device,257,7")), -1002);
        const QString missing = ask("open_device,1,99");
        QCOMPARE(errorOf(missing), -4);
        QCOMPARE(bodyOf(missing).value("error_msg").toString(), QStringLiteral("LIBUSB_ERROR_NO_DEVICE"));
        QCOMPARE(errorOf(ask("open_device,1,9")), -3);
        // This device opens but its claim is refused with -6; the zero handle count on the next
        // line shows that the opened handle was closed again.
        QCOMPARE(errorOf(ask("open_device,1,8")), -6);
        QCOMPARE(m_usb->openHandles(), 0); // the refused claim closed its handle

        const QJsonObject opened = bodyOf(ask("open_device,1,7"));
        QCOMPARE(opened.value("open_id").toInt(-1), 0);
        QCOMPARE(opened.value("sn").toString(), QStringLiteral("SN-1"));
        // A successful open immediately starts a read on the device.
        QVERIFY(m_usb->readInFlight(m_usb->onlyHandle()));
        QCOMPARE(bodyOf(ask("close_device,0")).value("close_id").toInt(-1), 0);
        // Ids are never reused.
        QCOMPARE(bodyOf(ask("open_device,1,7")).value("open_id").toInt(-1), 1);
        QCOMPARE(errorOf(ask("send_data,0,5a")), -1001);
    }

    // submitsOn counts read submissions: one at open, then one more after each ending that
    // continues the read. Data is reported and resubmitted, a timeout is resubmitted silently, and
    // a stall clears the halt on 0x81 before resubmitting.
    void readsContinueOnDataAndTimeOutAndRecoverFromAStall()
    {
        const auto handle = openFirst();
        QVERIFY(handle);
        // fromHex skips the space, which leaves nine bytes.
        QVERIFY(m_usb->endRead(handle, Status::Completed, QByteArray::fromHex("5AA5000503670 0AABB")));
        QCOMPARE(m_log->take("data_received"), QStringLiteral("data_received,5a,a5,0,5,3,67,0,aa,bb"));
        // QTRY is used because the resubmission happens on the worker's side after the line has
        // been queued.
        QTRY_COMPARE(m_usb->submitsOn(handle), 2);

        QVERIFY(m_usb->endRead(handle, Status::TimedOut));
        QTRY_COMPARE(m_usb->submitsOn(handle), 3);

        QVERIFY(m_usb->endRead(handle, Status::Stall));
        QTRY_COMPARE(m_usb->submitsOn(handle), 4);
        QCOMPARE(m_usb->clearedHalts(), std::vector<uint8_t>{0x81});
        QVERIFY(m_usb->readInFlight(handle));

        // Still reading after all of that.
        QVERIFY(m_usb->endRead(handle, Status::Completed, QByteArray::fromHex("01")));
        QCOMPARE(m_log->take("data_received"), QStringLiteral("data_received,1"));
        // The read was submitted again; a stop would have been announced before the next reply.
        QTRY_COMPARE(m_usb->submitsOn(handle), 5);
        QVERIFY(m_usb->readInFlight(handle));
        // Closing the never-opened id 9 acts as a fence: replies come in order, so any
        // read_stopped would already be in the log.
        QCOMPARE(ask("close_device,9"), QStringLiteral("close_device,{\n}\n"));
        QVERIFY(!m_log->lines.join(' ').contains("read_stopped"));
    }

    // An error status ends the read without resubmitting and reports read_stopped with the open id
    // and -1, while the device stays open.
    void readErrorsStopTheReadAndAreReported()
    {
        const auto handle = openFirst();
        QVERIFY(handle);
        QVERIFY(m_usb->endRead(handle, Status::Error));
        const QString stopped = m_log->take("read_stopped");
        QCOMPARE(bodyOf(stopped).value("open_id").toInt(-1), 0);
        QCOMPARE(errorOf(stopped), -1);
        QCOMPARE(m_usb->submitsOn(handle), 1);
        QVERIFY(!m_usb->readInFlight(handle));
        // The device stays open for writing and closes without a read to cancel.
        QCOMPARE(ask("send_data,0,5a"), QStringLiteral("send_data,{}"));
        const int cancels = m_usb->cancels();
        QCOMPARE(bodyOf(ask("close_device,0")).value("close_id").toInt(-1), 0);
        // The cancel count is unchanged: with the read already ended, close has nothing to cancel.
        QCOMPARE(m_usb->cancels(), cancels);

        // A stall that cannot be cleared ends the read too.
        const auto again = openFirst();
        QVERIFY(again);
        // Clearing the halt now fails, so the stall that follows ends the read.
        m_usb->clearHaltResult = UsbBackend::ErrorIo;
        QVERIFY(m_usb->endRead(again, Status::Stall));
        QCOMPARE(bodyOf(m_log->take("read_stopped")).value("open_id").toInt(-1), 1);
        QVERIFY(!m_usb->readInFlight(again));
    }

    // A NoDevice ending closes the device on the worker's side and announces device_removed, after
    // which its id is no longer open.
    void aVanishedDeviceIsClosedAndAnnounced()
    {
        const auto handle = openFirst();
        QVERIFY(handle);
        QVERIFY(m_usb->endRead(handle, Status::NoDevice));
        const QString removed = m_log->take("device_removed");
        QCOMPARE(bodyOf(removed).value("open_id").toInt(-1), 0);
        QCOMPARE(errorOf(removed), -4);
        QCOMPARE(m_usb->openHandles(), 0);
        QCOMPARE(errorOf(ask("send_data,0,5a")), -1001);

        // A write that finds the device gone: the error first, then the announcement.
        QVERIFY(bodyOf(ask("open_device,1,7")).contains("open_id"));
        m_usb->writeResult = UsbBackend::ErrorNoDevice;
        // addCommand is used instead of ask because two lines follow. take() drops every line
        // before its match, so if device_removed came first, taking send_data would discard it and
        // the next take would time out.
        m_worker->addCommand("send_data,1,5a");
        QCOMPARE(errorOf(m_log->take("send_data")), -4);
        QCOMPARE(bodyOf(m_log->take("device_removed")).value("open_id").toInt(-1), 1);
        QCOMPARE(m_usb->openHandles(), 0);
    }

    // Close cancels the read in flight (one cancel) and only then releases the handle. With no
    // transfers left and no violations, the fake saw that order.
    void closeCancelsTheReadBeforeReleasingTheDevice()
    {
        const auto handle = openFirst();
        QVERIFY(handle);
        const QString closed = ask("close_device,0");
        QCOMPARE(bodyOf(closed).value("close_id").toInt(-1), 0);
        QCOMPARE(m_usb->cancels(), 1);
        QCOMPARE(m_usb->openHandles(), 0);
        QCOMPARE(m_usb->liveTransfers(), 0);
        QCOMPARE(m_usb->violations(), 0);
        QCOMPARE(errorOf(ask("send_data,0,5a")), -1001);

        // Closing an unknown id is answered with an empty body, not an error; a missing id gives
        // -1000 and a non-numeric id gives -1002.
        QCOMPARE(ask("close_device,5"), QStringLiteral("close_device,{\n}\n"));
        QCOMPARE(errorOf(ask("close_device")), -1000);
        QCOMPARE(errorOf(ask("close_device,abc")), -1002);
    }

    // A cancel the stack does not answer within the wait: the device is closed for its user, but
    // its handle and transfer stay with the stack until the read has ended (here, at teardown).
    void anUnansweredCancelNeverClosesTheHandleUnderItsTransfer()
    {
        // Replaces the worker created in init() with a new one whose cancel wait is cut to 30 ms.
        QVERIFY(finishWorker(m_worker));
        startWorker();
        m_worker->setCancelWaitForTest(30);
        const auto handle = openFirst();
        QVERIFY(handle);
        // The fake now ignores cancels, so the read outlasts the 30 ms wait and the worker logs
        // the warning expected above.
        m_usb->silentCancels = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the read of device 0 did not end within 30 ms"));
        QCOMPARE(bodyOf(ask("close_device,0")).value("close_id").toInt(-1), 0);
        QCOMPARE(m_usb->violations(), 0);
        // The close is reported, but the handle stays open while its transfer is still in flight.
        QCOMPARE(m_usb->openHandles(), 1);
        QVERIFY(m_usb->readInFlight(handle));
        QCOMPARE(errorOf(ask("send_data,0,5a")), -1001); // closed for its user all the same

        // The read ends late; teardown then releases what it held (checked in cleanup()).
        m_usb->answerCancels();
        QTRY_VERIFY(!m_usb->readInFlight(handle));
        QCOMPARE(ask("libusb_uninit"), QStringLiteral("libusb_uninit"));
        QCOMPARE(m_usb->openHandles(), 0);
        QCOMPARE(m_usb->liveTransfers(), 0);
    }

    // The read callback may still be running (here: held inside its report) when the worker
    // closes the device; the record and the transfer that holds the callback are freed only
    // after it returns.
    void aDeviceClosedDuringItsReadCallbackIsFreedAfterTheCallbackReturns()
    {
        const auto handle = openFirst();
        QVERIFY(handle);
        std::mutex gateLock;
        std::condition_variable gate;
        bool entered = false, released = false;
        // With a direct connection this runs on the thread that emits rsp, inside the read
        // callback, and holds it there until released is set.
        connect(m_worker, &LibusbThread::rsp, m_worker, [&](const QString &line) {
            if (!line.startsWith("data_received"))
                return;
            std::unique_lock<std::mutex> lock(gateLock);
            entered = true;
            gate.notify_all();
            gate.wait(lock, [&] { return released; });
        }, Qt::DirectConnection);
        // Data whose resubmit fails: the read ends inside this callback.
        m_usb->submitResult = UsbBackend::ErrorIo;
        QVERIFY(m_usb->endRead(handle, Status::Completed, QByteArray::fromHex("aa")));
        {
            std::unique_lock<std::mutex> lock(gateLock);
            // Waits up to 5 s for the callback to be held, so the close below is sure to overlap
            // it.
            QVERIFY(gate.wait_for(lock, std::chrono::seconds(5), [&] { return entered; }));
        }
        m_worker->addCommand("close_device,0");
        // before records a command as the worker takes it up, so the close is known to be under
        // way while the callback is still held.
        QTRY_VERIFY(m_log->before.contains("close_device,0"));
        // A worker that does not wait for the callback closes now; this one must not.
        QVERIFY2(!QTest::qWaitFor([this] { return m_usb->openHandles() == 0; }, 100),
                 "the device was closed while its read callback ran");
        QCOMPARE(m_usb->violations(), 0);
        {
            std::lock_guard<std::mutex> lock(gateLock);
            released = true;
        }
        gate.notify_all();
        // Once the callback is released, the close completes and frees the device.
        QCOMPARE(bodyOf(m_log->take("close_device")).value("close_id").toInt(-1), 0);
        QCOMPARE(m_usb->violations(), 0);
        QCOMPARE(m_usb->openHandles(), 0);
        // Restores successful resubmission so the remaining code in this test and cleanup run with
        // normal results.
        m_usb->submitResult = 0;
    }

    // Uninit closes every device, so the default device can be opened again; it gets id 1 because
    // ids are not reused.
    void uninitClosesDevicesSoThatTheyCanBeClaimedAgain()
    {
        QVERIFY(openFirst());
        QCOMPARE(ask("libusb_uninit"), QStringLiteral("libusb_uninit"));
        QCOMPARE(m_usb->openHandles(), 0);
        QCOMPARE(m_usb->exitCalls(), 1);
        QVERIFY(openFirst());
        QCOMPARE(ask("send_data,1,5a"), QStringLiteral("send_data,{}"));
    }

    // With two devices open and the init count at two, exit_thread closes both and calls exit()
    // only once.
    void exitThreadTearsDownWithDevicesOpen()
    {
        FakeUsbBackend::FakeDevice second;
        second.address = 8;
        m_usb->addDevice(second);
        QVERIFY(openFirst());
        QVERIFY(bodyOf(ask("open_device,1,8")).contains("open_id"));
        QCOMPARE(ask("libusb_init"), QStringLiteral("libusb_init")); // counted twice now
        QCOMPARE(m_usb->openHandles(), 2);
        QVERIFY(finishWorker(m_worker));
        QCOMPARE(m_usb->openHandles(), 0);
        QCOMPARE(m_usb->liveTransfers(), 0);
        QCOMPARE(m_usb->exitCalls(), 1);
    }

    // Deleting the running worker from the test thread must tear it down just as exit_thread does,
    // and the QPointer becomes null.
    void deletingARunningWorkerTearsItDown()
    {
        QVERIFY(openFirst());
        delete m_worker.data();
        QVERIFY(m_worker.isNull());
        QCOMPARE(m_usb->openHandles(), 0);
        QCOMPARE(m_usb->exitCalls(), 1);
    }

    // Case matters, so Libusb_init is unknown. execBefore is emitted for every command, known or
    // not, in queue order; it arrives queued, so QTRY waits for it.
    void unknownCommandsAreAnnouncedButNotAnswered()
    {
        m_worker->addCommand("hello");
        m_worker->addCommand("Libusb_init");
        QCOMPARE(ask("libusb_uninit"), QStringLiteral("libusb_uninit"));
        QCOMPARE(m_log->lines, QStringList());
        QTRY_COMPARE(m_log->before, (QStringList{"hello", "Libusb_init", "libusb_uninit"}));
    }

    // Off unless NIVO_TSAN_RACE_PROBE is set: a deliberate data race in a slot reached through a
    // functor connection. Under ThreadSanitizer it must be reported (the run fails), which shows
    // that the suppressions for Qt's signal glue do not hide races in our own slots.
    void deliberateRaceInAFunctorSlotIsReported()
    {
        // Skipped unless the variable is set.
        if (qEnvironmentVariableIsEmpty("NIVO_TSAN_RACE_PROBE"))
            QSKIP("a deliberate data race, run on request under ThreadSanitizer");
        LibusbThread emitter(m_usb); // never started: only its signal is used
        int unguarded = 0;
        connect(&emitter, &LibusbThread::rsp, &emitter, [&unguarded](const QString &) { ++unguarded; },
                Qt::DirectConnection);
        // rsp is emitted from another thread, so the direct lambda increments unguarded there
        // while the test thread increments it without a lock.
        std::thread other([&emitter] { emit emitter.rsp(QStringLiteral("probe")); });
        ++unguarded;
        other.join();
        QVERIFY(unguarded == 2);
    }

    // Closing and ending the library while the device keeps delivering data from another thread.
    void closeAndUninitWithReadsInFlight()
    {
        // For 30 rounds, a device thread keeps ending reads on whichever single handle is open.
        // Every third round ends via uninit/init, the others via close_device.
        QCOMPARE(ask("libusb_init"), QStringLiteral("libusb_init"));
        std::atomic<bool> stop{false};
        std::thread device([this, &stop] {
            while (!stop.load()) {
                // Between a close and the next open there is no handle, so 0 is skipped.
                const auto h = m_usb->onlyHandle();
                if (h)
                    m_usb->endRead(h, Status::Completed, QByteArray::fromHex("5AA5"));
                std::this_thread::yield();
            }
        });
        for (int round = 0; round < 30; ++round) {
            QVERIFY(bodyOf(ask("open_device,1,7")).contains("open_id"));
            if (round % 3 == 2) {
                QCOMPARE(ask("libusb_uninit"), QStringLiteral("libusb_uninit"));
                QCOMPARE(ask("libusb_init"), QStringLiteral("libusb_init"));
            } else {
                // Each round opens exactly one device and ids keep counting across uninit, so
                // round n's device has id n; an unknown id would be answered without close_id.
                QVERIFY(bodyOf(ask(QStringLiteral("close_device,%1").arg(round))).contains("close_id"));
            }
        }
        stop.store(true);
        device.join();
        // The last round (29, where 29 % 3 == 2) ended through uninit/init, so no handle may
        // remain open.
        QCOMPARE(m_usb->openHandles(), 0);
        QCOMPARE(m_usb->violations(), 0);
    }
};

// Gives the test a QCoreApplication and an event loop, which the queued connections from the
// worker need.
QTEST_GUILESS_MAIN(TestLibusbThread)
#include "tst_libusb_thread.moc"
