#pragma once
// "nivo.sim.cabinet": the logging category of the virtual cabinet.
// Every message of the library goes through it, so QT_LOGGING_RULES can switch its levels on
// and off, for example QT_LOGGING_RULES="nivo.sim.cabinet.debug=false".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(wzLogSimCabinet)
