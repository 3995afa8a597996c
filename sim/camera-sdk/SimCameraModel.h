#pragma once
// The simulated camera's fixed description: identity, readout ports and speeds, gains,
// post-processing features. What a real camera would report from its firmware.
#include <cstdint>

namespace SimCameraModel {

constexpr const char *kName = "NivoSim-2688";
constexpr const char *kSerial = "NVS-26881042";
constexpr const char *kChipName = "NVS2688M";
constexpr uint16_t kDriverVersion = (3 << 8) | (1 << 4) | 2; // 3.1.2
constexpr uint16_t kFirmwareVersion = (2 << 8) | 7;          // 2.7

struct Speed {
    uint16_t pixelTimeNs;   // 1000 / MHz
    int16_t bitDepth;
    double readNoise;       // electrons
};
struct Port {
    int32_t value;
    const char *name;
    int speedCount;
    Speed speeds[2];
};
constexpr int kPortCount = 1;
constexpr Port kPorts[kPortCount] = {
    {0, "Normal", 2, {{20, 16, 3.5}, {40, 16, 2.0}}}, // 50 MHz for preview, 25 MHz for captures
};

constexpr int16_t kGainMin = 1, kGainMax = 2, kGainIncrement = 1;
// Conversion gain of each gain index (ADU per electron).
inline double adcPerElectron(int gainIndex) { return gainIndex >= 2 ? 1.0 : 0.5; }

constexpr double kBias = 30.0;
constexpr int16_t kSetPointMin = -4000, kSetPointMax = 2500; // hundredths of a degree
constexpr int kMaxBinning = 8;

// Post-processing: one feature with one switch that hides the sensor's hot pixels.
constexpr int kFeatureCount = 1;
constexpr const char *kFeatureName = "Defect Correction";
constexpr const char *kFeatureParamName = "Enabled";

} // namespace SimCameraModel
