#include "WzPictureDecoder.h"

#include "ImageBuffer.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

#include <csetjmp>
#include <memory>
#include <new>

namespace WzPictureDecoder {

namespace {

inline uint8_t grayOf(uint32_t r, uint32_t g, uint32_t b) { return uint8_t((38 * r + 75 * g + 15 * b) >> 7); }

void rgbRowToGray(const uint8_t *rgb, uint8_t *gray, uint32_t width)
{
    for (uint32_t x = 0; x < width; ++x, rgb += 3)
        gray[x] = grayOf(rgb[0], rgb[1], rgb[2]);
}

struct FileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Size refused before decoding: kMaxPixels bounds the raster and every scratch buffer.
bool tooLarge(quint64 width, quint64 height) { return width * height > kMaxPixels; }

// Most pixels a byte of a picture read by the toolkit's reader (BMP and the like) can describe.
constexpr quint64 kMaxPixelsPerByte = 256;

// Decoded rows and the outcome, kept in the caller's frame: the decoding functions below are left
// by longjmp on a decoder error, so they hold no object with a destructor themselves.
struct Job {
    FILE *file = nullptr;
    WzEnum::ErrorCode code = WzEnum::CannotOpen;
    bool readingRows = false;
    bool damaged = false;
    std::unique_ptr<uint8_t[]> raster;
    std::unique_ptr<uint8_t[]> scratch;
    quint64 bytes = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitDepth = 8;
};

bool allocateScratch(Job *job, quint64 bytes)
{
    job->scratch.reset(new (std::nothrow) uint8_t[size_t(bytes)]);
    return job->scratch != nullptr;
}

// ---------------------------------------------------------------------------------------------
// PNG

void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Warnings while the pixels are read mean damaged image data (the decoder fills in the gap).
void pngWarning(png_structp png, png_const_charp)
{
    auto *job = static_cast<Job *>(png_get_error_ptr(png));
    if (job->readingRows)
        job->damaged = true;
}

bool decodePng(Job *job, png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, job->file);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0)
        return false;
    const bool colour = (colourType & PNG_COLOR_MASK_COLOR) != 0; // palette included
    if (tooLarge(width, height) || (colour && bitDepth == 16)) {
        job->code = WzEnum::UnsupportedFormat;
        return false;
    }
    png_set_expand(png); // palette to RGB, 1/2/4-bit gray to 8 bits
    png_set_strip_alpha(png);
    if (bitDepth == 16 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        png_set_swap(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const uint32_t depth = bitDepth == 16 ? 16 : 8;
    const quint64 channels = colour ? 3 : 1;
    const quint64 rowBytes = png_get_rowbytes(png, info);
    if (png_get_channels(png, info) != channels || rowBytes != quint64(width) * channels * (depth / 8))
        return false;
    job->raster = ImageBuffer::allocateRaster(width, height, depth / 8, 1, &job->bytes);
    // Colour rows go through scratch memory: one row, or the whole picture when interlaced.
    if (!job->raster || (colour && !allocateScratch(job, rowBytes * (passes > 1 ? height : 1)))) {
        job->code = WzEnum::UnsupportedFormat;
        return false;
    }
    job->readingRows = true;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            uint8_t *row = !colour ? job->raster.get() + quint64(y) * rowBytes
                                   : job->scratch.get() + (passes > 1 ? quint64(y) * rowBytes : 0);
            png_read_row(png, row, nullptr);
            if (colour && passes == 1)
                rgbRowToGray(row, job->raster.get() + quint64(y) * width, width);
        }
    }
    if (colour && passes > 1) {
        for (png_uint_32 y = 0; y < height; ++y)
            rgbRowToGray(job->scratch.get() + quint64(y) * rowBytes, job->raster.get() + quint64(y) * width, width);
    }
    // The end of the stream must be there too: a picture cut after its last row is still cut.
    png_read_end(png, nullptr);
    job->width = width;
    job->height = height;
    job->bitDepth = depth;
    return true;
}

WzEnum::ErrorCode readPng(Job &job)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, pngError, pngWarning);
    if (!png)
        return WzEnum::UnsupportedFormat;
    png_infop info = png_create_info_struct(png);
    const bool ok = info && decodePng(&job, png, info);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok)
        return job.code;
    return job.damaged ? WzEnum::CannotOpen : WzEnum::Success;
}

// ---------------------------------------------------------------------------------------------
// JPEG

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors *>(info->err)->jump, 1); }

// Level -1 is a warning about corrupt data (for example a file that ends early); trace messages
// are dropped. Nothing is printed.
void jpegMessage(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
}

void jpegSilence(j_common_ptr) {}

