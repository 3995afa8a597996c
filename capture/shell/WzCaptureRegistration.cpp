#include "WzCaptureRegistration.h"

#include "NivoLogToQml.h"
#include "WzDatabaseService.h"
#include "WzEnum.h"
#include "WzI18N.h"
#include "WzIniSetting.h"
#include "WzUtils.h"

#include <QQmlEngine>

void registerCaptureTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    // Ordinary types.
    qmlRegisterType<WzDatabaseService>("WzDatabaseService", 1, 0, "WzDatabaseService");
    qmlRegisterType<WzIniSetting>("WzIniSetting", 1, 0, "WzIniSetting");
    qmlRegisterType<WzEnum>("WzEnum", 1, 0, "WzEnum");
    qmlRegisterType<NivoLogToQml>("Nivo", 1, 0, "NivoLogToQml");

    // Meta-types, so the enums travel in queued signals and as QML arguments.
    WzEnum::registerMetaTypes();
    qRegisterMetaType<QtMsgType>("QtMsgType");

    // Singletons: one new object per engine.
    qmlRegisterSingletonType<WzUtils>("WzUtils", 1, 0, "WzUtils",
                                      [](QQmlEngine *, QJSEngine *) -> QObject * { return new WzUtils; });
    qmlRegisterSingletonType<WzI18N>("WzI18N", 1, 0, "WzI18N",
                                     [](QQmlEngine *, QJSEngine *) -> QObject * { return new WzI18N; });
}
