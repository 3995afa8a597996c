// The page a second instance shows: centred, the message and the exit button; it reports
// started and exiting to the launcher, and its button ends the program with code 0.
#include "LauncherHelper.h"
#include "TestNamedEvent.h"
#include "WzCaptureRegistration.h"
#include "WzQuickBackend.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QtTest>


class TestCannotUsePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerCaptureTypes();
        WzQuickBackend::choose();
    }
    void showsMessageAndExitsWithZero();
};

using Event = TestNamedEvent;

void TestCannotUsePage::showsMessageAndExitsWithZero()
{
    Event started("page-started"), exiting("page-exiting");
    QVERIFY(started.sem != SEM_FAILED && exiting.sem != SEM_FAILED);
    LauncherHelper launcher;
    launcher.setArguments({"NivoCapture", "--startedEvent", started.name, "--exitingEvent", exiting.name});

    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty("launcherHelper", &launcher);
    engine.load(QUrl("qrc:/CanNotUse.qml"));
    QCOMPARE(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->size(), QSize(800, 600));
    const QRect area = window->screen()->availableVirtualGeometry();
    // Within the platform's frame margins of the centred position.
    QVERIFY(qAbs(window->x() - (area.x() + (area.width() - 800) / 2)) <= 8);
    QVERIFY(qAbs(window->y() - (area.y() + (area.height() - 600) / 2)) <= 32);
    QCOMPARE(started.value(), 1);
    QCOMPARE(exiting.value(), 0);

    auto *text = window->findChild<QQuickItem *>("messageText");
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), QString::fromUtf8("本软件已经运行了一个，不能重复打开"));
    auto *box = window->findChild<QQuickItem *>("messageBox");
    QVERIFY(box);
    QCOMPARE(QSizeF(box->width(), box->height()), QSizeF(480, 280));
    auto *button = window->findChild<QQuickItem *>("exitButton");
    QVERIFY(button);
    QCOMPARE(button->property("text").toString(), QString::fromUtf8("退出"));

    // Press the button as a user does and let the event loop end the program.
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTimer::singleShot(0, this, [window, centre] { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre); });
    // Only a guard against a hang if the button does nothing.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    const int code = QCoreApplication::exec();
    QCOMPARE(code, 0);
    QVERIFY(!window->isVisible());
    QCOMPARE(exiting.value(), 1);
}

QTEST_MAIN(TestCannotUsePage)
#include "tst_cannot_use_page.moc"
