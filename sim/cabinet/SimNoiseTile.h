#pragma once
// A repeating tile of smooth value noise in [-1, 1] for the grain of gels and membranes.
// Built once per flux map (a few milliseconds); at() wraps any coordinate onto the tile.
#include <cstdint>
#include <vector>

class SimNoiseTile {
public:
    static constexpr int kSize = 512;
    explicit SimNoiseTile(uint32_t seed);
    float at(int x, int y) const { return m_values[(y & (kSize - 1)) * kSize + (x & (kSize - 1))]; }

private:
    std::vector<float> m_values;
};

