#include "WzAnalysisRegistration.h"

#include "WzAnalysisModelRegistration.h"
#include "WzAnalysisUtils.h"
#include "WzEnum.h"

#include <QQmlEngine>

void registerAnalysisTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    WzEnum::registerMetaTypes();
    qmlRegisterType<WzEnum>("WzEnum", 1, 0, "WzEnum");
    qmlRegisterSingletonType<WzAnalysisUtils>("WzUtils", 1, 0, "WzUtils",
                                              [](QQmlEngine *, QJSEngine *) -> QObject * { return new WzAnalysisUtils; });
    registerAnalysisModelTypes();
}
