/*
 * Sets the channel's file and reloads its raster; a repeated name does nothing, and an empty name
 * leaves the buffer cleared.
 */
#include "WzColorChannel.h"

#include "WzImageReader.h"
#include "WzLogCaptureImage.h"

#include <QDebug>

void WzColorChannel::setImageFile(const QString &name)
{
    qCInfo(wzLogCaptureImage).noquote() << "ColorChannel.setImageFile: " + name;
    if (name == m_imageFile)
        return;
    m_imageFile = name;
    buffer.clear();
    if (name.isEmpty())
        return;
    WzImageReader reader;
    // The buffer's views are refreshed only after a successful read.
    const WzEnum::ErrorCode code = reader.read(name, buffer);
    if (code != WzEnum::Success)
        qCWarning(wzLogCaptureImage, "ColorChannel read image error: %d", int(code));
    else
        buffer.refreshViews();
}
