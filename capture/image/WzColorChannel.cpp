#include "WzColorChannel.h"

#include "WzImageReader.h"

#include <QDebug>

void WzColorChannel::setImageFile(const QString &name)
{
    qInfo().noquote() << "ColorChannel.setImageFile: " + name;
    if (name == m_imageFile)
        return;
    m_imageFile = name;
    buffer.clear();
    if (name.isEmpty())
        return;
    WzImageReader reader;
    const WzEnum::ErrorCode code = reader.read(name, buffer);
    if (code != WzEnum::Success)
        qWarning("ColorChannel read image error: %d", int(code));
    else
        buffer.refreshViews();
}
