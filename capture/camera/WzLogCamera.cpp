/*
 * Defines the category that WzLogCamera.h declares, named nivo.camera.
 */
#include "WzLogCamera.h"

Q_LOGGING_CATEGORY(wzLogCamera, "nivo.camera")
