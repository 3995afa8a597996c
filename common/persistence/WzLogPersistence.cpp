/*
 * Defines the persistence logging category that the header declares.
 */
#include "WzLogPersistence.h"

Q_LOGGING_CATEGORY(wzLogPersistence, "nivo.persistence")
