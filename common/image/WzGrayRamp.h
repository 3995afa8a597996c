#pragma once
// The 256-entry grey colour table both views start from (index i shows grey i).
#include <QColor>
#include <QVector>

namespace WzGrayRamp {
inline QVector<QRgb> table()
{
    QVector<QRgb> t(256);
    for (int i = 0; i < 256; ++i)
        t[i] = qRgb(i, i, i);
    return t;
}
} // namespace WzGrayRamp
