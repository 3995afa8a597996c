#pragma once
// "nivo.analysis.model": the logging category of the gel analysis model.
// Every message of the library goes through it, so QT_LOGGING_RULES can switch its levels on
// and off, for example QT_LOGGING_RULES="nivo.analysis.model.debug=false".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(wzLogAnalysisModel)
