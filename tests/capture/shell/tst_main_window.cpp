// The capture program's real window loaded from its resources on the virtual cabinet: the first
// start's folder prompt, page switching, the debug console's key count and the shut-down steps
// when the application quits without closing the window.
#include "CaptureWindowRig.h"
#include "VirtualCabinet.h"
#include "WzDatabaseService.h"
#include "WzFolderCheck.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Gets enterHome, loadWindow, closeWindow, item and m_window from CaptureWindowRig; the QObject
// base only carries the test slots.
class TestMainWindow : public QObject, public CaptureWindowRig {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void folderRules_data();
    void folderRules();
    void firstStartAsksForFolderWithoutCreatingIt_data();
    void firstStartAsksForFolderWithoutCreatingIt();
    void interruptedPageSwitchSettlesOnOnePage();
    void debugConsoleOpensAtTenthShiftF2();
    void quitSavesGeometryAndSwitchesLightsOff();

private:
    QQuickWindow *load();
    int visiblePages() const;

    // One temporary home for the whole test case; it holds the images folder made by init() and
    // the rules folders made by folderRules().
    QTemporaryDir m_home;
};

void TestMainWindow::initTestCase()
{
    // Done once, before the first init(), so every test function runs against the same temporary
    // home.
    enterHome(m_home.path());
}

void TestMainWindow::init()
{
    // Each test starts with an empty, existing images folder saved as image_path, unless the test
    // saves another.
    WzDatabaseService options;
    // The `|| true` makes the result of the removal irrelevant; only its side effect counts, and
    // the mkpath below must succeed.
    QVERIFY(QDir(m_home.path() + "/images").removeRecursively() || true);
    QVERIFY(QDir().mkpath(m_home.path() + "/images"));
    QVERIFY(options.saveStrOption("image_path", m_home.path() + "/images"));
}

void TestMainWindow::cleanup()
{
    // Closing after every test makes the next load() build a fresh window.
    closeWindow();
}

// The window at real time: the page switches and shut-down steps run at their own pace.
QQuickWindow *TestMainWindow::load()
{
    // Returns nullptr when loading fails, so callers can write QVERIFY(load()).
    return loadWindow(1.0) ? m_window : nullptr;
}

int TestMainWindow::visiblePages() const
{
    // A settled window gives 1; any other count means pages overlap or none shows.
    int count = 0;
    for (const char *name : {"pageCapture", "pageImage", "pageOption"})
        count += item(name)->isVisible() ? 1 : 0;
    return count;
}

void TestMainWindow::folderRules_data()
{
    QTest::addColumn<QString>("path");
    // Rows differ between the two columns only for a missing folder: not usable at start, yet
    // prepare() creates it, so existsAfter is true.
    QTest::addColumn<bool>("usable");   // checked at start, nothing created
    QTest::addColumn<bool>("accepted"); // confirmed by the user, created when missing
    QTest::addColumn<bool>("existsAfter");
    // "<home>" is replaced by the temporary home path inside folderRules().
    QTest::newRow("writable folder") << "<home>/rules/ok" << true << true << true;
    QTest::newRow("missing folder") << "<home>/rules/new/deeper" << false << true << true;
    QTest::newRow("relative") << "rules-relative" << false << false << false;
    QTest::newRow("empty") << "" << false << false << false;
    // The file and the read-only folder exist before and after, but neither check accepts them.
    QTest::newRow("a file") << "<home>/rules/file" << false << false << true;
    QTest::newRow("read-only folder") << "<home>/rules/readonly" << false << false << true;
}

