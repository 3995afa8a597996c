#pragma once
// Base of every analysis object (area list, area, lane, band): the settings that each level
// needs to measure. Containers pass every setting on to their children in list order; a band
// recomputes its measurement when a polarity or background setting reaches it.
#include <QObject>

class ImageBuffer;

class WzImageAnalyzer : public QObject {
    Q_OBJECT
public:
    explicit WzImageAnalyzer(QObject *parent = nullptr);
    ~WzImageAnalyzer() override;

    double scale() const { return m_scale; }
    // Not owned: the open image belongs to the image service, which outlives the model's use.
    ImageBuffer *imageBuffer() const { return m_imageBuffer; }
    bool blackBand() const { return m_blackBand; }
    bool subtractBackground() const { return m_subtractBackground; }
    int backgroundValue() const { return m_backgroundValue; }

public slots:
    virtual void setScale(const double &scale);
    virtual void setImageBuffer(ImageBuffer *buffer);
    virtual void setBlackBand(bool blackBand);
    virtual void setSubtractBackground(bool subtract);
    virtual void setBackgroundValue(int value);

protected:
    // Copies the five settings into a new, still empty child.
    void copySettingsTo(WzImageAnalyzer *child) const;

    double m_scale = 1.0;
    ImageBuffer *m_imageBuffer = nullptr;
    bool m_blackBand = false;
    bool m_subtractBackground = false;
    int m_backgroundValue = 0;
};
