#pragma once
// "nivo.persistence": the logging category of the catalogue, options and settings.
// Every message of the library goes through it, so QT_LOGGING_RULES can switch its levels on
// and off, for example QT_LOGGING_RULES="nivo.persistence.debug=false".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(wzLogPersistence)
