#pragma once
// Enhanced lane and band detection and measurement over the gray raster.
//
// Lanes: the area's columns are averaged into a profile, smoothed with a Gaussian, and
// differentiated without rounding; the gradient of the gel (the derivative's median) is removed,
// and an edge is any extreme of the derivative above a threshold set by the column means' own
// noise. Each edge sits in the middle of the stretch where the derivative stays above half its
// extreme: where the lane reaches half its height, for soft and for ramped shoulders alike.
// Rising and falling edges are paired into lanes of at least the minimum width; lanes far
// narrower or wider than the area's typical lane are dropped, and a lane cut by the area's border
// keeps the border as its edge. Where the lanes' spacing leaves room for another lane, its edges
// are looked for with a lower threshold (lightly loaded lanes). Once a lane's bands are known, its
// edges are placed again over the rows of its bands, where a faint lane stands out.
//
// Bands: the inner columns of each lane are averaged into a row profile. Its baseline (smear and
// background) is a morphological opening of the smoothed profile, lifted by the mean residual of
// the rows outside the bands; under each band it is the line between the profile's means just
// beyond the band's ends where those rows are free, so it is neither noise-biased nor an integer.
// Peaks above a threshold from the profile's row-to-row noise and its slower grain, and prominent
// over their valleys, are bands; each is bounded by a window of three of its own standard
// deviations around the peak, or by the valley to a neighbour where that is nearer. A band's
// integral is the baseline-subtracted sum over its window times the lane's half-height width (the
// lane's area across per unit of its plateau), so the soft lane edges are counted too.
//
// Molecular weights: interpolation in the logarithm of the weight between neighbouring marker
// bands, or a log-linear fit over all of them; nothing outside the marker's range.
//
// Bands are peaks: with darkBands each sample is replaced by its complement (2^bitDepth − 1) − v.
// Functions over the raster, no signals; callers run them on the GUI thread. Work buffers (the
// lanes' row profiles and the band search's, as large as the last area analysed) are kept per
// thread between calls, so a new analysis does not fault its memory in again.
#include <QRect>
#include <QVariantMap>

#include <vector>

class ImageBuffer;
class WzAnalysisArea;
class WzLane;
class WzRasterRows;

namespace WzEnhancedDetection {

struct Parameters {
    double laneSmoothing = 2.0;     // Gaussian sigma of the column profile, columns
    double edgeNoiseFactor = 9.0;   // an edge needs this many noise spreads of the derivative
    double edgeFloor = 0.01;        // ... and this fraction of the strongest edge (noise-free images)
    int minLaneWidth = 6;           // columns between the two half-height edges
    double minLaneWidthRatio = 0.35; // lanes narrower than this part of the median lane are dropped
    double maxLaneWidthRatio = 3.0;  // ... and lanes wider than this many median lanes
    double spacingNoiseFactor = 4.0; // edge threshold where the lane spacing leaves room for a lane
    double innerFraction = 0.8;     // the central part of a lane that gives its row profile
    double bandSmoothing = 1.5;     // Gaussian sigma of the row profile, rows
    int baselineWindow = 51;        // rows of the opening that follows the smear
    double bandNoiseFactor = 5.0;   // a band's height above the baseline, in noise spreads
    double bandProminence = 3.0;    // a peak must stand this many noise spreads above its valleys
    double bandFloor = 0.02;        // ... and this fraction of the lane's strongest band
    double bandWindowSigmas = 3.0;  // half-window of a band in its own standard deviations
    int minBandRows = 3;            // shortest band window
    int anchorRows = 6;             // rows averaged beyond each end of a band for its base line
    // Dark bands in light through the gel (stained protein): integrate the optical density,
    // log10 of the light around the band over the light through it, which follows the stain's
    // amount where gray does not. Off: integrate gray.
    bool opticalDensity = false;

    // Method name and every parameter, for reports and exports.
    QVariantMap toVariantMap() const;
};

struct Band {
    double centre = 0.0;   // row of the peak, sub-pixel, image coordinates
    int top = 0;           // first row of the band's window
    int bottom = 0;        // last row of the band's window
    double height = 0.0;   // peak above the baseline, row-mean units
    double sigma = 0.0;    // estimated standard deviation, rows
    double integral = 0.0; // baseline-subtracted sum over the band's window and the lane's width
};

struct Lane {
    double leftEdge = 0.0;  // half-height columns, sub-pixel, image coordinates
    double rightEdge = 0.0;
    int left = 0;           // the lane's columns (rounded edges)
    int right = 0;
    int top = 0;
    int bottom = 0;
    std::vector<Band> bands;
};

struct Result {
    std::vector<Lane> lanes;
    // The column profile shows dips rather than bumps: the area looks like the other polarity.
    bool polarityWarning = false;
};

// Lanes and bands of `area` (clipped to the raster). An invalid raster or an area under 3 × 3
// pixels after clipping gives no lanes.
Result analyse(const WzRasterRows &raster, const QRect &area, bool darkBands, const Parameters &params = Parameters());
// The bands of one lane whose columns are left…right and rows top…bottom (already clipped).
std::vector<Band> laneBands(const WzRasterRows &raster, const QRect &lane, double halfHeightWidth, bool darkBands,
                            const Parameters &params = Parameters());
// Bands of a row profile (row-mean units); `width` scales the integrals, `firstRow` the rows.
// `darkFullScale` > 0 marks a complemented profile (dark bands) of that full scale, which the
// optical-density integrals need.
std::vector<Band> bandsOfProfile(const std::vector<double> &profile, double width, int firstRow, const Parameters &params,
                                 double darkFullScale = 0.0);

// Runs `analyse` on the area's image rectangle and adds its lanes and bands to the area; each band
// is measured as usual and also carries the enhanced measurement in the dynamic properties
// "enhancedIntegral", "enhancedCentre" and "enhancedSigma" (doubles). Returns the number of lanes.
int detectLanes(WzAnalysisArea *area, const QRect &imageRect, ImageBuffer *buffer, bool darkBands,
                const Parameters &params = Parameters());
// Replaces nothing: adds the enhanced bands of `lane` (whose bands the caller has removed).
int detectBands(WzLane *lane, ImageBuffer *buffer, bool darkBands, const Parameters &params = Parameters());

// Molecular weight at `row` from marker rows (top first, increasing) and their weights: linear in
// the logarithm of the weight between neighbouring markers, or along the least-squares line of
// log-weight against row when `fit`. 0 outside the marker's range, with fewer than two usable
// markers, or with a non-positive weight.
double molecularWeight(const std::vector<double> &markerRows, const std::vector<double> &weights, double row, bool fit = false);

} // namespace WzEnhancedDetection
