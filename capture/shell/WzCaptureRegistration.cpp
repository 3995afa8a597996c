/*
 * Registers the capture program's QML types, meta-types and singletons under their import modules.
 * It also gives WzImageService a lookup that calls WzLocalServer::instance() each time it runs, so
 * a server created after registration is still found.
 */
#include "WzCaptureRegistration.h"

#include "LiveImageView.h"
#include "NivoLogToQml.h"
#include "WzCabinetInfo.h"
#include "WzCameraState.h"
#include "WzCaptureService.h"
#include "WzDatabaseService.h"
#include "WzControlsSetup.h"
#include "WzEnum.h"
#include "WzFolderCheck.h"
#include "WzI18N.h"
#include "WzColorChannel.h"
#include "WzImageExporter.h"
#include "WzImageService.h"
#include "WzImageView.h"
#include "WzIniSetting.h"
#include "WzLocalServer.h"
#include "WzMcuQml.h"
#include "WzOrphanImages.h"
#include "WzPseudoColor.h"
#include "WzUtils.h"

#include <QQmlEngine>

void registerCaptureTypes()
{
    // The static flag makes repeated calls return at once, so the registrations happen once per
    // process.
    static bool done = false;
    if (done)
        return;
    done = true;

    // Ordinary types.
    qmlRegisterType<LiveImageView>("WzCapture", 1, 0, "LiveImageView");
    qmlRegisterType<WzCameraState>("WzCapture", 1, 0, "WzCameraState");
    qmlRegisterType<WzImageView>("WzImage", 1, 0, "WzImageView");
    qmlRegisterType<WzDatabaseService>("WzDatabaseService", 1, 0, "WzDatabaseService");
    qmlRegisterType<WzIniSetting>("WzIniSetting", 1, 0, "WzIniSetting");
    // The C++ class WzMcuQml is known to QML under the name WzMcu.
    qmlRegisterType<WzMcuQml>("WzCapture", 1, 0, "WzMcu");
    qmlRegisterType<WzOrphanImages>("WzCapture", 1, 0, "WzOrphanImages");
    qmlRegisterType<WzEnum>("WzEnum", 1, 0, "WzEnum");
    qmlRegisterType<WzPseudoColor>("WzImage", 1, 0, "WzPseudoColor");
    qmlRegisterType<WzImageService>("WzImage", 1, 0, "WzImageService");
    qmlRegisterType<WzImageExporter>("WzImage", 1, 0, "WzImageExporter");
    // WzColorChannel can be named in QML but not created there.
    qmlRegisterUncreatableType<WzColorChannel>("WzImage", 1, 0, "WzColorChannel",
                                               QStringLiteral("owned by WzImageService"));
    // The image services listen to the local server that start-up makes (it lives in this library).
    WzImageService::setLocalServerLookup([]() -> QLocalServer * { return WzLocalServer::instance(); });
    // A NivoLogToQml created from QML starts receiving log messages in its constructor.
    qmlRegisterType<NivoLogToQml>("Nivo", 1, 0, "NivoLogToQml");

    // Meta-types, so the enums travel in queued signals and as QML arguments.
    qRegisterMetaType<WzCameraState::CameraState>("WzCameraState");
    WzCameraState::registerMetaType();
    WzEnum::registerMetaTypes();

    // Singletons: one new object per engine.
    qmlRegisterSingletonType<WzUtils>("WzUtils", 1, 0, "WzUtils",
                                      [](QQmlEngine *, QJSEngine *) -> QObject * { return new WzUtils; });
    // Each provider returns a new object. The QML engine takes ownership of a singleton returned
    // this way and deletes it with that engine.
    qmlRegisterSingletonType<WzI18N>("WzI18N", 1, 0, "WzI18N",
                                     [](QQmlEngine *, QJSEngine *) -> QObject * { return new WzI18N; });

    qmlRegisterSingletonType<WzCabinetInfo>("WzCabinetInfo", 1, 0, "WzCabinetInfo",
                                            [](QQmlEngine *, QJSEngine *) -> QObject * { return new WzCabinetInfo; });
    qmlRegisterSingletonType<WzFolderCheck>("WzFolderCheck", 1, 0, "WzFolderCheck",
                                            [](QQmlEngine *, QJSEngine *) -> QObject * { return new WzFolderCheck; });
    // The shared controls in their capture variants.
    WzControlsSetup::registerProfile(WzControlsSetup::Program::Capture);

    // Capture service (its constructor registers the capture state, which only it emits).
    qmlRegisterType<WzCaptureService>("WzCapture", 1, 0, "WzCaptureService");
}
