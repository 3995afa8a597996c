/*
 * Defines the wzLogSimCamera logging category that the header declares.
 */
#include "WzLogSimCamera.h"

Q_LOGGING_CATEGORY(wzLogSimCamera, "nivo.sim.camera")
