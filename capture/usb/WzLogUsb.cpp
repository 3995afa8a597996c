/*
 * Defines the "nivo.usb" logging category declared in the header.
 */
#include "WzLogUsb.h"

Q_LOGGING_CATEGORY(wzLogUsb, "nivo.usb")
