/*
 * Defines the logging category through which the analysis model logs.
 */
#include "WzLogAnalysisModel.h"

Q_LOGGING_CATEGORY(wzLogAnalysisModel, "nivo.analysis.model")
