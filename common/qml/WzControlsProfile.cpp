/*
 * Stores the program flag fixed at construction and a font family that notifies only when it
 * really changes.
 */
#include "WzControlsProfile.h"

WzControlsProfile::WzControlsProfile(bool analysis, QObject *parent)
    : QObject(parent), m_analysis(analysis)
{
}

void WzControlsProfile::setFontFamily(const QString &family)
{
    if (family == m_fontFamily)
        return;
    m_fontFamily = family;
    emit fontFamilyChanged();
}