void TestMainWindow::folderRules()
{
    QFETCH(QString, path);
    QFETCH(bool, usable);
    QFETCH(bool, accepted);
    QFETCH(bool, existsAfter);
    const QString rules = m_home.path() + "/rules";
    QVERIFY(QDir().mkpath(rules + "/ok"));
    QVERIFY(QDir().mkpath(rules + "/readonly"));
    // Owner may read and enter but not write.
    QFile(rules + "/readonly").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile file(rules + "/file");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    path.replace("<home>", m_home.path());
    // The read-only row cannot be tested when the folder is still writable, so only that row is
    // skipped.
    if (QFileInfo(rules + "/readonly").isWritable() && path.endsWith("readonly"))
        QSKIP("running as a user who may write anywhere");

    // An empty path is ruled out before QFileInfo::exists is asked.
    const bool existedBefore = !path.isEmpty() && QFileInfo::exists(path);
    QCOMPARE(WzFolderCheck::isUsable(path), usable);
    QCOMPARE(!path.isEmpty() && QFileInfo::exists(path), existedBefore); // the check creates nothing
    QCOMPARE(WzFolderCheck::prepare(path), accepted);
    QCOMPARE(!path.isEmpty() && QFileInfo::exists(path), existsAfter);
    // For every row, a relative path must not appear under the current directory.
    QVERIFY(!QFileInfo::exists(QDir::current().filePath("rules-relative")));
}

void TestMainWindow::firstStartAsksForFolderWithoutCreatingIt_data()
{
    QTest::addColumn<QString>("imagePath");
    QTest::addColumn<bool>("prompt");
    QTest::newRow("never chosen") << QString() << true;
    QTest::newRow("folder vanished") << QStringLiteral("/gone/images") << true;
    // A relative path is prompted for, like a missing one.
    QTest::newRow("relative") << QStringLiteral("images") << true;
    // "<home>" stands for the images folder made by init().
    QTest::newRow("usable") << QStringLiteral("<home>") << false;
}

void TestMainWindow::firstStartAsksForFolderWithoutCreatingIt()
{
    QFETCH(QString, imagePath);
    QFETCH(bool, prompt);
    // "<home>" becomes <home>/images, empty stays a null QString, and "/gone/images" or "images"
    // pass unchanged.
    const QString path = imagePath == "<home>" ? m_home.path() + "/images" : imagePath.isEmpty() ? QString() : imagePath;
    // For "/gone/images" this is <home>/gone/images; for "images" the two are joined without a
    // slash.
    const QString vanished = m_home.path() + path; // where a relative or missing path must not appear
    {
        // Scoped so this store is closed before the window loads.
        WzDatabaseService options;
        QVERIFY(options.saveStrOption("image_path", path));
    }
    QVERIFY(load());
    QTRY_VERIFY(m_window->isVisible());
    QQuickItem *select = item("imagePathSelect");
    QVERIFY(select);
    if (prompt) {
        QTRY_COMPARE(select->opacity(), 1.0);
        QTRY_VERIFY(item("rectangleShade")->opacity() > 0.6);
    } else {
        // Gives a prompt time to start fading in; the opacity must still be 0.
        QTest::qWait(50);
        QCOMPARE(select->opacity(), 0.0);
    }
    // Skipped for the empty path and for init()'s folder; every other path must not have been
    // created absolutely, under the home or under the current directory.
    if (!path.isEmpty() && path != m_home.path() + "/images") {
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(vanished));
        QVERIFY(!QFileInfo::exists(QDir::current().filePath(path)));
    }
}

void TestMainWindow::interruptedPageSwitchSettlesOnOnePage()
{
    QVERIFY(load());
    QTRY_VERIFY(m_window->isVisible());
    QCOMPARE(visiblePages(), 1);
    // Each 100 ms wait lets a switch start before the next call replaces it.
    QMetaObject::invokeMethod(m_window, "showPage", Q_ARG(QVariant, 1));
    QTest::qWait(100);
    QMetaObject::invokeMethod(m_window, "showPage", Q_ARG(QVariant, 2));
    QTest::qWait(100);
    QMetaObject::invokeMethod(m_window, "showPage", Q_ARG(QVariant, 0));
    // The index follows the last call at once, before any animation ends.
    QCOMPARE(item("rootView")->property("activePageIndex").toInt(), 0);
    // The interrupted pages are gone at once; the switch back runs to its end.
    QVERIFY(!item("pageOption")->isVisible() || !item("pageOption")->isEnabled());
    QVERIFY(!item("pageImage")->isVisible());
    QTRY_COMPARE(visiblePages(), 1);
    QTRY_COMPARE(item("pageCapture")->opacity(), 1.0);
    // x back at 0 means the capture page ended its slide in place.
    QCOMPARE(item("pageCapture")->x(), 0.0);
    QVERIFY(item("pageCapture")->isEnabled());
    QVERIFY(!item("pageImage")->isEnabled());
    QVERIFY(!item("pageOption")->isEnabled());
}

