#pragma once
// libtiff plumbing shared by the TIFF readers and writers of both programs.
//
// Files are read straight from disk (paths through QFile::encodeName, no memory mapping, so a file
// truncated while we read it gives a read error, not a crash). Files are written into memory first
// and then committed to disk in one checked write that replaces the target atomically: a full disk
// or a failed EXIF step can never leave a truncated image under the final name.
//
// libtiff messages are kept on the handle (never printed, never routed through global handlers),
// so these functions hold no shared mutable state and run on any thread.
#include "ImageBuffer.h"
#include "WzEnum.h"

#include <QString>

#include <cstdint>
#include <memory>

struct tiff;

namespace WzTiffIo {

// A file assembled in memory. Grows without zero-filling what is written anyway; never throws.
class MemoryFile {
public:
    // Makes room for `capacity` bytes; false when that memory is not available.
    bool reserve(size_t capacity);
    // Writes at `pos`, growing the file; a gap before `pos` reads as zeros. False when out of memory.
    bool write(uint64_t pos, const void *bytes, size_t count);
    const uint8_t *data() const { return m_data.get(); }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    // Empties the file but keeps its memory for the next one.
    void clear() { m_size = 0; }

private:
    std::unique_ptr<uint8_t[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// One open TIFF, read from a file or written into memory. Closes itself.
class TiffFile {
public:
    TiffFile() = default;
    ~TiffFile();
    TiffFile(const TiffFile &) = delete;
    TiffFile &operator=(const TiffFile &) = delete;

    // Opens an existing file read-only. False when libtiff refuses it (see errorText()).
    bool openRead(const QString &path);
    // Starts a new TIFF in memory, with room for `sizeHint` bytes from the start. The memory of
    // `reuse` (emptied) is taken over, so a caller writing many files keeps its pages warm.
    bool openWriteMemory(size_t sizeHint = 0, MemoryFile reuse = MemoryFile());
    // Ends a memory TIFF: writes the directory and closes. False when anything failed on the way;
    // takeFile() then hands out the complete file.
    bool finishWrite();

    tiff *handle() const { return m_tif; }
    // The finished memory TIFF (moved out).
    MemoryFile takeFile() { return std::move(m_memory.file); }
    QString errorText() const { return m_error; }
    void close();

    // Called by libtiff's per-file handlers.
    void setError(const QString &text) { m_error = text; }

    struct MemoryStream {
        MemoryFile file;
        uint64_t pos = 0;
        bool failed = false;
    };

private:
    tiff *m_tif = nullptr;
    QString m_error;
    MemoryStream m_memory;
};

// The raster of a TIFF as read by readRaster.
struct Raster {
    std::unique_ptr<uint8_t[]> data;
    quint64 bytes = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitDepth = 0;
    uint32_t samplesPerPixel = 0;
};

// Which (bits per sample, samples per pixel) combinations a reader takes.
using FormatFilter = bool (*)(uint32_t bitDepth, uint32_t samplesPerPixel);

// Reads the whole raster of the first directory of `path` (which must exist).
// CannotOpen: libtiff refuses the file, the header lacks a size, the strips do not cover
// width × height × sample bytes, or a strip cannot be read. UnsupportedFormat: samples that are
// not unsigned integers, a depth/sample combination the filter refuses, tiled or planar-separate
// layout, or a raster larger than ImageBuffer::kMaxBufferBytes (or one that cannot be allocated).
// `out` is only filled on Success.
WzEnum::ErrorCode readRaster(const QString &path, FormatFilter accept, Raster &out);

// The local file named by `fileName` (a path or a "file:" URL) when it exists; "" otherwise.
QString existingLocalFile(const QString &fileName);

// Tags of a TIFF written by writeRaster.
struct WriteTags {
    const char *software = "";
    QString dateTime;      // "yyyy:MM:dd hh:mm:ss"; the tag is left out when empty
};

// Encodes `buffer` (8 or 16 bits, 1 or 3 samples) as an uncompressed TIFF in memory, one row per
// strip, reusing the memory `out` already holds. False when the buffer does not hold a complete
// raster of its recorded shape.
bool encodeRaster(const ImageBuffer &buffer, const WriteTags &tags, MemoryFile &out, QString *error);

// Writes `size` bytes to `path` through a temporary file (".NAME.part-xxxxxxxx") in the same
// folder that replaces `path` only once everything was written, synced to disk and closed; the
// folder is synced after the rename. False on any failure; nothing is left behind then and an
// existing file at `path` is unchanged. The first save into a folder in a process also removes
// temporary files of that pattern left there by unfinished saves before the process started.
bool commitFile(const QString &path, const uint8_t *data, size_t size, QString *error);

// The TIFF "Make" and "Artist" text.
inline constexpr const char *kMakerName = "Korvane Science Technology";

} // namespace WzTiffIo
