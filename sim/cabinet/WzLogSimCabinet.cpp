/*
 * Defines the logging category declared in the header, named "nivo.sim.cabinet".
 */
#include "WzLogSimCabinet.h"

Q_LOGGING_CATEGORY(wzLogSimCabinet, "nivo.sim.cabinet")
