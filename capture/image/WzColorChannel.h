#pragma once
// One channel (red, green or blue) of the colour composite on the image page: a 16-bit TIFF file,
// its raster and its display window. Owned by WzImageService (one per channel); GUI thread only.
#include "ImageBuffer.h"

#include <QObject>
#include <QString>

class WzColorChannel : public QObject {
    Q_OBJECT
public:
    explicit WzColorChannel(QObject *parent = nullptr) : QObject(parent) {}

    // Loads `name` (a path or "file:" URL) unless it is the current name. The old raster is freed
    // first; a failed read is logged and leaves the name set with no raster.
    void setImageFile(const QString &name);

    QString imageFile() const { return m_imageFile; }
    int low = 0;
    int high = 65535;
    // Owned by this channel.
    ImageBuffer buffer;

private:
    QString m_imageFile;
};
