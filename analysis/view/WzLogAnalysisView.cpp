/*
 * Defines the view's logging category under the name nivo.analysis.view.
 */
#include "WzLogAnalysisView.h"

Q_LOGGING_CATEGORY(wzLogAnalysisView, "nivo.analysis.view")
