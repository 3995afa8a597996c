#pragma once
// Renders gels with known lanes and bands into an ImageBuffer, for holding detection and
// quantification to the truth.
//
// A lane covers columns left…right with edges softened by an error function of width
// `edgeSoftness`; a band is a Gaussian in the rows (peak `amplitude` raw units above or below
// the background, `sigma` rows). Noise is Gaussian with a fixed seed, so a gel renders the same
// every time.
#include <QList>

class ImageBuffer;

namespace SyntheticGel {

struct Band {
    double centreRow = 0.0;
    double sigma = 3.0;
    double amplitude = 1000.0;
};

struct Lane {
    int left = 0;
    int right = 0;
    QList<Band> bands;
};

struct Gel {
    int width = 400;
    int height = 300;
    int bitDepth = 16;
    double background = 2000.0;
    double noiseSigma = 0.0;
    double edgeSoftness = 0.5;
    bool darkBands = false; // bands darker than the background (stained protein gels)
    unsigned seed = 1;
    QList<Lane> lanes;
};

// Fills `buffer` with the rendered gel.
void render(const Gel &gel, ImageBuffer &buffer);
// The band's signal summed over the whole image, before noise and rounding.
double bandIntegral(const Gel &gel, int lane, int band);
// An evenly spaced gel: `laneCount` lanes of `laneWidth` columns with `gap` columns between them,
// each with the given bands.
Gel evenLanes(int laneCount, int laneWidth, int gap, int margin, const QList<Band> &bands);

} // namespace SyntheticGel
