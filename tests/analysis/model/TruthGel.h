#pragma once
// Random gels with their truth: 8 to 16 lanes of random widths, loads (the weakest at a tenth of
// the strongest) and soft edges; Gaussian bands of random widths and amplitudes down to 3 % of
// the lane's strongest, curved a little across the lane; a smear under each lane; a background
// gradient; noise; 8 or 16 bits; bright bands on a dark gel or dark bands on a bright one. The
// first lane is a marker of ten known weights; every band's row follows one migration curve of
// its weight. The same seed gives the same gel.
#include "GelScore.h"

class ImageBuffer;

namespace TruthGel {

struct Gel {
    int bitDepth = 16;
    bool darkBands = false;
    std::vector<GelScore::TruthLane> lanes;
    int gapLeft = 0, gapRight = 0; // columns of the gap between the first two lanes
};

// Renders gel `seed` into `image`.
Gel make(unsigned seed, int bitDepth, bool darkBands, ImageBuffer &image);

} // namespace TruthGel
