#pragma once
// A sample in the virtual cabinet, read from a scene file (JSON), with its ground truth: the
// lanes and bands that the renderer draws are the same records that tests compare detection,
// quantification and molecular weights with.
//
// Coordinates are sensor pixels at binning 1 (2688 x 2200), origin top left; a frame taken at
// binning b shows a point (x, y) at (x / b, y / b).
// Band integrals:
//   fluorescent and chemiluminescent channels: electrons per second summed over the band at
//     excitation 1, aperture factor 1 and a clear filter slot (before blur and noise);
//   absorbing channels (stains seen under white light): optical density summed over the band.
// So in a frame of t seconds at binning b (gain g ADU per electron), a fluorescent band adds about
// integral x excitation x filter pass x aperture factor x t x g gray levels summed over its area
// (SimRenderer::renderSignal gives the exact noise-free sum).
// Scene files are outside input: load() checks every field and answers a readable error.
#include "SimTypes.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

struct SimRect {
    double x = 0, y = 0, width = 0, height = 0;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
};

struct SimChannel {
    enum class Kind { Fluorescent, Chemiluminescent, Absorbing };
    QString name;
    Kind kind = Kind::Fluorescent;
    double emissionNm = 0;                       // fluorescent/chemiluminescent channels
    std::array<double, kSimLightCount> excitation{}; // per light (fluorescent channels)
    double background = 0;                       // uniform over the sample: e-/s/px, or OD
    // Absorbing channels: the wavelength the stain absorbs most (coloured prestained markers),
    // 0 for a grey stain that absorbs all visible light alike.
    double absorbNm = 0;

    // Share of its optical density an absorbing stain shows through a filter of centre
    // `filterNm` (0: no filter, all of it).
    double absorbance(int filterNm) const
    {
        if (filterNm <= 0 || absorbNm <= 0)
            return 1.0;
        const double d = (filterNm - absorbNm) / 60.0;
        return 0.1 + 0.9 * std::exp(-d * d);
    }
};

struct SimBand {
    SimRect rect;
    double integral = 0;
    double weight = 0;   // molecular weight (ladder bands), 0 otherwise
    int channel = 0;     // index into SimScene::channels
};

struct SimLane {
    SimRect rect;
    bool ladder = false;
    // Share of the lane's signal (per channel) spread along the lane as a smear rather than in its
    // bands: smear / (smear + bands). 0 for a clean lane; genomic or degraded samples go to 0.3+.
    double smear = 0;
    std::vector<SimBand> bands;
};

// How a real gel or membrane departs from a clean drawing. Every part is optional in the scene
// file; a part left out is off, so old scene files render as before.
struct SimGelLook {
    // Gray level at which the sensor's pixels clip (the full well as the camera reports it).
    double fullWell = 65535;
    // Transillumination: relative light 1 - falloff x ((dx / halfWidth)^2 + (dy / halfHeight)^2) / 2
    // around the sample's centre, so the sample's corners get 1 - falloff.
    double falloff = 0;
    // Bands run late toward the gel's sides: a band's rows move up by smile x (dx / halfWidth)^2
    // pixels, dx measured from the sample's centre column.
    double smile = 0;
    // The sample lies turned by this many degrees (clockwise on the image) about its centre.
    double rotationDeg = 0;
    // Wells: a slot of the lane's width above each lane, `wellHeight` rows high, `wellGap` rows
    // above the lane's top. The stain glows in the slot at wellGlow x the gel's own glow (0 a dark
    // slot, above 1 a bright one) and the slot's rim absorbs wellDensity (OD) of white light.
    double wellHeight = 0, wellGap = 0, wellGlow = 1, wellDensity = 0;
    // Dye front: a row across every lane at dyeFrontY (before smile), Gaussian of dyeFrontHeight
    // rows; it absorbs dyeFrontDensity (OD, peak) and dims the gel's glow by dyeFrontQuench (peak).
    double dyeFrontY = 0, dyeFrontHeight = 0, dyeFrontDensity = 0, dyeFrontQuench = 0;
    // Gel borders: within borderWidth pixels of the sample's edge the glow rises and the transmitted
    // light falls by borderContrast (both smoothly to the edge).
    double borderWidth = 0, borderContrast = 0;
    // Dust (bright) and bubbles (dark): spotCount small discs; with spotsAvoidLanes they stay
    // between the lanes.
    int spotCount = 0;
    bool spotsAvoidLanes = false;
    // Membranes: fibrous texture (relative) and a mottled chemiluminescent background (relative
    // amplitude of its broad variation).
    double membraneTexture = 0;
    double chemiMottle = 0;
};

struct SimSpot {
    double x = 0, y = 0, radius = 0;  // sample coordinates (before rotation)
    double strength = 0;              // above 0: dust glowing/scattering, below 0: a bubble
};

struct SimScene {
    QString id;           // file base name, e.g. "dna_gel"
    QString name;
    QString description;
    QString weightUnit;   // "bp" or "kDa"
    uint32_t seed = 1;
    double focusOffset = 0;      // added to the floor's sharp lens position (sample thickness)

    SimRect sample;              // the gel or membrane
    double sampleReflectance = 0.5;
    double sampleTransmittance = 0.8;
    double sampleTexture = 0.05; // relative grain of the sample surface
    double trayReflectance[2] = {0.08, 0.5}; // the tray's printed checker, dark and light squares
    double trayTransmittance = 0.9;
    int trayChecker = 40;        // checker square size in pixels
    QString faults;              // failure injection for demonstrations (same syntax as NIVO_SIM_FAULTS)

    SimGelLook look;
    std::vector<SimChannel> channels;
    std::vector<SimLane> lanes;

    int channelIndex(const QString &channelName) const;

    // Ground truth under the look. Points are in sensor pixels at binning 1.
    // Where a point of the unturned sample shows on the sensor (the sample's turn applied).
    void toSensor(double x, double y, double *sx, double *sy) const;
    // Rows a band at column x moves by (negative: up) from its smile.
    double smileOffset(double x) const;
    // Centre of a band's peak on the sensor: its rect's centre column and peak row, smile and turn
    // applied. The peak row is the middle of the band's whole pixel rows.
    void bandCentre(const SimBand &band, double *sx, double *sy) const;
    // Columns where the lane body reaches half its height (its soft shoulders), before the turn.
    void laneEdges(const SimLane &lane, double *left, double *right) const;
    // Relative transillumination at sensor point (x, y); 1 at the sample's centre.
    double illumination(double x, double y) const;
    // Summed integral of a lane's smear in one channel (same units as band integrals).
    double smearIntegral(const SimLane &lane, int channel) const;
    // The dust and bubbles, fixed by the seed.
    std::vector<SimSpot> spots() const;
    // This scene without its bands (and so without their smears): rendered, it gives the
    // background's own contribution pixel by pixel (glow, wells, dye front, borders, spots).
    SimScene backgroundOnly() const;

    // Parses and checks a scene. On failure returns false and sets `error` to a text naming the
    // file and the offending field; `scene` is then left unchanged.
    static bool parse(const QByteArray &json, const QString &id, SimScene *scene, QString *error);
    // Reads a scene file from disk (or from a resource path ":/...").
    static bool load(const QString &path, SimScene *scene, QString *error);
    // The scenes shipped with the program: "chemi_blot", "dna_gel", "dna_gel_hard", "fluor_3colour",
    // "protein_gel", "western_blot".
    static QStringList builtinIds();
    static bool loadBuiltin(const QString &id, SimScene *scene, QString *error);
    // A builtin id, or a path to a scene file.
    static bool loadNamed(const QString &idOrPath, SimScene *scene, QString *error);
};
