#pragma once
// Which lane and band detection an analysis uses. `Classic` is the original detector (integer
// derivatives, Otsu edge threshold, valley-to-valley bands, one background value); `Enhanced`
// follows the noise and the local signal, bounds bands by windows around their peaks and
// subtracts a baseline per lane. The choice is stored per analysis (on the area list).
#include <QString>

namespace WzDetectionMethod {

// Option texts (as the batch command line and the stored options write them): "specified" for
// Classic, "enhanced" for Enhanced.
enum Method { Classic = 0, Enhanced = 1 };

inline QString name(Method method) { return method == Enhanced ? QStringLiteral("enhanced") : QStringLiteral("specified"); }

// "enhanced" or "specified" (case-insensitive); false for anything else, `method` untouched.
inline bool fromName(const QString &text, Method *method)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("enhanced")) {
        *method = Enhanced;
        return true;
    }
    if (t == QLatin1String("specified")) {
        *method = Classic;
        return true;
    }
    return false;
}

} // namespace WzDetectionMethod
