#pragma once
// "nivo.analysis.shell": the logging category of the analysis program's shell.
// Every message of the library goes through it, so QT_LOGGING_RULES can switch its levels on
// and off, for example QT_LOGGING_RULES="nivo.analysis.shell.debug=false".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(wzLogAnalysisShell)
