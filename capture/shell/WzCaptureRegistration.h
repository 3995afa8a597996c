#pragma once
// The capture program's one registration of QML types, meta-types and singletons.
// Called by main() and by the QML test runner, so both see the same types.
void registerCaptureTypes();
