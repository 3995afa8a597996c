#pragma once
// The analysis program's one registration of QML types and meta-types (main() and QML tests).
void registerAnalysisTypes();
