#pragma once
// Chooses the Qt Quick scene-graph backend after the application object exists: OpenGL when a
// context can be created, else the software renderer (headless runs, virtual displays).
// An explicit QT_QUICK_BACKEND in the environment always wins.
namespace WzQuickBackend {
void choose();
}
