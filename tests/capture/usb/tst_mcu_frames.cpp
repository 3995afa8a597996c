// Controller frames that depend on state or outside input: the floor moves, the focus step bytes,
// the power-on tick and the "vid_pid" option.
#include "WzMcuFrames.h"

#include <QtTest>

using namespace WzMcuFrames;

class TestMcuFrames : public QObject {
    Q_OBJECT
private slots:
    void floorMoves_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("after");
        // The three bytes after 00 are the step distance, low byte first: going from 0 to 2 sends
        // 0x2AA = 682, and from 2 to 3 sends 0x3E = 62, which is the gap between floors 3 and 2
        // (0x2E8 = 744 minus 682). Up moves use 93 and down moves use 92.
        const QString up = "5a,a5,00,04,0a,93,00,%1,aa,bb";
        const QString down = "5a,a5,00,04,0a,92,00,%1,aa,bb";
        // Going down to floor 0 sends the same fixed distance from every floor, so it does not
        // depend on the current position.
        const QString home = down.arg("FF,03,00");
        const QString stop = "5a,a5,00,02,0a,97,00,00,00,00,aa,bb";
        QTest::newRow("0-1") << 0 << 1 << up.arg("D0,01,00") << 1;
        QTest::newRow("0-2") << 0 << 2 << up.arg("AA,02,00") << 2;
        QTest::newRow("0-3") << 0 << 3 << up.arg("E8,02,00") << 3;
        QTest::newRow("1-0") << 1 << 0 << home << 0;
        QTest::newRow("1-2") << 1 << 2 << up.arg("DA,00,00") << 2;
        QTest::newRow("1-3") << 1 << 3 << up.arg("18,01,00") << 3;
        QTest::newRow("2-0") << 2 << 0 << home << 0;
        QTest::newRow("2-1") << 2 << 1 << down.arg("DA,00,00") << 1;
        QTest::newRow("2-3") << 2 << 3 << up.arg("3E,00,00") << 3;
        QTest::newRow("3-0") << 3 << 0 << home << 0;
        QTest::newRow("3-1") << 3 << 1 << down.arg("18,01,00") << 1;
        QTest::newRow("3-2") << 3 << 2 << down.arg("3e,00,00") << 2;
        // Asking for the floor the cabinet is already on sends nothing.
        QTest::newRow("same floor") << 1 << 1 << QString() << 1;
        // -10 is the stop request, and it also becomes the stored position, marking the position
        // as unknown after the stop.
        QTest::newRow("stop") << 2 << -10 << stop << -10;
        // An unknown target sends nothing and keeps the known position.
        QTest::newRow("unmatched target") << 2 << 7 << QString() << 2;
        QTest::newRow("negative target") << 1 << -1 << QString() << 1;
        // After a stop only the end stop below is a safe destination.
        QTest::newRow("home after stop") << -10 << 0 << home << 0;
        QTest::newRow("move after stop") << -10 << 2 << QString() << -10;
    }
    void floorMoves()
    {
        QFETCH(int, current);
        QFETCH(int, requested);
        QFETCH(QString, frame);
        QFETCH(int, after);
        QCOMPARE(floorFrame(current, requested), frame);
        // floorAfter is checked separately from the frame, so a move that sends nothing must also
        // leave the stored floor unchanged.
        QCOMPARE(floorAfter(current, requested), after);
    }

    // The step count is written high byte first: 300 is 0x012C. Values above 65535 are clamped to
    // FF,FF, and negative values are clamped to 00,00.
    void focusStepIsHighByteFirstAndClamped()
    {
        QCOMPARE(focusStepFrame(kFocusFar, 300), QStringLiteral("5a,a5,00,04,01,65,01,2C,aa,bb"));
        QCOMPARE(focusStepFrame(kFocusNear, 0), QStringLiteral("5a,a5,00,04,01,62,00,00,aa,bb"));
        QCOMPARE(focusStepFrame(kFocusFar, 70000), QStringLiteral("5a,a5,00,04,01,65,FF,FF,aa,bb"));
        QCOMPARE(focusStepFrame(kFocusNear, -5), QStringLiteral("5a,a5,00,04,01,62,00,00,aa,bb"));
    }

    void powerOnTick_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("tick");
        QTest::newRow("1800") << "data_received,5a,a5,0,6,a,a2,0,0,e,10,aa,bb" << true << 1800;
        // With the top bit of the first byte set, the tick comes out negative instead of as a
        // large positive count.
        QTest::newRow("top bit set") << "data_received,5a,a5,0,6,a,a2,ff,ff,ff,fd,aa,bb" << true << -1;
        // A reply with a missing byte is rejected even though every remaining field is valid hex.
        QTest::newRow("short") << "data_received,5a,a5,0,6,a,a2,0,e,10,aa,bb" << false << 0;
        QTest::newRow("not hex") << "data_received,5a,a5,0,6,a,a2,0,0,zz,10,aa,bb" << false << 0;
    }
    void powerOnTick()
    {
        QFETCH(QString, line);
        QFETCH(bool, ok);
        QFETCH(int, tick);
        int value = 0;
        QCOMPARE(WzMcuFrames::powerOnTick(line, &value), ok);
        // On failure only the return value is checked, not what was written to the output.
        if (ok)
            QCOMPARE(value, tick);
    }

    void vidPidOption_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("list");
        // Each hex item becomes a decimal number in the output list: 0x59A1 = 22945 and 0x17D4 =
        // 6100.
        QTest::newRow("default") << "59A1,17D4" << true << "22945,6100";
        QTest::newRow("two pairs, spaces, lower case") << "59a1, 17d4,1234,ABCD" << true << "22945,6100,4660,43981";
        // Every rejected option, this empty one included, still writes the default pair into the
        // output.
        QTest::newRow("empty") << "" << false << "22945,6100";
        QTest::newRow("odd count") << "59A1" << false << "22945,6100";
        QTest::newRow("not hex") << "59A1,XYZ" << false << "22945,6100";
        // 12345 hex is larger than 0xFFFF, so it does not fit a 16-bit id.
        QTest::newRow("too large") << "59A1,12345" << false << "22945,6100";
        QTest::newRow("empty item") << "59A1,,17D4,1" << false << "22945,6100";
    }
    void vidPidOption()
    {
        QFETCH(QString, option);
        QFETCH(bool, ok);
        QFETCH(QString, list);
        QString out;
        QCOMPARE(vidPidFilter(option, &out), ok);
        QCOMPARE(out, list);
    }
};

// No QApplication is created, since every function tested here works on plain values.
QTEST_APPLESS_MAIN(TestMcuFrames)
#include "tst_mcu_frames.moc"
