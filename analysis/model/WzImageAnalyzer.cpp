#include "WzImageAnalyzer.h"

WzImageAnalyzer::WzImageAnalyzer(QObject *parent) : QObject(parent) {}

WzImageAnalyzer::~WzImageAnalyzer() = default;

void WzImageAnalyzer::setScale(const double &scale) { m_scale = scale; }

void WzImageAnalyzer::setImageBuffer(ImageBuffer *buffer) { m_imageBuffer = buffer; }

void WzImageAnalyzer::setBlackBand(bool blackBand) { m_blackBand = blackBand; }

void WzImageAnalyzer::setSubtractBackground(bool subtract) { m_subtractBackground = subtract; }

void WzImageAnalyzer::setBackgroundValue(int value) { m_backgroundValue = value; }

void WzImageAnalyzer::copySettingsTo(WzImageAnalyzer *child) const
{
    // A new child has no children and nothing measured yet: the values are taken as they are,
    // without a measurement per setting.
    child->m_scale = m_scale;
    child->m_imageBuffer = m_imageBuffer;
    child->m_blackBand = m_blackBand;
    child->m_subtractBackground = m_subtractBackground;
    child->m_backgroundValue = m_backgroundValue;
}
