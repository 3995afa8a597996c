/*
 * Defines the logging category of the simulated controller that the header declares.
 */
#include "WzLogSimController.h"

Q_LOGGING_CATEGORY(wzLogSimController, "nivo.sim.controller")
