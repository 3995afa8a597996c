#pragma once
// Turns a scene and the cabinet's optical state during an exposure into a 16-bit frame:
//   value = bias + gain x (flux x exposure x aperture x filter + dark current x exposure)
//           + shot and read noise, summed over the binning square, clipped at the scene's full well
//           (at most 65535).
// The exposure is a list of segments (the optical state held for a duration), so a light switched
// or a door opened halfway through counts for the time it lasted.
//
// Deterministic: the same request (seed and frame index included) gives the same frame.
// Thread-safe: render() may be called from any thread; calls are serialised by an internal lock
// that also guards the cache of flux maps (one per light and filter, rebuilt when the scene changes).
#include "SimFluxMap.h"
#include "SimScene.h"
#include "SimTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace SimBlur {
// Scratch memory reused across calls (large frames would otherwise be allocated every time).
struct Workspace {
    std::vector<float> rows;
    std::vector<double> sums;
};
// Gaussian blur of a w x h float image in place (edges repeat).
void gaussian(float *image, int w, int h, double sigma, Workspace *work = nullptr);
} // namespace SimBlur

struct SimSegment {
    SimOpticalState state;
    double durationMs = 0;
};

struct SimFrameRequest {
    // Sensor region at binning 1 and the binning factors; the frame is (width / binX) x (height / binY).
    int x = 0, y = 0;
    int width = SimGeometry::kSensorWidth, height = SimGeometry::kSensorHeight;
    int binX = 1, binY = 1;

    std::vector<SimSegment> segments;   // the exposure, in time order
    std::array<int, SimGeometry::kFilterCount> filterNm{}; // wheel position -> centre wavelength, 0 = empty

    double sensorCelsius = -30;
    double adcPerElectron = 1.0;   // gain
    double readNoise = 2.0;        // electrons per read
    double bias = 30;
    bool defectCorrection = false; // the camera hides its hot pixels
    bool noise = true;             // false: the expected value only (for tests and ground truth)
    uint64_t seed = 1;
    uint64_t frameIndex = 0;

    int outWidth() const { return binX > 0 ? width / binX : 0; }
    int outHeight() const { return binY > 0 ? height / binY : 0; }
    double exposureMs() const;
};

class SimRenderer {
public:
    SimRenderer();

    // The sample to render; null renders an empty cabinet (tray only is not drawn: black).
    void setScene(std::shared_ptr<const SimScene> scene);
    std::shared_ptr<const SimScene> scene() const;

    // Checks the request (region inside the sensor, binning 1..16, durations not negative) and
    // renders into `out`, which must hold outWidth() x outHeight() values. False when invalid.
    bool render(const SimFrameRequest &request, uint16_t *out, size_t outCount);
    // Expected electrons per output pixel before noise, dark current and gain (tests, ground truth).
    bool renderSignal(const SimFrameRequest &request, std::vector<float> *electrons);

    // Truth of saturation: 1 for each output pixel whose expected value (noise left out) reaches
    // the full well, 0 elsewhere.
    bool renderSaturation(const SimFrameRequest &request, std::vector<uint8_t> *saturated);
    // Gray level at which pixels clip: the scene's full well, 65535 without a scene.
    double fullWell() const;

    static bool validRequest(const SimFrameRequest &request);

    // Sensor pixels that collect far more dark current than the others (fixed for the sensor).
    struct HotPixel {
        int x, y;
        float factor;
    };
    static const std::vector<HotPixel> &hotPixels();

private:
    const SimFluxMap *fluxMap(SimLight light, int filterNm);
    bool signal(const SimFrameRequest &request, std::vector<float> *electrons);
    // Signal plus door flood, dark current and hot pixels: electrons per output pixel before noise.
    void expected(const SimFrameRequest &request, std::vector<float> *electrons);
    double fullWellLocked() const;

    mutable std::mutex m_mutex;
    std::shared_ptr<const SimScene> m_scene;
    std::map<std::pair<int, int>, std::unique_ptr<SimFluxMap>> m_maps; // (light, filterNm)
    std::vector<std::pair<int, int>> m_mapOrder;                        // least recently used first
    // Frame-sized scratch buffers, kept between frames (guarded by m_mutex).
    std::vector<float> m_electrons;
    std::vector<std::vector<float>> m_groups;
    SimBlur::Workspace m_blurWork;
};

