#include "WzCaptureRegistration.h"

#include "WzEnum.h"
#include "WzI18N.h"
#include "WzUtils.h"

#include <QQmlEngine>

void registerCaptureTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    WzEnum::registerMetaTypes();
    qmlRegisterType<WzEnum>("WzEnum", 1, 0, "WzEnum");
    qmlRegisterSingletonType<WzUtils>("WzUtils", 1, 0, "WzUtils",
                                      [](QQmlEngine *, QJSEngine *) -> QObject * { return new WzUtils; });
    qmlRegisterSingletonType<WzI18N>("WzI18N", 1, 0, "WzI18N",
                                     [](QQmlEngine *, QJSEngine *) -> QObject * { return new WzI18N; });
}
