#include "WzAnalysisRegistration.h"

#include "WzAnalysisModelRegistration.h"
#include "WzAnalysisUtils.h"
#include "WzDatabaseService.h"
#include "WzEnum.h"
#include "WzImageService.h"
#include "WzPseudoColor.h"
#ifdef NIVO_HAS_ANALYSIS_VIEW
#include "WzImageView.h"
#endif

#include <QQmlEngine>

void registerAnalysisTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    WzEnum::registerMetaTypes();
    qmlRegisterType<WzImageService>("WzImage", 1, 0, "WzImageService");
#ifdef NIVO_HAS_ANALYSIS_VIEW
    qmlRegisterType<WzImageView>("WzImage", 1, 0, "WzImageView");
#endif
    qmlRegisterType<WzDatabaseService>("WzDatabaseService", 1, 0, "WzDatabaseService");
    qmlRegisterType<WzEnum>("WzEnum", 1, 0, "WzEnum");
    qmlRegisterType<WzPseudoColor>("WzImage", 1, 0, "WzPseudoColor");
    qmlRegisterSingletonType<WzAnalysisUtils>("WzUtils", 1, 0, "WzUtils",
                                              [](QQmlEngine *, QJSEngine *) -> QObject * { return new WzAnalysisUtils; });
    registerAnalysisModelTypes();
}
