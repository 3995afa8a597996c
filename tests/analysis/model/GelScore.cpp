/*
 * Scores a detection against generated truth. foundLanes reads the detected lanes and bands of an
 * area list. score pairs each found lane with a truth lane by column overlap, then pairs bands
 * inside each paired lane by nearest peak. The pairs feed lane and band counts, the relative
 * integral errors of isolated bands (scaled into found units) and the relative weight errors of
 * bands calibrated from the first paired marker lane. Score::add pools several gels, and the ratio
 * and quantile accessors turn the pooled counts and error lists into the figures that summary
 * prints.
 */
#include "GelScore.h"

#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisQuantifier.h"
#include "WzBand.h"
#include "WzEnhancedDetection.h"
#include "WzLane.h"

#include <algorithm>
#include <cmath>

namespace GelScore {

namespace {

// Interpolates linearly between the two ranks around q·(n−1) of a sorted copy, so the caller's
// order is kept. For example, v = {4, 1, 3} and q = 0.5 sort to {1, 3, 4}, giving at = 1.0, i = 1,
// t = 0 and the result 3. With ten values and q = 0.95, at = 8.55, giving 0.45·v[8] + 0.55·v[9].
double quantile(std::vector<double> v, double q)
{
    // An empty list gives 0, so a score without errors reports 0 % instead of indexing an empty
    // vector.
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t i = size_t(at);
    const double t = at - double(i);
    // At q = 1, or with a single value, i is the last index and has no upper neighbour, so v[i] is
    // returned alone.
    return i + 1 < v.size() ? v[i] * (1 - t) + v[i + 1] * t : v[i];
}

// Returns the width of the shared column span, or 0 when the lanes are disjoint. For example,
// truth 10…40 and found 30…60 share 10 columns.
double overlap(const TruthLane &t, const FoundLane &f)
{
    return std::max(0.0, std::min(t.right, double(f.right)) - std::max(t.left, double(f.left)));
}

// Pairs found bands with truth bands (nearest first, within two rows): index of the found band of
// each truth band, −1 when none.
std::vector<int> matchBands(const TruthLane &t, const FoundLane &f)
{
    struct Pair {
        double distance;
        size_t truth, found;
    };
    std::vector<Pair> pairs;
    for (size_t i = 0; i < t.bands.size(); ++i) {
        for (size_t j = 0; j < f.bands.size(); ++j) {
            // Row distance between a found peak and a truth centre; pairs more than 2 rows apart
            // are never considered.
            const double d = std::abs(f.bands[j].peak - t.bands[i].centre);
            if (d <= 2.0)
                pairs.push_back({d, i, j});
        }
    }
    // Greedy by distance: the closest pairs are settled first.
    std::sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) { return a.distance < b.distance; });
    std::vector<int> match(t.bands.size(), -1);
    std::vector<bool> used(f.bands.size(), false);
    for (const Pair &p : pairs) {
        // Skipping a pair whose truth band is already matched or whose found band is taken keeps
        // the matching one-to-one. For example, a found peak at 100 with truths at 99 and 101.5
        // goes to 99 (distance 1). The truth at 101.5 stays unmatched unless another found band
        // lies within 2 rows of it.
        if (match[p.truth] >= 0 || used[p.found])
            continue;
        match[p.truth] = int(p.found);
        used[p.found] = true;
    }
    return match;
}

} // namespace

// Sums the counts and concatenates the error lists, so the quantiles of a pooled score come from
// every band of every gel, not from an average of per-gel medians.
void Score::add(const Score &o)
{
    truthLanes += o.truthLanes;
    lanesFound += o.lanesFound;
    falseLanes += o.falseLanes;
    truthBands += o.truthBands;
    bandsFound += o.bandsFound;
    foundBands += o.foundBands;
    bandsCorrect += o.bandsCorrect;
    integralErrors.insert(integralErrors.end(), o.integralErrors.begin(), o.integralErrors.end());
    weightErrors.insert(weightErrors.end(), o.weightErrors.begin(), o.weightErrors.end());
}

