// The floor of the start-up benchmarks: a bare Qt Quick window (the programs' Qt modules, controls
// style and renderer choice, one page of controls, no picture) that tells the local server named on
// its command line as soon as its first frame is drawn, then quits. Both programs style their
// controls with the Material style (their qtquickcontrols2.conf), a module of its own that a bare
// window of "the same modules" loads too.
#include "WzQuickBackend.h"

#include <QApplication>
#include <QLocalSocket>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    if (app.arguments().size() < 2)
        return 2;
    const QString server = app.arguments().at(1);
    WzQuickBackend::choose();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
ApplicationWindow {
    visible: true
    width: 1280
    height: 800
    Material.theme: Material.Dark
    header: ToolBar { RowLayout { ToolButton { text: "A" } ToolButton { text: "B" } } }
    Label { anchors.centerIn: parent; text: "floor" }
}
)");
    if (engine.rootObjects().isEmpty())
        return 3;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 4;
    QLocalSocket socket;
    bool told = false;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [&] {
            if (told)
                return;
            told = true;
            socket.connectToServer(server);
            if (socket.waitForConnected(5000)) {
                socket.write("shown");
                socket.waitForBytesWritten(5000);
            }
            app.quit();
        },
        Qt::QueuedConnection);
    return app.exec();
}
