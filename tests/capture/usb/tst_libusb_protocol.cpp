// The worker's text protocol: command matching, field checks and reply texts.
#include "LibusbProtocol.h"

#include <QJsonDocument>
#include <QtTest>

using namespace LibusbProtocol;
// Registers Command as a metatype so the data tables can carry it through QFETCH.
Q_DECLARE_METATYPE(LibusbProtocol::Command)

class TestLibusbProtocol : public QObject {
    Q_OBJECT
private slots:
    // Names are matched exactly and with case on the first field. libusb_init and exit_thread take
    // no arguments, so any extra field makes them Unknown, while enum_devices matches with or
    // without a filter.
    void commandMatching_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<Command>("expected");
        QTest::newRow("init") << "libusb_init" << Command::Init;
        QTest::newRow("init is exact") << "libusb_init,1" << Command::Unknown;
        QTest::newRow("uninit") << "libusb_uninit" << Command::Uninit;
        QTest::newRow("enum alone") << "enum_devices" << Command::EnumDevices;
        QTest::newRow("enum filter") << "enum_devices,22945,6100" << Command::EnumDevices;
        QTest::newRow("open") << "open_device,1,4" << Command::OpenDevice;
        QTest::newRow("send") << "send_data,0,5a" << Command::SendData;
        QTest::newRow("close") << "close_device,3" << Command::CloseDevice;
        QTest::newRow("exit") << "exit_thread" << Command::ExitThread;
        QTest::newRow("exit is exact") << "exit_thread,now" << Command::Unknown;
        QTest::newRow("case matters") << "Send_data,0,5a" << Command::Unknown;
        QTest::newRow("empty") << "" << Command::Unknown;
    }
    void commandMatching()
    {
        QFETCH(QString, cmd);
        QFETCH(Command, expected);
        QCOMPARE(commandOf(cmd), expected);
    }

    // Each byte field must be one or two hex digits, in either case. Any empty field, space, sign
    // or third digit rejects the whole line.
    void byteFieldsMustBeOneOrTwoHexDigits_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("bytes");
        // fromHex skips the space in the expected text, so this is the eight-byte frame.
        QTest::newRow("frame") << "5a,A5,00,02,03,75,aa,bb" << true << QByteArray::fromHex("5aa5000203 75aabb");
        QTest::newRow("one digit") << "5,f" << true << QByteArray::fromHex("050f");
        QTest::newRow("not hex") << "5a,zz" << false << QByteArray();
        QTest::newRow("three digits") << "5a,100" << false << QByteArray();
        // Splitting on the trailing comma leaves an empty last field, which is refused like an
        // empty field in the middle.
        QTest::newRow("empty last field") << "5a,a5," << false << QByteArray();
        QTest::newRow("empty middle field") << "5a,,a5" << false << QByteArray();
        QTest::newRow("space") << "5a, a5" << false << QByteArray();
        QTest::newRow("sign") << "-1" << false << QByteArray();
    }
    void byteFieldsMustBeOneOrTwoHexDigits()
    {
        QFETCH(QString, fields);
        QFETCH(bool, ok);
        QFETCH(QByteArray, bytes);
        // The command name and id are put in front so that parsing starts at index 2, as it does
        // on a real send_data line.
        QStringList all = QStringList{"send_data", "0"} + fields.split(',');
        QByteArray out;
        QCOMPARE(parseHexBytes(all, 2, &out), ok);
        // On any rejected field the output must remain empty, not hold the bytes parsed before it.
        QCOMPARE(out, bytes);
    }

    // Only plain decimal digits from 0 to 4294967295 are accepted; empty text, letters, signs,
    // leading spaces, the 0x prefix and 4294967296 all fail. parseBounded adds an inclusive upper
    // limit.
    void idsAreDecimalUnsigned32Bit()
    {
        uint32_t v = 7;
        QVERIFY(parseUInt("0", &v) && v == 0);
        QVERIFY(parseUInt("4294967295", &v) && v == 4294967295u);
        for (const char *bad : {"", "x", "1a", "-1", "+1", " 1", "4294967296", "0x10"})
            QVERIFY2(!parseUInt(QString::fromLatin1(bad), &v), bad);
        QVERIFY(!parseBounded("256", 255, &v));
        QVERIFY(parseBounded("255", 255, &v) && v == 255);
    }

    // Values after the name are read as decimal vid,pid pairs, and a lone trailing value is
    // dropped, so five values give two pairs. 22945 is 0x59A1 and 6100 is 0x17D4; hex text and
    // 70000, which needs more than 16 bits, are refused.
    void filterPairs()
    {
        QVector<VidPid> pairs;
        QVERIFY(parseFilter(QString("enum_devices").split(','), &pairs));
        QVERIFY(pairs.isEmpty());
        QVERIFY(parseFilter(QString("enum_devices,22945,6100,1,2,9").split(','), &pairs));
        QCOMPARE(pairs.size(), 2);
        QCOMPARE(pairs[0].vid, uint16_t(0x59A1));
        QCOMPARE(pairs[0].pid, uint16_t(0x17D4));
        QCOMPARE(pairs[1].pid, uint16_t(2));
        QVERIFY(!parseFilter(QString("enum_devices,59A1,17D4").split(','), &pairs));
        QVERIFY(!parseFilter(QString("enum_devices,70000,1").split(','), &pairs));
    }

    // Each byte is printed in lower-case hex with no padding, so 0x00 gives "0" and 0x05 gives
    // "5".
    void receivedBytesAreLowerHexWithoutLeadingZeros()
    {
        const uint8_t chunk[] = {0x5A, 0xA5, 0x00, 0x05, 0x03, 0x67, 0x00, 0xAA, 0xBB};
        const QString line = dataReceivedLine(chunk, 9);
        QCOMPARE(line, QStringLiteral("data_received,5a,a5,0,5,3,67,0,aa,bb"));
    }

    // Keys are written sorted and indented, which puts error_msg before error_number.
    void repliesAreIndentedJsonWithSortedKeys()
    {
        const QString err = reply(Command::SendData, errorBody(kErrDeviceNotOpen));
        QVERIFY(err.startsWith("send_data,{\n"));
        QVERIFY(err.indexOf("\"error_msg\": \"device not open\"") < err.indexOf("\"error_number\": -1001"));
        QCOMPARE(errorName(kErrNotEnoughParameter), QStringLiteral("not enough parameter"));
        QCOMPARE(errorName(kErrInvalidData), QStringLiteral("invalid data"));
        QCOMPARE(errorName(-4), QStringLiteral("LIBUSB_ERROR_NO_DEVICE"));
        // A successful send gets the compact "{}", while an empty reply body is the indented form
        // with a trailing newline; McuRig::fence counts that exact close_device text.
        QCOMPARE(sendDataOk(), QStringLiteral("send_data,{}"));
        QCOMPARE(reply(Command::CloseDevice, QJsonObject()), QStringLiteral("close_device,{\n}\n"));

        const QString lost = deviceRemovedLine(3, -4);
        QVERIFY(lost.startsWith("device_removed,"));
        // mid(15) skips "device_removed,", which is 15 characters long.
        const QJsonObject body = QJsonDocument::fromJson(lost.mid(15).toUtf8()).object();
        QCOMPARE(body.value("open_id").toInt(), 3);
        QCOMPARE(body.value("error_number").toInt(), -4);
    }
};

// Only free functions are tested, so no application object or event loop is created.
QTEST_APPLESS_MAIN(TestLibusbProtocol)
#include "tst_libusb_protocol.moc"