// Each ratio returns 0 when its denominator is 0 instead of dividing by zero.
double Score::laneRecall() const { return truthLanes ? double(lanesFound) / truthLanes : 0.0; }
double Score::bandRecall() const { return truthBands ? double(bandsFound) / truthBands : 0.0; }
double Score::bandPrecision() const { return foundBands ? double(bandsCorrect) / foundBands : 0.0; }
double Score::integralMedian() const { return quantile(integralErrors, 0.5); }
double Score::integral95() const { return quantile(integralErrors, 0.95); }
double Score::weightMedian() const { return quantile(weightErrors, 0.5); }

// Recall and precision are printed as percentages with one decimal. Error quantiles get two
// decimals, each followed by the number of errors behind it.
QString Score::summary() const
{
    return QStringLiteral("lanes %1/%2 (%3 %), false %4; bands %5/%6 (%7 %), precision %8 %; integral median %9 %, "
                          "95th %10 % (%11 bands); weight median %12 % (%13 bands)")
        .arg(lanesFound)
        .arg(truthLanes)
        .arg(100 * laneRecall(), 0, 'f', 1)
        .arg(falseLanes)
        .arg(bandsFound)
        .arg(truthBands)
        .arg(100 * bandRecall(), 0, 'f', 1)
        .arg(100 * bandPrecision(), 0, 'f', 1)
        .arg(100 * integralMedian(), 0, 'f', 2)
        .arg(100 * integral95(), 0, 'f', 2)
        .arg(integralErrors.size())
        .arg(100 * weightMedian(), 0, 'f', 2)
        .arg(weightErrors.size());
}

// Returns an empty list when there is no area; only the first area is read.
std::vector<FoundLane> foundLanes(const WzAnalysisAreaList &list, bool enhanced)
{
    std::vector<FoundLane> lanes;
    if (!list.firstArea())
        return lanes;
    for (const WzLane *lane : list.firstArea()->lanes()) {
        FoundLane f;
        // QRect::right() is the last column inside the lane, so a one-column lane has left ==
        // right.
        f.left = lane->imageRect().left();
        f.right = lane->imageRect().right();
        for (const WzBand *band : lane->bands()) {
            FoundBand b;
            if (enhanced) {
                // The enhanced values come from dynamic properties of the band; a property that is
                // not set converts to 0.
                b.peak = band->property("enhancedCentre").toDouble();
                b.integral = band->property("enhancedIntegral").toDouble();
            } else {
                b.peak = band->peakRow();
                b.integral = double(band->grayAmount());
            }
            f.bands.push_back(b);
        }
        lanes.push_back(f);
    }
    return lanes;
}

