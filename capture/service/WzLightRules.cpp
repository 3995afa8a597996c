/*
 * Maps the light state of a capture to its Rules. forCapture reads the two request keys and hands
 * them to forLight, which starts from the struct's defaults and overrides them per light name.
 */
#include "WzLightRules.h"

#include <QStringList>

namespace WzLightRules {

Rules forLight(bool lightOpened, const QString &lightType)
{
    Rules rules;
    // With no light on, every field keeps its default: no light name, invert 1, a marker copy and
    // a negative thumbnail.
    if (!lightOpened)
        return rules;
    rules.light = lightType;
    // Under these the sample glows or shows bright on dark: the thumbnail stays positive.
    static const QStringList positiveThumb{"uv_penetrate", "uv_penetrate_force", "white_down", "red",
                                           "green",        "blue",               "uv_reflex1", "uv_reflex2"};
    // For example, "red" gets a positive thumbnail but keeps invert 1 and the marker copy.
    rules.negativeThumb = !positiveThumb.contains(lightType);
    if (lightType == QLatin1String("uv_penetrate") || lightType == QLatin1String("uv_penetrate_force")) {
        rules.invert = 2;
        rules.whiteCopy = false;
    } else if (lightType == QLatin1String("uv_reflex1") || lightType == QLatin1String("uv_reflex2")) {
        rules.invert = 2;
    } else if (lightType == QLatin1String("white_down")) {
        rules.invert = 4;
        rules.whiteCopy = false;
    }
    return rules;
}

Rules forCapture(const QVariantMap &params)
{
    return forLight(params.value(QStringLiteral("isLightOpened")).toBool(),
                    params.value(QStringLiteral("openedLightType")).toString());
}

} // namespace WzLightRules
