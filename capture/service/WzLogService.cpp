/*
 * Defines the one wzLogService category object shared by every file that includes the header.
 */
#include "WzLogService.h"

Q_LOGGING_CATEGORY(wzLogService, "nivo.service")
