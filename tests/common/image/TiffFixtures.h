/*
 * Builds TIFF test inputs in two ways. write drives libtiff from a Layout, filling tiles with a
 * constant byte and strips from the caller's pixels or fixed raw bytes. handMade assembles a file
 * byte by byte. save puts such bytes on disk. ramp16 makes pixels that differ along both rows and
 * columns, so a reader that swaps, skips or misorders them shows it.
 */
#pragma once
// Small TIFF files written with libtiff inside the tests, including deliberately broken ones.
#include <QFile>
#include <QString>

#include <tiffio.h>

#include <cstdint>
#include <vector>

namespace TiffFixtures {

// The defaults describe uncompressed 16-bit unsigned gray, one row per strip. width and height
// must be set by the caller.
struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 16;
    uint16_t samplesPerPixel = 1;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint32_t rowsPerStrip = 1;
    uint32_t tile = 0;            // tile edge; 0 = strips
    uint32_t rawBytesPerStrip = 0; // > 0: write every strip raw with this many bytes (short strips)
    QString description;          // padding inside the file
};

// Writes `pixels` (rows top to bottom, samples interleaved) with the given layout.
inline bool write(const QString &path, const Layout &l, const void *pixels)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, l.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, l.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bitsPerSample);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samplesPerPixel);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, l.sampleFormat);
    // Only three samples are tagged RGB. Any other count, 2 or 4 included, is tagged min-is-black.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.samplesPerPixel == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    if (!l.description.isEmpty())
        TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, l.description.toLatin1().constData());
    const uint8_t *bytes = static_cast<const uint8_t *>(pixels);
    bool ok = true;
    // The tiled branch never reads `pixels`. Every tile holds 0x11 bytes, enough for a reader's
    // tile path but not for checking values.
    if (l.tile) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, l.tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, l.tile);
        // TIFFTileSize depends on the tile tags, so it is asked only after they are set.
        std::vector<uint8_t> tile(size_t(TIFFTileSize(tif)), 0x11);
        for (uint32_t t = 0; t < TIFFNumberOfTiles(tif); ++t)
            ok = ok && TIFFWriteEncodedTile(tif, t, tile.data(), tmsize_t(tile.size())) >= 0;
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, l.rowsPerStrip);
        // TIFFStripSize depends on ROWSPERSTRIP, hence the order.
        const size_t stripBytes = size_t(TIFFStripSize(tif));
        // Example: width 4 at 16 bits gives 8-byte scanlines; height 3 gives total 24, tripled for
        // three separate planes.
        const size_t total = size_t(TIFFScanlineSize(tif)) * l.height * (l.planar == PLANARCONFIG_SEPARATE ? l.samplesPerPixel : 1);
        for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
            const size_t offset = size_t(s) * stripBytes;
            if (l.rawBytesPerStrip) {
                // Raw strips are rawBytesPerStrip bytes of 0x22, whatever size the strip should
                // have, which makes strips short or long on purpose.
                std::vector<uint8_t> raw(l.rawBytesPerStrip, 0x22);
                ok = ok && TIFFWriteRawStrip(tif, s, raw.data(), tmsize_t(raw.size())) >= 0;
            } else if (pixels) {
                // The last strip may be partial. With scanline 8, rowsPerStrip 2 and total 24,
                // strip 0 takes 16 bytes at offset 0 and strip 1 takes 8 at offset 16. The inner
                // min keeps total - offset from wrapping when offset passes total.
                const size_t n = std::min(stripBytes, total - std::min(total, offset));
                // libtiff's write call takes a non-const buffer, hence the cast. With null pixels
                // and no raw size, no strips are written at all.
                ok = ok && TIFFWriteEncodedStrip(tif, s, const_cast<uint8_t *>(bytes + offset), tmsize_t(n)) >= 0;
            }
        }
    }
    TIFFClose(tif);
    return ok;
}

// A 16-bit gray ramp: value(r, c) = r * 1000 + c * 3 + 7.
inline std::vector<uint16_t> ramp16(uint32_t width, uint32_t height)
{
    std::vector<uint16_t> pixels(size_t(width) * height);
    for (uint32_t r = 0; r < height; ++r)
        for (uint32_t c = 0; c < width; ++c)
            pixels[size_t(r) * width + c] = uint16_t(r * 1000 + c * 3 + 7);
    return pixels;
}

// A little-endian gray TIFF laid out header, directory, strips (libtiff puts the directory last,
// so only a file built like this can be cut inside its strips with the directory intact).
// `strips` are the stored strip bytes; `claimedBytes` > 0 overrides every StripByteCounts entry.
inline QByteArray handMade(uint32_t width, uint32_t height, uint16_t bitsPerSample, uint16_t compression,
                           uint32_t rowsPerStrip, const std::vector<QByteArray> &strips, uint32_t claimedBytes = 0)
{
    const uint32_t n = uint32_t(strips.size());
    const uint16_t entries = 9;
    // Nine 12-byte entries plus the count and the next-directory link. With two strips: ifdSize
    // 114, offsetsAt 122, countsAt 130, dataAt 138.
    const uint32_t ifdSize = 2 + entries * 12 + 4;
    const uint32_t offsetsAt = 8 + ifdSize, countsAt = offsetsAt + 4 * n, dataAt = countsAt + 4 * n;
    QByteArray out;
    // Low byte first, matching the "II" byte order written below.
    auto u16 = [&out](uint32_t v) { out.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xffff); u16(v >> 16); };
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        u16(tag);
        u16(type);
        u32(count);
        // A single SHORT sits in the first two bytes of the 4-byte value field, padded with zero.
        if (type == 3 && count == 1) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    };
    // Byte order, magic 42, then the first directory right after the 8-byte header.
    out.append("II");
    u16(42);
    u32(8);
    u16(entries);
    // Tags go in ascending order, as TIFF directories require. Type 4 is LONG and type 3 is SHORT.
    // 262 = 1 means min-is-black and 277 = 1 means one sample.
    entry(256, 4, 1, width);
    entry(257, 4, 1, height);
    entry(258, 3, 1, bitsPerSample);
    entry(259, 3, 1, compression);
    entry(262, 3, 1, 1);
    // With several strips the value field points at the offset array written after the directory.
    entry(273, 4, n, n == 1 ? dataAt : offsetsAt);
    entry(277, 3, 1, 1);
    entry(278, 4, 1, rowsPerStrip);
    entry(279, 4, n, n == 1 ? (claimedBytes ? claimedBytes : uint32_t(strips[0].size())) : countsAt);
    // A zero next-directory offset ends the file's directory chain.
    u32(0);
    if (n > 1) {
        // Offsets run on from dataAt by each strip's size. Strips of 10 and 6 bytes at 138 give
        // offsets 138 and 148.
        uint32_t at = dataAt;
        for (const QByteArray &strip : strips) {
            u32(at);
            at += uint32_t(strip.size());
        }
        for (const QByteArray &strip : strips)
            u32(claimedBytes ? claimedBytes : uint32_t(strip.size()));
    }
    for (const QByteArray &strip : strips)
        out.append(strip);
    return out;
}

inline bool save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written; a failed open skips the write.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace TiffFixtures
