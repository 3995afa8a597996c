/*
 * Defines the logging category the header declares, named "nivo.capture.image".
 */
#include "WzLogCaptureImage.h"

Q_LOGGING_CATEGORY(wzLogCaptureImage, "nivo.capture.image")
