#pragma once
// What the camera worker hands to the service with each finished frame. The worker fills one
// record per frame and queues it (see WzAbstractCamera::takeCapturedFrame); the service reads the
// facts of a frame from its record, never from camera members the worker may already have changed.
#include <QDateTime>
#include <QMetaType>
#include <QSize>
#include <QString>

struct WzCapturedFrame {
    QString imageFile;       // absolute path of the 16-bit TIFF written
    QString thumbFile;       // its thumbnail, "" when none could be written
    QString whiteFile;       // the white copy, "" when none was asked for or written
    QString sampleName;      // the sample name as typed (the file name holds a cleaned copy)
    int captureIndex = 0;    // zero-based index of the frame in its request
    int captureCount = 0;    // exposures in the request
    int exposureMs = 0;      // exposure recorded for the frame (gray accumulation included)
    QDateTime captureDateTime;
    QSize size;              // image size in pixels
    bool hasMarkerGray = false; // a raw preview frame existed: the two values below are valid
    int markerMinGray = 0;
    int markerMaxGray = 0;
};
Q_DECLARE_METATYPE(WzCapturedFrame)