void TestMainWindow::debugConsoleOpensAtTenthShiftF2()
{
    QVERIFY(load());
    QTRY_VERIFY(m_window->isVisible());
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QQuickItem *field = item("textFieldCmd");
    QVERIFY(field);
    // Nine presses leave the console hidden; the tenth opens it and resets the count to 0.
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(m_window, Qt::Key_F2, Qt::ShiftModifier);
    QVERIFY(!field->isVisible());
    QTest::keyClick(m_window, Qt::Key_F2, Qt::ShiftModifier);
    QVERIFY(field->isVisible());
    QVERIFY(field->hasActiveFocus());
    QCOMPARE(item("rootView")->property("keyF2Count").toInt(), 0);

    // A value with commas is kept whole; the query answers in the response panel.
    QSignalSpy responses(m_window, SIGNAL(commandResponse(QString)));
    // Three commands give two responses: the set answers nothing, the query of vid_pid echoes the
    // whole value with its commas, and the never-saved key answers "<nothing>".
    QMetaObject::invokeMethod(m_window, "execCommand", Q_ARG(QVariant, "setting,vid_pid,59A1,17D4,1234,5678"));
    QMetaObject::invokeMethod(m_window, "execCommand", Q_ARG(QVariant, "setting,vid_pid"));
    QMetaObject::invokeMethod(m_window, "execCommand", Q_ARG(QVariant, "setting,neverSaved"));
    QCOMPARE(responses.count(), 2);
    QCOMPARE(responses.at(0).at(0).toString(), QStringLiteral("setting,vid_pid,59A1,17D4,1234,5678"));
    QCOMPARE(responses.at(1).at(0).toString(), QStringLiteral("setting,neverSaved,<nothing>"));
}

void TestMainWindow::quitSavesGeometryAndSwitchesLightsOff()
{
    {
        // Scoped so the saved geometry is stored before the window loads.
        WzDatabaseService options;
        // Inside the offscreen screen (800 x 600), so the saved size stands.
        QVERIFY(options.saveIntOption("windowWidth", 700));
        QVERIFY(options.saveIntOption("windowHeight", 500));
        QVERIFY(options.saveIntOption("windowVisibility", 2));
    }
    QVERIFY(load());
    QTRY_VERIFY(m_window->isVisible());
    QCOMPARE(m_window->width(), 700);

    QObject *mcu = item("pageCapture")->property("mcu").value<QObject *>();
    QVERIFY(mcu);
    // What the capture page does at its start: find the virtual board and open it.
    QMetaObject::invokeMethod(mcu, "init");
    // The virtual board gets up to 10 s to appear and to connect.
    QTRY_VERIFY_WITH_TIMEOUT(!mcu->property("devices").toJsonArray().isEmpty(), 10000);
    const QJsonObject device = mcu->property("devices").toJsonArray().at(0).toObject();
    QMetaObject::invokeMethod(mcu, "openDevice", Q_ARG(int, device.value("bus").toInt()),
                              Q_ARG(int, device.value("address").toInt()));
    QTRY_VERIFY_WITH_TIMEOUT(mcu->property("connected").toBool(), 10000);
    QMetaObject::invokeMethod(mcu, "switchLight", Q_ARG(QString, "white_up"), Q_ARG(bool, true));
    // The light must be on before quitting so that switching it off can be seen.
    QTRY_VERIFY_WITH_TIMEOUT(VirtualCabinet::shared().light() != SimLight::Off, 10000);

    // 720 x 520 differs from the loaded 700 x 500, so the values read later prove the current size
    // was saved at quit.
    m_window->resize(720, 520);
    // The event loop ends without the window being closed (end of session, SIGTERM).
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // Returns once the queued quit runs, with the window still open.
    qApp->exec();

    QTRY_VERIFY_WITH_TIMEOUT(VirtualCabinet::shared().light() == SimLight::Off, 10000);
    WzDatabaseService options;
    // The -1 default makes a missing option fail the compare.
    QCOMPARE(options.readIntOption("windowWidth", -1), 720);
    QCOMPARE(options.readIntOption("windowHeight", -1), 520);
    QCOMPARE(options.readIntOption("windowVisibility", -1), 2);
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
