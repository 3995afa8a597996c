#pragma once
// The capture program's TIFF reader: 16-bit gray TIFF files only.
//
// Runs on the camera worker thread as well as the GUI thread; a fresh reader is made for each read
// and it keeps no state. The buffer is only changed when the whole raster was read.
#include "ImageBuffer.h"
#include "WzEnum.h"

#include <QObject>
#include <QString>

class WzImageReader : public QObject {
    Q_OBJECT
public:
    explicit WzImageReader(QObject *parent = nullptr) : QObject(parent) {}

    // `fileName` is a path or a "file:" URL. FileNotFound when neither exists; CannotOpen when the
    // file is not a readable TIFF or its strips are short or unreadable; UnsupportedFormat for
    // anything but one unsigned 16-bit sample per pixel in contiguous strips, or a raster too large to load.
    // On Success the buffer holds the new raster, size, depth and refreshed views; on any failure
    // it is left exactly as it was. Logs nothing: the caller reports the code.
    WzEnum::ErrorCode read(const QString &fileName, ImageBuffer &buffer);

    // Longest path (in characters) handed to the file system.
    static constexpr int kMaxPathLength = 65535;
};
