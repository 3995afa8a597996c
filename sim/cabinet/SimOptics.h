#pragma once
// The cabinet's optics as numbers: light sources, aperture, filter wheel, focus, the sensor's
// dark current. One place for the physics constants the renderer and the tests share.
//
// Units: flux in electrons per second per sensor pixel at aperture factor 1 and a clear filter
// slot; wavelengths in nm; lens and floor positions in motor steps.
#include "SimTypes.h"

struct SimLightInfo {
    bool epi = false;             // lights the field from above through the disc of the epi optics
    bool transmitted = false;     // shines through the sample from below
    double broadband = 0;         // white light reaching the sensor from a surface of reflectance 1
    double narrowband = 0;        // coloured light reaching the sensor (reflected or transmitted)
    double narrowbandNm = 0;      // its wavelength (below 400: blocked by the lens glass)
};

namespace SimOptics {
const SimLightInfo &lightInfo(SimLight light);

// Relative light through aperture index 0..6 (index 6 = 1, two thirds of a stop per index).
double apertureFactor(int index);

// Default filter wheel: position -> centre wavelength in nm, 0 for an empty slot.
int defaultFilterNm(int position);

// Fraction of light of wavelength `nm` that a filter of centre `filterNm` passes
// (filterNm 0 = empty slot passes all visible light). Ultraviolet never reaches the sensor.
double filterPass(int filterNm, double nm);
// Fraction of broadband white light a filter passes.
double filterPassBroadband(int filterNm);

// Lens position (steps) at which a sample on the floor at `floorSteps` is sharp.
double bestFocusForFloor(double floorSteps);
// Blur (Gaussian sigma, sensor pixels) for a lens `stepsFromBest` away from the sharp position.
double blurSigmaPixels(double stepsFromBest);
constexpr double kStepsPerBlurPixel = 400.0;

// Epi illumination profile at sensor pixel (x, y): a bright disc with a soft edge.
double epiProfile(double x, double y);
constexpr double kEpiDiscRadius = 0.38 * SimGeometry::kSensorHeight;
constexpr double kEpiOutside = 0.12;

// Room light flooding in through an open door.
constexpr double kDoorFlood = 3.0e6;

// Dark current of one pixel at `celsius` (electrons per second); doubles every 6.5 degrees.
double darkCurrent(double celsius);
} // namespace SimOptics
