/*
 * Makes the analysis program's C++ types known to QML and the meta-type system: meta-types first,
 * then the creatable types under their module names, a utilities singleton and finally the model
 * types.
 */
#include "WzAnalysisRegistration.h"

#include "WzAnalysisModelRegistration.h"
#include "WzAnalysisUtils.h"
#include "WzDatabaseService.h"
#include "WzEnum.h"
#include "WzImageService.h"
#include "WzPseudoColor.h"
#include "WzImageView.h"

#include <QQmlEngine>

void registerAnalysisTypes()
{
    // The static flag makes any later call return at once, so every caller may call this without
    // registering twice.
    static bool done = false;
    if (done)
        return;
    done = true;

    WzEnum::registerMetaTypes();
    qmlRegisterType<WzImageService>("WzImage", 1, 0, "WzImageService");
    qmlRegisterType<WzImageView>("WzImage", 1, 0, "WzImageView");
    qmlRegisterType<WzDatabaseService>("WzDatabaseService", 1, 0, "WzDatabaseService");
    qmlRegisterType<WzEnum>("WzEnum", 1, 0, "WzEnum");
    qmlRegisterType<WzPseudoColor>("WzImage", 1, 0, "WzPseudoColor");
    qmlRegisterSingletonType<WzAnalysisUtils>("WzUtils", 1, 0, "WzUtils",
                                              [](QQmlEngine *, QJSEngine *) -> QObject * { return new WzAnalysisUtils; });
    registerAnalysisModelTypes();
}
