/*
 * Registers the shared controls' profile singleton once per process and points QML engines at the
 * library's resource import path. install is the usual entry point, and registerProfile is the
 * part that can also run alone.
 */
#include "WzControlsSetup.h"

#include "WzControlsProfile.h"

#include <QQmlEngine>

// The resources live in a static library: referencing their initialiser keeps them linked.
static void initControlsResources() { Q_INIT_RESOURCE(wzcontrols); }

namespace WzControlsSetup {
namespace {
bool s_registered = false;
bool s_analysis = false;
} // namespace

const char *importPath() { return "qrc:/nivo/qml"; }

void registerProfile(Program program)
{
    // Runs ahead of the once-only guard, so every call initialises the resources, whatever the
    // registration state.
    initControlsResources();
    if (s_registered)
        return;
    s_registered = true;
    s_analysis = program == Program::Analysis;
    // Each engine that imports the module calls this factory and gets its own instance, built from
    // the flag stored by the first registration.
    qmlRegisterSingletonType<WzControlsProfile>(
        "WzControlsProfile", 1, 0, "WzControlsProfile",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new WzControlsProfile(s_analysis); });
}

void install(QQmlEngine &engine, Program program)
{
    registerProfile(program);
    engine.addImportPath(QString::fromLatin1(importPath()));
}
} // namespace WzControlsSetup
