// Qt Quick Test runner for the capture program's controls and pages: the program's own types,
// the shared control library, a private data home and the software scene graph.
#include "WzCaptureRegistration.h"
#include "WzControlsSetup.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

class QmlTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        // Private option store, ini files and advanced settings for this run.
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (m_home.path() + "/data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toLocal8Bit());
#ifdef NIVO_QML_ANALYSIS_PROFILE
        // The analysis program's variants of the shared controls.
        WzControlsSetup::registerProfile(WzControlsSetup::Program::Analysis);
#endif
        registerCaptureTypes();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
#ifdef NIVO_QML_ANALYSIS_PROFILE
        WzControlsSetup::install(*engine, WzControlsSetup::Program::Analysis);
#else
        WzControlsSetup::install(*engine, WzControlsSetup::Program::Capture);
#endif
        engine->rootContext()->setContextProperty(QStringLiteral("testDataHome"), m_home.path());
    }

private:
    QTemporaryDir m_home;
};

int main(int argc, char **argv)
{
    // Offscreen has no OpenGL: the software scene graph renders the tests' windows.
    qputenv("QT_QUICK_BACKEND", "software");
    QTEST_ADD_GPU_BLACKLIST_SUPPORT
    QTEST_SET_MAIN_SOURCE_PATH
    QmlTestSetup setup;
    return quick_test_main_with_setup(argc, argv, QUICK_TEST_NAME, QUICK_TEST_SOURCE_DIR, &setup);
}

#include "tst_qml.moc"
