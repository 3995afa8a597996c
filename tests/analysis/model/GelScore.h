#pragma once
// Scores a detection against the truth of a gel: lanes found with both edges within two pixels,
// false lanes, bands found within two rows of their centre, precision, integral errors of
// isolated bands and molecular-weight errors of the bands that are not on the marker.
#include <QString>

#include <vector>

class WzAnalysisAreaList;

namespace GelScore {

struct TruthBand {
    double centre = 0.0;   // row of the band's maximum
    double integral = 0.0; // signal of the band alone (any unit, the same for every band)
    double weight = 0.0;   // molecular weight, 0 when unknown
    bool isolated = false; // far enough from its neighbours that its integral is its own
};

struct TruthLane {
    double left = 0.0;  // half-height columns
    double right = 0.0;
    bool marker = false;
    std::vector<TruthBand> bands;
};

struct FoundBand {
    double peak = 0.0;
    double integral = 0.0;
};

struct FoundLane {
    int left = 0;
    int right = 0;
    std::vector<FoundBand> bands;
};

struct Score {
    int truthLanes = 0;
    int lanesFound = 0; // matched with both edges within ±2 columns
    int falseLanes = 0; // found lanes that cover no truth lane (or a second time)
    int truthBands = 0;
    int bandsFound = 0;   // truth bands with a found band peaking within ±2 rows
    int foundBands = 0;   // found bands in lanes that match a truth lane
    int bandsCorrect = 0; // of those, the ones matched to a truth band
    std::vector<double> integralErrors; // relative, isolated bands
    std::vector<double> weightErrors;   // relative, bands off the marker inside its range

    void add(const Score &other);
    double laneRecall() const;
    double bandRecall() const;
    double bandPrecision() const;
    double integralMedian() const;
    double integral95() const;
    double weightMedian() const;
    QString summary() const;
};

// The lanes and bands of the list's first area: for the enhanced method the sub-pixel centre and
// enhanced integral each band carries, otherwise the band's peak row and gray amount.
std::vector<FoundLane> foundLanes(const WzAnalysisAreaList &list, bool enhanced);

// `integralScale` converts truth integrals into found units; 0 takes the median ratio of the
// isolated bands (for truths in their own units). Weights come from the found marker lane's
// matched bands: interpolated in the logarithm (`logWeights`) or piecewise linear in the weight.
Score score(const std::vector<TruthLane> &truth, const std::vector<FoundLane> &found, double integralScale,
            bool logWeights);

} // namespace GelScore
