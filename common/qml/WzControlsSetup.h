#pragma once
// Makes the shared control library importable: registers the profile singleton (once per process,
// for the program given) and adds the library's import path to an engine. Call before loading QML.
class QQmlEngine;

namespace WzControlsSetup {
enum class Program { Capture, Analysis };

// The import path of the library's resources, "qrc:/nivo/qml".
const char *importPath();

// Registers the profile type for `program`; a later call with another program is ignored.
void registerProfile(Program program);

// registerProfile(program), then adds importPath() to `engine`.
void install(QQmlEngine &engine, Program program);
} // namespace WzControlsSetup