bool decodeJpeg(Job *job, jpeg_decompress_struct *info, JpegErrors *errors)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_stdio_src(info, job->file);
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK || info->image_width == 0 || info->image_height == 0)
        return false;
    const uint32_t width = info->image_width, height = info->image_height;
    const bool colour = info->jpeg_color_space != JCS_GRAYSCALE;
    if (tooLarge(width, height) || (colour && info->jpeg_color_space != JCS_YCbCr && info->jpeg_color_space != JCS_RGB)) {
        job->code = WzEnum::UnsupportedFormat;
        return false;
    }
    info->out_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_start_decompress(info);
    if (info->output_width != width || info->output_height != height || info->output_components != (colour ? 3 : 1))
        return false;
    job->raster = ImageBuffer::allocateRaster(width, height, 1, 1, &job->bytes);
    if (!job->raster || (colour && !allocateScratch(job, quint64(width) * 3))) {
        job->code = WzEnum::UnsupportedFormat;
        return false;
    }
    while (info->output_scanline < height) {
        uint8_t *gray = job->raster.get() + quint64(info->output_scanline) * width;
        JSAMPROW row = colour ? job->scratch.get() : gray;
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            return false;
        if (colour)
            rgbRowToGray(row, gray, width);
    }
    jpeg_finish_decompress(info);
    // The decoder fills what is missing or damaged and only warns: that is still a damaged picture.
    if (errors->manager.num_warnings > 0)
        return false;
    job->width = width;
    job->height = height;
    job->bitDepth = 8;
    return true;
}

WzEnum::ErrorCode readJpeg(Job &job)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.emit_message = jpegMessage;
    errors.manager.output_message = jpegSilence;
    if (setjmp(errors.jump)) // jpeg_create_decompress only fails when out of memory
        return WzEnum::UnsupportedFormat;
    jpeg_create_decompress(&info);
    const bool ok = decodeJpeg(&job, &info, &errors);
    jpeg_destroy_decompress(&info);
    return ok ? WzEnum::Success : job.code;
}

// ---------------------------------------------------------------------------------------------
// Other kinds, through the toolkit's reader

WzEnum::ErrorCode readOther(const QString &path, Job &job)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return WzEnum::CannotOpen;
    if (tooLarge(quint64(size.width()), quint64(size.height())))
        return WzEnum::UnsupportedFormat;
    // These kinds pack at most a few hundred pixels into a byte (run-length coding): a header
    // claiming far more than the file can hold is damaged, and decoding it would only allocate.
    const quint64 fileBytes = quint64(QFileInfo(path).size());
    if (quint64(size.width()) * quint64(size.height()) > fileBytes * kMaxPixelsPerByte)
        return WzEnum::CannotOpen;
    QImage picture;
    if (!reader.read(&picture) || picture.size() != size)
        return WzEnum::CannotOpen;
    switch (picture.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        break;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        picture = picture.convertToFormat(QImage::Format_RGB32);
        if (picture.isNull())
            return WzEnum::UnsupportedFormat;
        break;
    default:
        return WzEnum::UnsupportedFormat;
    }
    const uint32_t width = uint32_t(picture.width()), height = uint32_t(picture.height());
    job.raster = ImageBuffer::allocateRaster(width, height, 1, 1, &job.bytes);
    if (!job.raster)
        return WzEnum::UnsupportedFormat;
    const bool gray = picture.format() == QImage::Format_Grayscale8;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t *dst = job.raster.get() + quint64(y) * width;
        if (gray) {
            std::memcpy(dst, picture.constScanLine(int(y)), width);
            continue;
        }
        const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(int(y)));
        for (uint32_t x = 0; x < width; ++x)
            dst[x] = grayOf(uint32_t(qRed(line[x])), uint32_t(qGreen(line[x])), uint32_t(qBlue(line[x])));
    }
    job.width = width;
    job.height = height;
    job.bitDepth = 8;
    return WzEnum::Success;
}

} // namespace

WzEnum::ErrorCode read(const QString &path, WzTiffIo::Raster &out)
{
    FilePtr file(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file)
        return WzEnum::CannotOpen;
    unsigned char magic[8] = {};
    const size_t got = std::fread(magic, 1, sizeof magic, file.get());
    std::rewind(file.get());

    Job job;
    job.file = file.get();
    WzEnum::ErrorCode code;
    if (got == sizeof magic && png_sig_cmp(magic, 0, sizeof magic) == 0) {
        code = readPng(job);
    } else if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
        code = readJpeg(job);
    } else {
        file.reset();
        code = readOther(path, job);
    }
    if (code != WzEnum::Success)
        return code;
    out.data = std::move(job.raster);
    out.bytes = job.bytes;
    out.width = job.width;
    out.height = job.height;
    out.bitDepth = job.bitDepth;
    out.samplesPerPixel = 1;
    return WzEnum::Success;
}

} // namespace WzPictureDecoder
