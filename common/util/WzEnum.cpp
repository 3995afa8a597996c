/*
 * Registers every shared enum with the meta-type system under two names each: a short "Wz..."
 * alias and the class-qualified name. Call it once, before signals carrying these types are
 * queued.
 */
#include "WzEnum.h"

#include <QMetaType>

void WzEnum::registerMetaTypes()
{
    // The short aliases serve signatures and type names written without the class prefix; each
    // alias is registered for the same type as its qualified twin below.
    qRegisterMetaType<WzEnum::ImageSource>("WzImageSource");
    qRegisterMetaType<WzEnum::ErrorCode>("WzErrorCode");
    qRegisterMetaType<WzEnum::RGBChannel>("WzRGBChannel");
    qRegisterMetaType<WzEnum::LightType>("WzLightType");
    qRegisterMetaType<WzEnum::CaptureMode>("WzCaptureMode");
    qRegisterMetaType<WzEnum::AnalysisAction>("WzAnalysisAction");
    qRegisterMetaType<WzEnum::PaintedItemType>("WzPaintedItemType");
    // The qualified names are what queued connections of "WzEnum::..." signals look up.
    qRegisterMetaType<WzEnum::ImageSource>("WzEnum::ImageSource");
    qRegisterMetaType<WzEnum::ErrorCode>("WzEnum::ErrorCode");
    qRegisterMetaType<WzEnum::RGBChannel>("WzEnum::RGBChannel");
    qRegisterMetaType<WzEnum::LightType>("WzEnum::LightType");
    qRegisterMetaType<WzEnum::CaptureMode>("WzEnum::CaptureMode");
    qRegisterMetaType<WzEnum::AnalysisAction>("WzEnum::AnalysisAction");
    qRegisterMetaType<WzEnum::PaintedItemType>("WzEnum::PaintedItemType");
}
