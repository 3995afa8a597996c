// The real libusb side on this machine, which has no controller: the library starts and stops,
// enumerates, and the worker's answers for a missing device are the real ones.
#include "LibusbBackend.h"
#include "UsbTestSupport.h"
#include "WzMcuQml.h"
#include "WzUsbBackendChoice.h"

#include <QJsonArray>

#include <memory>

class TestLibusbBackend : public QObject {
    Q_OBJECT
private slots:
    // Starts the real library, lists devices and reads each descriptor, then checks that ids and
    // handles it never issued are refused, and finally runs exit() followed by a second init() and
    // exit(), as a reconnect would.
    void initListsAndExits()
    {
        LibusbBackend usb;
        QCOMPARE(usb.name(), "libusb");
        QCOMPARE(usb.errorName(UsbBackend::ErrorNoDevice), "LIBUSB_ERROR_NO_DEVICE");
        const int r = usb.init();
        QVERIFY2(r == 0, usb.errorName(r));
        std::vector<UsbBackend::Device> devices;
        const int n = usb.getDeviceList(&devices);
        QVERIFY2(n >= 0, usb.errorName(n));
        // The count returned must equal the list's length, so a short count, or a list left with
        // stale entries, fails here.
        QCOMPARE(size_t(n), devices.size());
        for (const auto &d : devices) {
            UsbBackend::DeviceDescriptor desc;
            QCOMPARE(usb.getDeviceDescriptor(d.id, &desc), 0);
        }
        // Stale or made-up ids are refused, not dereferenced.
        UsbBackend::DeviceDescriptor desc;
        // An id built from one more than the list size names no listed device, so both the
        // descriptor lookup and open() must return a negative code.
        QVERIFY(usb.getDeviceDescriptor(UsbBackend::DeviceId(devices.size() + 1), &desc) < 0);
        UsbBackend::Handle h = 0;
        QVERIFY(usb.open(UsbBackend::DeviceId(devices.size() + 1), &h) < 0);
        int sent = -1;
        const uint8_t byte = 0x5A;
        // Handle 12345 was never opened: the write must fail and must also set sent to 0,
        // replacing the -1 it started with.
        QVERIFY(usb.bulkWrite(12345, 0x03, &byte, 1, &sent, 10) < 0);
        QCOMPARE(sent, 0);
        // A refused allocation on an unknown handle is expected to return transfer id 0.
        QCOMPARE(usb.allocBulkReadTransfer(12345, 0x81, 1024, 10, [](const UsbBackend::TransferResult &) {}),
                 UsbBackend::TransferId(0));
        // With nothing pending and a zero timeout, the call returns 0 at once instead of blocking.
        QCOMPARE(usb.handleEventsTimeout(0), 0);
        usb.interruptEventHandler();
        usb.exit();
        // After exit() the library is no longer usable, so listing must return a negative code.
        QVERIFY(usb.getDeviceList(&devices) < 0); // after exit nothing is used
        // And again, as a reconnect does.
        QCOMPARE(usb.init(), 0);
        usb.exit();
    }

    // Unset gives Virtual, and case and surrounding spaces are ignored, so " LibUSB " selects
    // Libusb. An unknown value falls back to Virtual with a warning, and the variable is put back
    // as it was so later tests see the caller's setting.
    void oneSettingChoosesTheBackendAndTheVirtualBoardIsTheDefault()
    {
        using namespace WzUsbBackendChoice;
        const bool wasSet = qEnvironmentVariableIsSet(kEnvironmentVariable);
        const QByteArray old = qgetenv(kEnvironmentVariable);
        qunsetenv(kEnvironmentVariable);
        QCOMPARE(configured(), Kind::Virtual);
        // Each check builds a new WzMcuQml after changing the variable.
        QCOMPARE(WzMcuQml().backendName(), QStringLiteral("virtual cabinet"));
        qputenv(kEnvironmentVariable, " LibUSB ");
        QCOMPARE(configured(), Kind::Libusb);
        QCOMPARE(WzMcuQml().backendName(), QStringLiteral("libusb"));
        qputenv(kEnvironmentVariable, "serial");
        // ignoreMessage must be registered before the call that warns; the pattern expects the
        // variable, the rejected value and the fallback name.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("NIVO_USB_BACKEND=\"serial\".*virtual cabinet"));
        QCOMPARE(configured(), Kind::Virtual);
        if (wasSet)
            qputenv(kEnvironmentVariable, old);
        else
            qunsetenv(kEnvironmentVariable);

        QCOMPARE(create(Kind::Virtual)->name(), "virtual cabinet");
        QCOMPARE(create(Kind::Libusb)->name(), "libusb");
    }

    // Drives the worker thread over its text protocol on the real library, so every device-level
    // answer here is libusb's own.
    void workerOnRealLibusb()
    {
        QPointer<LibusbThread> worker = new LibusbThread(std::make_shared<LibusbBackend>());
        LineLog log;
        log.watch(worker);
        worker->start();
        worker->addCommand("libusb_init");
        QCOMPARE(log.take("libusb_init"), QStringLiteral("libusb_init"));

        // No controller on this machine: the filtered list is empty.
        worker->addCommand("enum_devices,22945,6100");
        const QJsonObject listed = bodyOf(log.take("enum_devices"));
        QVERIFY(!listed.contains("error_number"));
        QCOMPARE(listed.value("count").toInt(-1), 0);
        QCOMPARE(listed.value("devices").toArray().size(), 0);
        worker->addCommand("enum_devices");
        const QJsonObject all = bodyOf(log.take("enum_devices"));
        // The unfiltered list may hold other devices, so only its consistency is checked.
        QCOMPARE(all.value("count").toInt(-1), all.value("devices").toArray().size());

        worker->addCommand("open_device,255,255");
        const QJsonObject open = bodyOf(log.take("open_device"));
        // Bus 255, address 255 matches nothing, so the reply carries libusb's code -4 and its
        // name.
        QCOMPARE(open.value("error_number").toInt(), -4);
        QCOMPARE(open.value("error_msg").toString(), QStringLiteral("LIBUSB_ERROR_NO_DEVICE"));
        worker->addCommand("send_data,0,5a,a5,00,02,03,75,aa,bb");
        // Open id 0 was never issued (the open above failed), so the worker answers -1001 before
        // any bytes reach the library.
        QCOMPARE(bodyOf(log.take("send_data")).value("error_number").toInt(), -1001);

        worker->addCommand("libusb_uninit");
        QCOMPARE(log.take("libusb_uninit"), QStringLiteral("libusb_uninit"));
        worker->addCommand("libusb_init");
        QCOMPARE(log.take("libusb_init"), QStringLiteral("libusb_init"));
        // The second libusb_init is still in effect; exit_thread inside finishWorker must end it.
        QVERIFY(finishWorker(worker)); // tears down the second init
    }
};

QTEST_GUILESS_MAIN(TestLibusbBackend)
#include "tst_libusb_backend.moc"
