/*
 * Defines the image core's logging category that the header declares.
 */
#include "WzLogImage.h"

Q_LOGGING_CATEGORY(wzLogImage, "nivo.image")
