/*
 * Defines the analysis shell's logging category that its header declares.
 */
#include "WzLogAnalysisShell.h"

Q_LOGGING_CATEGORY(wzLogAnalysisShell, "nivo.analysis.shell")
