/*
 * Reads a 16-bit gray TIFF into an ImageBuffer: the name is resolved to an existing local file,
 * WzTiffIo reads the raster with gray16Only as its format test, and only a fully read raster
 * replaces the buffer's contents.
 */
#include "WzImageReader.h"

#include "WzTiffIo.h"

namespace {

// The format test handed to readRaster: true only for one 16-bit sample per pixel.
bool gray16Only(uint32_t bitDepth, uint32_t samplesPerPixel) { return bitDepth == 16 && samplesPerPixel == 1; }

} // namespace

WzEnum::ErrorCode WzImageReader::read(const QString &fileName, ImageBuffer &buffer)
{
    const QString path = WzTiffIo::existingLocalFile(fileName);
    if (path.isEmpty())
        return WzEnum::FileNotFound;
    if (path.length() > kMaxPathLength)
        return WzEnum::CannotOpen;
    WzTiffIo::Raster raster;
    const WzEnum::ErrorCode code = WzTiffIo::readRaster(path, gray16Only, raster);
    if (code != WzEnum::Success)
        return code;
    buffer.replaceRaster(std::move(raster.data), uint32_t(raster.bytes), raster.width, raster.height,
                         raster.bitDepth, raster.samplesPerPixel);
    return WzEnum::Success;
}
