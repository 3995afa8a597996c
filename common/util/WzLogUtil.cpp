/*
 * Defines the category object that the header declares for all shared helpers.
 */
#include "WzLogUtil.h"

Q_LOGGING_CATEGORY(wzLogUtil, "nivo.util")
