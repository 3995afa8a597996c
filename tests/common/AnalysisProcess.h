#pragma once
// Runs the built analysis program as a user would (with PrivateEnvironment::forHome).
#include "PrivateEnvironment.h"

#include <QString>

namespace AnalysisProcess {

inline QString program() { return qEnvironmentVariable("NIVO_BIN_DIR") + QStringLiteral("/NivoAnalysis"); }

} // namespace AnalysisProcess
