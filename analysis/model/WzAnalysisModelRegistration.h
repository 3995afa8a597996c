#pragma once
// Registers the results table models as QML module "WzAnalysisResultsModel" 1.0. Called from the
// analysis program's one registration function.
void registerAnalysisModelTypes();
