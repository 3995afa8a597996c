#pragma once
// Composition of the displayed picture from the open image, its window table, an optional marker
// and the palette: pure functions that fill caller-owned output buffers. The image services of
// both programs call these on the GUI thread; tests call them directly.
#include "ImageBuffer.h"

#include <QColor>
#include <QImage>

#include <cstdint>
#include <vector>

namespace WzComposer {

// 256-entry pseudo-colour table.
struct Palette {
    uint8_t r[256], g[256], b[256];
    Palette(); // identity ramp
};

struct DisplayState {
    const uint8_t *grayTable = nullptr;       // 65536 entries, window of the open image
    const uint8_t *markerGrayTable = nullptr; // 65536 entries, window of the marker
    const Palette *palette = nullptr;         // null: identity ramp
    bool invert = true;
    bool showMarker = false;
    bool showChemi = true;
    bool isPseudoColor = false;
    bool overExposureHint = false;
    int overExposureHintValue = 60000;
    QRgb overExposureHintColor = 0xff000000; // invalid colour reads as black
    int low = 0;                              // current window low of the open image
};

// Per-pixel output buffers. Reused between redraws: they are only reallocated when the size changes.
struct ComposedPicture;

enum class Mode {
    None,          // nothing drawn (no raster)
    Plain,         // no overlay
    OverlayPseudo, // TIFF marker, chemi shown, pseudo colour
    OverlayGray,   // TIFF marker, chemi shown, gray
    OverlayPicture,// picture marker, chemi shown
    MarkerOnly,    // TIFF marker, chemi hidden
    PictureOnly    // picture marker, chemi hidden
};

struct ComposedPicture {
    std::vector<uint32_t> argb;          // ARGB words, alpha 255
    std::vector<uint8_t> displayGray;    // gray8 (or palette index) per pixel
    // The chemi and marker parts of an overlay with a TIFF marker (255 - c, and the marker's gray),
    // kept for saving them apart. Only fillChemiMarkerParts fills them: a redraw does not pay for
    // two more frame-sized writes that only a save reads.
    std::vector<uint8_t> invertedChemi;
    std::vector<uint8_t> markerGray;
    int width = 0;
    int height = 0;
    Mode mode = Mode::None; // what the last compose drew
};

// Reduces a picture marker to 8-bit gray at width × height (ignoring aspect ratio, fast scaling).
QImage scaledMarkerPicture(const QImage &picture, int width, int height);

// The capture program's picture. `marker` is used when it holds a raster; a marker of another
// size is sampled nearest-neighbour at the image size. `markerPicture` (8-bit gray at the image
// size, see scaledMarkerPicture) takes precedence when not null. Returns the mode drawn.
Mode compose(const ImageBuffer &image, const ImageBuffer *marker, const QImage *markerPicture,
             const DisplayState &state, ComposedPicture &out);

// Fills out.invertedChemi and out.markerGray for the picture the last compose drew from these
// inputs. False, leaving them as they are, unless that compose drew an overlay with a TIFF marker
// (Mode::OverlayGray or Mode::OverlayPseudo) at the image's size.
bool fillChemiMarkerParts(const ImageBuffer &image, const ImageBuffer &marker, const DisplayState &state,
                          ComposedPicture &out);

// One colour channel of the composite.
struct ColorChannel {
    ImageBuffer *buffer = nullptr; // may be null or hold no raster
    bool hasFile = false;          // the channel names a file
    int low = 0;
    int high = 65535;
};

// Red, green and blue channels into one picture sized by the largest extent among the channels
// that name a file. Rebuilds each channel's window table. False when no channel names a file.
bool composeColorChannels(ColorChannel channels[3], ComposedPicture &out);

// The analysis program's 8-bit picture: one gray per pixel (the view colours it).
void composeAnalysisGray(const ImageBuffer &image, const uint8_t *grayTable, const QImage *markerPicture,
                         bool showMarker, bool showChemi, bool invert, std::vector<uint8_t> &out);

} // namespace WzComposer
