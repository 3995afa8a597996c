/*
 * Fills a 512 x 512 tile with bilinear value noise. Lattice values come from a seeded integer
 * hash, and two octaves are summed with weights 0.7 and 0.3, so the result stays in [-1, 1].
 */
#include "SimNoiseTile.h"

SimNoiseTile::SimNoiseTile(uint32_t seed) : m_values(kSize * kSize)
{
    auto lattice = [seed](int cell, int x, int y) {
        uint64_t h = (static_cast<uint64_t>(seed) << 32) ^ (static_cast<uint64_t>(x & 0xffff) << 16)
            ^ static_cast<uint64_t>(y & 0xffff) ^ (static_cast<uint64_t>(cell) << 48);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        // Keeps 16 bits and maps 0..65535 onto [-1, 1].
        return static_cast<double>(h & 0xffff) / 32767.5 - 1.0;
    };
    // Two octaves: fine grain (3 px) and a broader mottle (24 px), both wrapping on the tile.
    const int cells[2] = {3, 24};
    const double amp[2] = {0.7, 0.3};
    for (int o = 0; o < 2; ++o) {
        const int c = cells[o];
        // n = ceil(kSize / c), for example 22 cells for c = 24; lattice indices wrap modulo n, so
        // the last column blends back toward the first lattice value.
        const int n = (kSize + c - 1) / c;
        for (int y = 0; y < kSize; ++y) {
            const double fy = static_cast<double>(y) / c;
            const int iy = static_cast<int>(fy);
            const double ty = fy - iy;
            for (int x = 0; x < kSize; ++x) {
                const double fx = static_cast<double>(x) / c;
                const int ix = static_cast<int>(fx);
                const double tx = fx - ix;
                const double a = lattice(c, ix % n, iy % n), b = lattice(c, (ix + 1) % n, iy % n);
                const double d = lattice(c, ix % n, (iy + 1) % n), e = lattice(c, (ix + 1) % n, (iy + 1) % n);
                const double top = a + (b - a) * tx, bottom = d + (e - d) * tx;
                m_values[y * kSize + x] += static_cast<float>(amp[o] * (top + (bottom - top) * ty));
            }
        }
    }
}
