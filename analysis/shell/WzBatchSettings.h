#pragma once
// What one batch run of the analysis program is asked to do, as read from its command line.
// A plain value; WzCommandLine fills and checks it, WzBatchAnalysis carries it out.
#include "WzDetectionMethod.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

struct WzBatchSettings {
    enum class Bands { FollowInvert, Dark, Bright };

    QStringList images;         // in the order given
    QString csvFile;            // one image: its CSV ("-" = standard output); empty with outDir
    QString outDir;             // several images: one "<name>.csv" per image
    std::optional<QRect> area;  // image pixels; the whole image when absent
    Bands bands = Bands::FollowInvert;
    bool imageInvert = false;   // as handed over; chooses the band polarity when bands follow it
    std::optional<int> grayLow; // display window as handed over: recorded, no effect on numbers
    std::optional<int> grayHigh;
    std::optional<int> background;         // fixed background value
    std::optional<QRect> backgroundRect;   // background measured as the mean under this rectangle
    int markerLane = 0;                    // 1-based ladder lane; 0 = no molecular weights
    QList<double> markerWeights;           // one per ladder band, top to bottom
    QString reportFile;                    // JSON report; none when empty
    WzDetectionMethod::Method method = WzDetectionMethod::Classic; // lane and band detection
    QString serverName;                    // as handed over; a batch run sends nothing

    // Bands darker than the background in the stored samples. An image handed over inverted
    // holds bright bands (it is inverted so that they show dark); one shown as stored holds dark
    // bands.
    bool blackBand() const
    {
        switch (bands) {
        case Bands::Dark:
            return true;
        case Bands::Bright:
            return false;
        case Bands::FollowInvert:
            break;
        }
        return !imageInvert;
    }
    bool subtractBackground() const { return background.has_value() || backgroundRect.has_value(); }
};
