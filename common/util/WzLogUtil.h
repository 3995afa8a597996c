#pragma once
// "nivo.util": the logging category of the shared helpers.
// Every message of the library goes through it, so QT_LOGGING_RULES can switch its levels on
// and off, for example QT_LOGGING_RULES="nivo.util.debug=false".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(wzLogUtil)
