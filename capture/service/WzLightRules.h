#pragma once
// What the light a frame was taken under means for that frame: the light its catalogue row names,
// how the image is shown (its invert code), whether a white-light copy of the held marker frame is
// saved beside it, and the polarity of its thumbnail. Pure functions; the one place these rules
// live.
#include <QString>
#include <QVariantMap>

namespace WzLightRules {

struct Rules {
    QString light;             // the row's "openedLight": the light that was on, "" when none
    int invert = 1;            // the row's "imageInvert": 1 as taken, 2 fluorescence, 4 white light from below
    bool whiteCopy = true;     // a marker copy is saved beside the image ("imageWhiteFile")
    bool negativeThumb = true; // the thumbnail is drawn negative (dark sample on bright)
};

// lightOpened: a light was on during the exposure; lightType: which (a controller light name).
Rules forLight(bool lightOpened, const QString &lightType);

// The same, from a capture request ("isLightOpened", "openedLightType"; missing keys mean no light).
Rules forCapture(const QVariantMap &params);

} // namespace WzLightRules
