#pragma once
// The catalogue row of a captured frame, from the record the camera queued with it, the group of
// its request and the rules of the light it was taken under. The marker copy ("imageWhiteFile")
// and the door note ("captureNote") are added by the service, which writes the one and knows the
// other. Pure function.
#include "WzLightRules.h"

#include <QVariantMap>

struct WzCapturedFrame;

namespace WzFrameEntry {
QVariantMap forFrame(const WzCapturedFrame &facts, qint64 groupId, const WzLightRules::Rules &rules);
}
