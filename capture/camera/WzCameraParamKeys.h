#pragma once
// Keys of the camera's parameter map (WzAbstractCamera::setParam/param), as the capture service
// and the camera agree on them. Written by the service, read by the camera unless marked.
#include <QString>

namespace WzCameraParamKeys {

// Preview and capture settings.
inline const QString ExposureMs = QStringLiteral("ExposureMs");         // preview exposure, ms
inline const QString Binning = QStringLiteral("Binning");               // 1..4; a capture takes it at set-up
inline const QString IsSlowPreview = QStringLiteral("IsSlowPreview");   // slower, quieter preview readout
inline const QString AutoExposure = QStringLiteral("AE");               // measure the first exposure
inline const QString ReadoutFrequency = QStringLiteral("readoutFrequency"); // capture readout, MHz

// Files.
inline const QString ImagePath = QStringLiteral("ImagePath");   // root of the dated image folders
inline const QString SampleName = QStringLiteral("SampleName"); // start of the file name
inline const QString StorageWhite = QStringLiteral("StorageWhite");     // also write the white copy
inline const QString IsThumbNegative = QStringLiteral("isThumbNegative"); // thumbnail inverted
inline const QString RemoveFluorCircle = QStringLiteral("removeFluorCircle");

// Gray accumulation of a series.
inline const QString GrayAccumulate = QStringLiteral("grayAccumulate");
inline const QString GrayAccumulateAddExposure = QStringLiteral("grayAccumulateAddExposure");
inline const QString GrayAccumulateList = QStringLiteral("grayAccumulateList");
inline const QString GrayAccumulateCount = QStringLiteral("grayAccumulateCount");

// Written back by the camera.
inline const QString ImageWidth = QStringLiteral("imageWidth");
inline const QString ImageHeight = QStringLiteral("imageHeight");
inline const QString MarkerMinGray = QStringLiteral("MarkerMinGray");
inline const QString MarkerMaxGray = QStringLiteral("MarkerMaxGray");
inline const QString CaptureDateTime = QStringLiteral("captureDateTime");

} // namespace WzCameraParamKeys
