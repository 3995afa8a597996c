#pragma once
// The layers a gel or membrane is drawn from, before light and filter are applied: optical density
// (what absorbs white light) and emission (what glows), both full-sensor float maps. They hold
// the scene's bands and lane smears, its own stain or chemiluminescent background, and the
// look's wells, dye front, borders, dust and bubbles, membrane fibres and mottle.
//
// Layers are drawn in the coordinates of the unturned sample; turn() then places them as the
// sample lies. Band and smear sums are exact: each band adds its integral x gain in total.
// Holds a reference to the scene, which must outlive it. Not shared between threads.
#include "SimNoiseTile.h"
#include "SimScene.h"

#include <vector>

class SimGelLayers {
public:
    explicit SimGelLayers(const SimScene &scene);

    // Whether sensor pixel (x, y) lies on the (turned) sample.
    bool inSample(int x, int y) const;
    // Membrane fibres at (x, y): streaks along and across, in [-1, 1].
    static double fibre(const SimNoiseTile &tile, int x, int y);

    // Optical density of everything that absorbs white light, seen through a filter of centre
    // `filterNm` (0: none); left empty when nothing absorbs.
    void buildDensity(int filterNm, std::vector<float> *od) const;
    // Adds the electrons per second of everything that glows, channel i weighted by gain[i], to
    // `emission` (a full-sensor map). False (and nothing added) when nothing glows.
    bool buildEmission(const std::vector<double> &gain, const SimNoiseTile &tile, float *emission) const;
    // Draws a layer drawn on the unturned sample into `out` (full-sensor, zeroed) where the
    // turned sample lies (bilinear).
    void turn(const float *layer, float *out) const;

    // Adds `total` spread over a band's rows (Gaussian) and columns (flat, soft shoulders), each
    // column moved by the smile.
    static void addBand(const SimScene &scene, const SimRect &rect, double total, float *layer);
    // Adds `total` spread along a lane as its smear: heaviest under the wells, thinning downward.
    static void addSmear(const SimRect &lane, double total, float *layer);

private:
    void multiplyGlow(float *glow) const;

    const SimScene &m_scene;
    int m_x0, m_x1, m_y0, m_y1; // the unturned sample's pixel bounds
    double m_cos, m_sin, m_cx, m_cy;
};
