/*
 * Defines the logging category that every shell warning and info message uses.
 */
#include "WzLogCaptureShell.h"

Q_LOGGING_CATEGORY(wzLogCaptureShell, "nivo.capture.shell")
