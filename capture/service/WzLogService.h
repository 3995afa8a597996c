#pragma once
// "nivo.service": the logging category of the capture service.
// Every message of the library goes through it, so QT_LOGGING_RULES can switch its levels on
// and off, for example QT_LOGGING_RULES="nivo.service.debug=false".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(wzLogService)
