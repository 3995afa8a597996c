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
    std::vector<SimBand> bands;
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

    std::vector<SimChannel> channels;
    std::vector<SimLane> lanes;

    int channelIndex(const QString &channelName) const;

    // Parses and checks a scene. On failure returns false and sets `error` to a text naming the
    // file and the offending field; `scene` is then left unchanged.
    static bool parse(const QByteArray &json, const QString &id, SimScene *scene, QString *error);
    // Reads a scene file from disk (or from a resource path ":/...").
    static bool load(const QString &path, SimScene *scene, QString *error);
    // The scenes shipped with the program: "chemi_blot", "dna_gel", "fluor_3colour", "protein_gel".
    static QStringList builtinIds();
    static bool loadBuiltin(const QString &id, SimScene *scene, QString *error);
    // A builtin id, or a path to a scene file.
    static bool loadNamed(const QString &idOrPath, SimScene *scene, QString *error);
};
