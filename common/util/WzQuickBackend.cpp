/*
 * Picks the scene-graph backend by probing for a usable OpenGL context. It must run after the
 * application object exists and before any Quick window is created.
 */
#include "WzQuickBackend.h"

#include "WzLogUtil.h"

#include <QDebug>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace WzQuickBackend {

void choose()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        return;
    const QString platform = QGuiApplication::platformName();
    // The offscreen and minimal platforms are taken to have no OpenGL, without probing.
    bool openGl = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    if (openGl) {
        // A throwaway context on the stack: only whether create() succeeds matters, and it is
        // destroyed when the block ends.
        QOpenGLContext probe;
        openGl = probe.create();
    }
    if (!openGl) {
        qCInfo(wzLogUtil) << "No OpenGL context on" << platform << "- using the software renderer";
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    }
}

} // namespace WzQuickBackend