Score score(const std::vector<TruthLane> &truth, const std::vector<FoundLane> &found, double integralScale, bool logWeights)
{
    Score s;
    s.truthLanes = int(truth.size());
    // Each found lane goes to the truth lane it overlaps most (at least half of the narrower).
    std::vector<int> laneOf(found.size(), -1);
    // foundOf holds the found lane that took each truth lane, and laneOf holds the reverse.
    std::vector<int> foundOf(truth.size(), -1);
    for (size_t j = 0; j < found.size(); ++j) {
        double best = 0.0;
        for (size_t i = 0; i < truth.size(); ++i) {
            const double o = overlap(truth[i], found[j]);
            const double narrower = std::min(truth[i].right - truth[i].left, double(found[j].right - found[j].left));
            // A truth lane qualifies only when the overlap is at least half the narrower width,
            // and the largest qualifying overlap wins. For example, truth 10…40 (30 wide) and
            // found 30…60 overlap by 10, which is below 15, so they do not pair.
            if (o > best && o >= 0.5 * narrower) {
                best = o;
                laneOf[j] = int(i);
            }
        }
        // A found lane counts as false when it overlaps no truth lane enough, or when an earlier
        // found lane already took its truth lane. The earlier lane keeps the truth lane even if a
        // later one overlaps it more.
        if (laneOf[j] < 0 || foundOf[size_t(laneOf[j])] >= 0) {
            ++s.falseLanes;
            laneOf[j] = -1;
            continue;
        }
        foundOf[size_t(laneOf[j])] = int(j);
    }
    std::vector<std::vector<int>> matches(truth.size());
    for (size_t i = 0; i < truth.size(); ++i) {
        const TruthLane &t = truth[i];
        s.truthBands += int(t.bands.size());
        if (foundOf[i] < 0)
            continue;
        const FoundLane &f = found[size_t(foundOf[i])];
        // A paired lane counts as found only if both of its edges lie within 2 columns of the
        // truth. Its bands are matched whether or not it counts.
        if (std::abs(f.left - t.left) <= 2.0 && std::abs(f.right - t.right) <= 2.0)
            ++s.lanesFound;
        matches[i] = matchBands(t, f);
        // Only found bands in paired lanes enter precision; bands of false lanes are not counted
        // anywhere.
        s.foundBands += int(f.bands.size());
        for (int m : matches[i]) {
            if (m >= 0) {
                ++s.bandsFound;
                // bandsFound and bandsCorrect rise together, since each match pairs exactly one
                // truth band with one found band.
                ++s.bandsCorrect;
            }
        }
    }

    // Integrals, in found units.
    std::vector<std::pair<double, double>> isolated; // found, truth
    for (size_t i = 0; i < truth.size(); ++i) {
        for (size_t k = 0; k < matches[i].size(); ++k) {
            const TruthBand &tb = truth[i].bands[k];
            // Only matched, isolated truth bands with a positive integral contribute, which also
            // keeps the divisions below away from zero.
            if (matches[i][k] >= 0 && tb.isolated && tb.integral > 0)
                isolated.push_back({found[size_t(foundOf[i])].bands[size_t(matches[i][k])].integral, tb.integral});
        }
    }
    double scale = integralScale;
    // Without a given scale, the median found/truth ratio of these bands is used, so the errors
    // measure the spread around the typical ratio. For example, ratios 2.0, 2.2 and 1.8 give scale
    // 2.0 and errors 0, 0.1 and 0.1.
    if (scale <= 0.0) {
        std::vector<double> ratios;
        for (const auto &p : isolated)
            ratios.push_back(p.first / p.second);
        scale = quantile(ratios, 0.5);
    }
    for (const auto &p : isolated)
        s.integralErrors.push_back(std::abs(p.first / (p.second * scale) - 1.0));

    // Molecular weights from the first marker lane that was found.
    std::vector<double> rows, weights;
    size_t marker = truth.size();
    // The loop stops at the first truth marker lane that was paired. If none was paired, marker
    // stays truth.size() and rows stays empty.
    for (size_t i = 0; i < truth.size() && marker == truth.size(); ++i) {
        if (!truth[i].marker || foundOf[i] < 0)
            continue;
        marker = i;
        for (size_t k = 0; k < matches[i].size(); ++k) {
            // The calibration points are the found peak rows of the marker's matched bands that
            // have a known weight, each paired with its true weight.
            if (matches[i][k] >= 0 && truth[i].bands[k].weight > 0) {
                rows.push_back(found[size_t(foundOf[i])].bands[size_t(matches[i][k])].peak);
                weights.push_back(truth[i].bands[k].weight);
            }
        }
    }
    // With fewer than 3 calibration points, weightErrors stays empty and the lane and band figures
    // are returned alone.
    if (rows.size() < 3)
        return s;
    QMap<int, double> linear;
    if (!logWeights) {
        QList<WzAnalysisQuantifier::MarkerPoint> points;
        for (size_t k = 0; k < rows.size(); ++k)
            points.append({int(std::lround(rows[k])), weights[k]});
        // The map's extent is one past the truncated row of the last matched marker band, taken in
        // the truth's band order.
        linear = WzAnalysisQuantifier::buildCalibration(points, int(rows.back()) + 1);
    }
    // Only bands whose true weight lies inside the marker's weight range are scored, so no
    // extrapolated weight enters the errors.
    const double low = *std::min_element(weights.begin(), weights.end());
    const double high = *std::max_element(weights.begin(), weights.end());
    for (size_t i = 0; i < truth.size(); ++i) {
        if (i == marker || foundOf[i] < 0)
            continue;
        for (size_t k = 0; k < matches[i].size(); ++k) {
            const TruthBand &tb = truth[i].bands[k];
            // Only positive weights were collected, so low is positive and a band of unknown
            // weight 0 always fails this range test.
            if (matches[i][k] < 0 || !(tb.weight >= low && tb.weight <= high))
                continue;
            const double peak = found[size_t(foundOf[i])].bands[size_t(matches[i][k])].peak;
            const double w = logWeights ? WzEnhancedDetection::molecularWeight(rows, weights, peak)
                                        : linear.value(int(std::lround(peak)), 0.0);
            s.weightErrors.push_back(std::abs(w / tb.weight - 1.0));
        }
    }
    return s;
}

} // namespace GelScore
