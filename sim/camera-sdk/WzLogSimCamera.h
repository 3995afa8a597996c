#pragma once
// "nivo.sim.camera": the logging category of the simulated camera SDK.
// Every message of the library goes through it, so QT_LOGGING_RULES can switch its levels on
// and off, for example QT_LOGGING_RULES="nivo.sim.camera.debug=false".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(wzLogSimCamera)
