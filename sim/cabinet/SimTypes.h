#pragma once
// Vocabulary of the virtual cabinet: its light sources, the sensor geometry and the optical state
// that a frame is rendered from. Plain values, no Qt.
#include <cstdint>
#include <string>

// The cabinet's light sources. Only one burns at a time (the board switches them exclusively).
// The names are the light-type names of the capture program.
enum class SimLight : int {
    Off = 0,
    WhiteUp,            // "white_up": white light from above (reflected)
    WhiteDown,          // "white_down": white light plate below the sample (transmitted)
    UvReflex1,          // "uv_reflex1": 254 nm lamp from above
    UvReflex2,          // "uv_reflex2": 365 nm lamp from above
    UvPenetrate,        // "uv_penetrate": UV transilluminator
    UvPenetrateForce,   // "uv_penetrate_force": UV transilluminator at full power (gel cutting)
    BluePenetrate,      // "blue_penetrate": blue transilluminator
    BluePenetrateForce, // "blue_penetrate_force": blue transilluminator at full power
    Red,                // "red": red epi excitation
    Green,              // "green": green epi excitation
    Blue,               // "blue": blue epi excitation
};
constexpr int kSimLightCount = 12; // Off and the eleven sources

// "white_up" for WhiteUp, "off" for Off.
const char *simLightName(SimLight light);
// The light of a name; false when the name is not one of them.
bool simLightFromName(const std::string &name, SimLight *light);

namespace SimGeometry {
constexpr int kSensorWidth = 2688;
constexpr int kSensorHeight = 2200;
constexpr int kApertureCount = 7;      // aperture index 0 (darkest) .. 6 (brightest)
constexpr int kFilterCount = 8;        // filter wheel positions 0 .. 7
constexpr int kFocusPresetCount = 7;
constexpr int kLensMaxSteps = 24000;   // far end stop; the near end stop is 0
constexpr int kFloorMaxSteps = 1023;   // sample floor end stop (top)
// The floor's four sample positions, and the lens presets: the even ones are sharp at those floors.
constexpr int kFloorSteps[4] = {0, 464, 682, 744};
constexpr int kFocusPresets[kFocusPresetCount] = {3300, 6400, 9500, 13300, 17100, 20350, 23600};
} // namespace SimGeometry

// Everything optical that a frame depends on at one moment.
struct SimOpticalState {
    SimLight light = SimLight::Off;
    int filter = 0;          // wheel position 0..7
    int aperture = 6;        // 0..6
    bool doorOpen = false;
    double focusPosition = 0;  // lens motor steps
    double floorPosition = 0;  // floor motor steps
    double drawerOut = 0;      // 0 = sample drawer fully in, 1 = fully out

    bool sameDiscrete(const SimOpticalState &o) const
    {
        return light == o.light && filter == o.filter && aperture == o.aperture && doorOpen == o.doorOpen;
    }
};
