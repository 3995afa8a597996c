/*
 * Maps each SimLight to its light-type name and back through one table indexed by the enum's
 * value.
 */
#include "SimTypes.h"

namespace {
const char *const kLightNames[kSimLightCount] = {
    "off", "white_up", "white_down", "uv_reflex1", "uv_reflex2", "uv_penetrate", "uv_penetrate_force",
    "blue_penetrate", "blue_penetrate_force", "red", "green", "blue",
};
}

const char *simLightName(SimLight light)
{
    const int i = static_cast<int>(light);
    // A value outside the table, such as a cast integer, reads as "off" instead of indexing past
    // the end.
    return (i >= 0 && i < kSimLightCount) ? kLightNames[i] : "off";
}

bool simLightFromName(const std::string &name, SimLight *light)
{
    for (int i = 0; i < kSimLightCount; ++i) {
        if (name == kLightNames[i]) {
            if (light)
                *light = static_cast<SimLight>(i);
            return true;
        }
    }
    return false;
}
