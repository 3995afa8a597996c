#pragma once
// The running program's own file, read from the kernel (/proc/self/exe). Valid before the
// application object exists, and independent of the working directory and of argv[0].
#include <QString>

namespace WzProcessPath {
// Absolute path of the program file; empty when the kernel does not tell.
QString executablePath();
// Folder holding the program file; empty when unknown.
QString executableDir();
} // namespace WzProcessPath
