/*
 * Turns an image raster, optionally with a marker raster or marker picture, into an ARGB picture
 * and a per-pixel display gray. composeInto() picks one mode from the display state: plain image,
 * marker alone, or chemi over marker in gray or pseudo colour. Each mode first builds
 * per-raw-value tables, so that per-pixel work is lookups. Row or run kernels then do that work,
 * split over up to four threads for large frames. fillChemiMarkerParts() can add two extra layers
 * after an overlay; composeColorChannels() and composeAnalysisGray() are separate paths.
 */
#include "WzComposer.h"

#include "WzComposeKernels.h"
#include "WzGrayTable.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <thread>

namespace WzComposer {

namespace {

constexpr uint32_t kOpaque = 0xff000000u;

inline uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) { return kOpaque | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }

// Used when the display state gives no palette; the default Palette maps i to (i, i, i).
const Palette &identityPalette()
{
    static const Palette p;
    return p;
}

template <typename T> void ensureSize(std::vector<T> &v, size_t n)
{
    // Reallocates and zero-fills only when the size changes. A same-size vector keeps its old
    // contents, which the callers overwrite.
    if (v.size() != n)
        v.assign(n, T());
}

// Raw sample source over a raster of 8 or 16 bits; count is the number of samples it holds.
struct Samples {
    const uint16_t *d16 = nullptr;
    const uint8_t *d8 = nullptr;
    quint64 count = 0;
    // d16 set means 16-bit, otherwise d8 is read, so callers first check that one of them is
    // non-null.
    inline int at(quint64 i) const { return d16 ? d16[i] : d8[i]; }
};

Samples samplesOf(const ImageBuffer &b)
{
    Samples s;
    if (!b.buffer)
        return s;
    if (b.bitDepth == 16) {
        s.d16 = reinterpret_cast<const uint16_t *>(b.buffer.get());
        // Counts come from bufferSize rather than width and height, so holdsRaster() can compare
        // the two.
        s.count = b.bufferSize / 2;
    } else if (b.bitDepth == 8) {
        s.d8 = b.buffer.get();
        s.count = b.bufferSize;
    }
    return s;
}

// True when the buffer holds at least width × height samples of its depth.
bool holdsRaster(const ImageBuffer &b)
{
    const Samples s = samplesOf(b);
    // Example: a 100 × 50 16-bit image needs at least 10,000 bytes, so that count ≥ 5,000.
    return (s.d16 || s.d8) && b.width > 0 && b.height > 0 && s.count >= quint64(b.width) * b.height;
}

// Index of the marker sample shown at each image column / row (nearest neighbour when sizes differ).
struct MarkerSampler {
    Samples samples;
    std::vector<quint32> colMap;
    std::vector<quint64> rowStart;
    bool sameSize = false;

    MarkerSampler(const ImageBuffer &marker, int w, int h) : samples(samplesOf(marker))
    {
        sameSize = int(marker.width) == w && int(marker.height) == h;
        if (sameSize)
            return;
        colMap.resize(size_t(w));
        rowStart.resize(size_t(h));
        for (int x = 0; x < w; ++x)
            colMap[size_t(x)] = quint32(quint64(x) * marker.width / quint64(w));
        for (int y = 0; y < h; ++y)
            rowStart[size_t(y)] = quint64(quint64(y) * marker.height / quint64(h)) * marker.width;
    }
    inline int at(int y, int x, quint64 i) const
    {
        // With equal sizes the image index i is also the marker index.
        return sameSize ? samples.at(i) : samples.at(rowStart[size_t(y)] + colMap[size_t(x)]);
    }
};

// Runs f(begin, end) over [0, count) split across the processor's cores when the frame has
// `pixels` pixels or more than a small preview. Each part writes only its own range of the
// output, so the parts need no lock.
template <typename F> void splitWork(quint64 count, quint64 pixels, F f)
{
    // At most four threads, the caller being one of them. hardware_concurrency() may return 0,
    // which max turns into 1.
    const unsigned cores = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    // Frames smaller than 512 × 512 (262,144 pixels) run entirely on the calling thread.
    if (cores == 1 || pixels < (1u << 18) || count < cores) {
        f(quint64(0), count);
        return;
    }
    std::vector<std::thread> helpers;
    // Example: 1000 rows on 4 cores give parts of 250. The helpers take 250–500, 500–750 and
    // 750–1000, and the caller takes 0–250.
    const quint64 part = (count + cores - 1) / cores;
    for (unsigned k = 1; k < cores; ++k) {
        const quint64 b = std::min(count, part * k), e = std::min(count, part * (k + 1));
        if (b < e)
            helpers.emplace_back([=] { f(b, e); });
    }
    // The caller does the first part itself, then waits for every helper before returning.
    f(0, std::min(count, part));
    for (std::thread &t : helpers)
        t.join();
}

// The chemi-over-marker rows. The first pass does the per-pixel table lookups (specialised on
// the sample types and on whether the marker has the image's size, the usual case); the kernel
// then combines them for the whole row.
struct OverlayArgs {
    const uint8_t *mtable;
    // Gray overlay, per raw value: c shown | hint mask << 8.
    // Pseudo colour, per (m << 8 | c): the colour; from 65536 on: the hint colour.
    const uint32_t *info;
    const uint16_t *cHintOf; // pseudo colour, per raw value: c | hint << 8
    int w, h;
    uint32_t K;
    uint32_t *argb;
    uint8_t *gray;
};

template <bool Pseudo, bool SameSize, typename TI, typename TM>
void overlayRows(const TI *img, const TM *mk, const MarkerSampler &ms, const OverlayArgs &a, int rowBegin, int rowEnd)
{
    // Scratch rows are sized for one mode only; the other mode's vectors stay empty.
    std::vector<uint8_t> markerRow(Pseudo ? 0 : size_t(a.w));
    std::vector<uint16_t> cHint(Pseudo ? 0 : size_t(a.w));
    std::vector<uint32_t> colours(Pseudo ? size_t(a.w) : 0);
    // Locals, not a's fields: the byte stores below may alias anything, and would make the
    // compiler reload every field per pixel.
    const uint8_t *const mtable = a.mtable;
    const uint32_t *const info = a.info;
    const int w = a.w;
    const uint16_t *const cHintOf = a.cHintOf;
    const quint32 *const colMap = ms.colMap.data();
    uint8_t *const mg = markerRow.data();
    uint16_t *const ch = cHint.data();
    uint32_t *const col = colours.data();
    for (int y = rowBegin; y < rowEnd; ++y) {
        const quint64 base = quint64(y) * quint64(w);
        const TI *row = img + base;
        // For a resized marker the row start comes from the sampler, and columns go through
        // colMap.
        const TM *mrow = SameSize ? mk + base : mk + ms.rowStart[size_t(y)];
        uint8_t *gray = a.gray + base;
        for (int x = 0; x < w; ++x) {
            const unsigned v = row[x];
            const unsigned m = mtable[SameSize ? mrow[x] : mrow[colMap[x]]];
            if (Pseudo) {
                // t: c, and the hint in bit 8, which selects the table's all-hint half.
                const unsigned t = cHintOf[v];
                gray[x] = uint8_t(t);
                // Index example: c = 200, m = 30, no hint gives 30 × 256 + 200 = 7,880. With the
                // hint bit set the index is 65,536 or more, which reads K.
                col[x] = info[((t & 0x100) << 8) | (m << 8) | (t & 0xff)];
            } else {
                mg[x] = uint8_t(m);
                // Low byte c, high byte 0xff where hinted; grayOverlay splits them again.
                ch[x] = uint16_t(info[v]);
            }
        }
        if (Pseudo)
            WzComposeKernels::streamCopy(col, size_t(w), a.argb + base);
        else
            WzComposeKernels::grayOverlay(ch, mg, size_t(w), a.K, gray, a.argb + base);
    }
}

template <bool Pseudo, typename TI>
void overlayDispatch(const TI *img, const MarkerSampler &ms, const OverlayArgs &a)
{
    splitWork(quint64(a.h), quint64(a.w) * quint64(a.h), [&](quint64 b, quint64 e) {
        const Samples &mk = ms.samples;
        if (ms.sameSize)
            mk.d16 ? overlayRows<Pseudo, true>(img, mk.d16, ms, a, int(b), int(e))
                   : overlayRows<Pseudo, true>(img, mk.d8, ms, a, int(b), int(e));
        else
            mk.d16 ? overlayRows<Pseudo, false>(img, mk.d16, ms, a, int(b), int(e))
                   : overlayRows<Pseudo, false>(img, mk.d8, ms, a, int(b), int(e));
        // Each thread, the caller included, fences its own streaming stores before splitWork joins
        // the helpers.
        WzComposeKernels::finishStores();
    });
}

// Pseudo-colour over the marker for every (m << 8 | c): the signal is the opacity, so c = 0 keeps
// the marker and c = 255 shows palette entry 0 in full.
void buildPseudoOverlayTable(const Palette &pal, uint32_t *lut)
{
    for (int c = 0; c < 256; ++c) {
        // Opacity a runs from 1 to 256. At c = 255 the base is 0 and the colour is palette entry 0
        // in full; at c = 0 it is (255·m + one palette share) >> 8, nearly the marker.
        const int a = c + 1;
        // The palette is read in reverse, so a stronger signal picks a lower entry.
        const int k = 255 - c;
        for (int m = 0; m < 256; ++m) {
            const int base = m * (256 - a);
            lut[(m << 8) | c] = rgb(uint8_t((base + a * pal.r[k]) >> 8), uint8_t((base + a * pal.g[k]) >> 8),
                                    uint8_t((base + a * pal.b[k]) >> 8));
        }
    }
}

} // namespace

Palette::Palette()
{
    for (int i = 0; i < 256; ++i)
        r[i] = g[i] = b[i] = uint8_t(i);
}

QImage scaledMarkerPicture(const QImage &picture, int width, int height)
{
    if (picture.isNull() || width <= 0 || height <= 0)
        return QImage();
    // Always converted to 8-bit gray. It is rescaled, nearest neighbour and ignoring the aspect
    // ratio, only when the size differs.
    QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    if (gray.width() != width || gray.height() != height)
        gray = gray.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return gray;
}

namespace {

Mode composeInto(const ImageBuffer &image, const ImageBuffer *marker, const QImage *markerPicture,
                 const DisplayState &st, ComposedPicture &out)
{
    // Returns None and leaves out unwritten when the image raster or its table is missing.
    if (!holdsRaster(image) || !st.grayTable)
        return Mode::None;
    const int w = int(image.width);
    const int h = int(image.height);
    const quint64 n = quint64(w) * quint64(h);
    const Palette &pal = st.palette ? *st.palette : identityPalette();
    const uint8_t *table = st.grayTable;
    const Samples img = samplesOf(image);
    const bool hint = st.overExposureHint;
    const int E = st.overExposureHintValue;
    // The hint colour is forced opaque; only its RGB bits are kept.
    const uint32_t K = kOpaque | (st.overExposureHintColor & 0x00ffffffu);

    const bool pictureMarker = markerPicture != nullptr && !markerPicture->isNull();
    // A non-null marker picture takes precedence over a marker raster.
    const bool tiffMarker = !pictureMarker && marker && holdsRaster(*marker) && st.markerGrayTable;
    const bool overlay = st.showMarker && (pictureMarker || tiffMarker);

    out.width = w;
    out.height = h;
    ensureSize(out.argb, n);
    ensureSize(out.displayGray, n);
    uint32_t *argb = out.argb.data();
    uint8_t *gray = out.displayGray.data();

    if (!overlay) {
        // Per pixel: one lookup for the display gray (window folded with the inversion) and one
        // for the colour (palette and hint folded in).
        const int entries = img.d16 ? 65536 : 256;
        // These per-thread tables are reused between calls on one thread, and every entry the
        // image can index is rewritten each call.
        static thread_local std::vector<uint8_t> lut8;
        static thread_local std::vector<uint32_t> lut32;
        lut8.resize(65536);
        lut32.resize(65536);
        // 65536 lies past every sample, so with the hint off no value is hinted; a negative E
        // hints every value.
        const int hintFrom = hint ? std::max(E, 0) : 65536;
        for (int v = 0; v < entries; ++v) {
            const uint8_t k = st.invert ? uint8_t(255 - table[v]) : table[v];
            lut8[size_t(v)] = k;
            // Example: hint on with E = 60000 makes raw 60000 show K, while raw 59999 shows its
            // palette colour at its windowed gray.
            lut32[size_t(v)] = v >= hintFrom ? K : rgb(pal.r[k], pal.g[k], pal.b[k]);
        }
        const uint8_t *l8 = lut8.data();
        const uint32_t *l32 = lut32.data();
        // Flat runs are split across threads, and each part writes only [b, e) of gray and argb.
        splitWork(n, n, [=](quint64 b, quint64 e) {
            if (img.d16)
                WzComposeKernels::mapPlain(img.d16 + b, size_t(e - b), l8, l32, gray + b, argb + b);
            else
                WzComposeKernels::mapPlain(img.d8 + b, size_t(e - b), l8, l32, gray + b, argb + b);
            WzComposeKernels::finishStores();
        });
        return Mode::Plain;
    }

    if (pictureMarker) {
        const QImage &pic = *markerPicture;
        const bool fits = pic.format() == QImage::Format_Grayscale8 && pic.width() == w && pic.height() == h;
        // The picture is used as it is when it is already 8-bit gray at the image's size.
        const QImage scaled = fits ? pic : scaledMarkerPicture(pic, w, h);
        for (int y = 0; y < h; ++y) {
            // A failed scale gives a null image, and then every marker value reads as 0.
            const uint8_t *prow = scaled.isNull() ? nullptr : scaled.constScanLine(y);
            const quint64 base = quint64(y) * w;
            for (int x = 0; x < w; ++x) {
                const quint64 i = base + quint64(x);
                const int p = prow ? prow[x] : 0;
                if (st.showChemi) {
                    // Chemi is shown as the marker darkened by the windowed signal, clamped at 0,
                    // then coloured through the palette.
                    const int d = std::max(p - int(table[img.at(i)]), 0);
                    argb[i] = rgb(pal.r[d], pal.g[d], pal.b[d]);
                    gray[i] = uint8_t(d);
                } else {
                    argb[i] = rgb(uint8_t(p), uint8_t(p), uint8_t(p));
                    gray[i] = uint8_t(p);
                }
            }
        }
        return st.showChemi ? Mode::OverlayPicture : Mode::PictureOnly;
    }

    // TIFF marker.
    const MarkerSampler ms(*marker, w, h);
    const uint8_t *mtable = st.markerGrayTable;
    if (!st.showChemi) {
        for (int y = 0; y < h; ++y) {
            const quint64 base = quint64(y) * w;
            for (int x = 0; x < w; ++x) {
                const quint64 i = base + quint64(x);
                const uint8_t m = mtable[ms.at(y, x, i)];
                argb[i] = rgb(m, m, m);
                gray[i] = m;
            }
        }
        return Mode::MarkerOnly;
    }

    const bool pseudo = st.isPseudoColor;
    // The hint compares the raw value: strictly greater in the pseudo-colour mode, at least E in
    // the gray one.
    const int hintFrom = !hint ? 65536 : pseudo ? std::max(E + 1, 0) : std::max(E, 0);
    // Sized once per thread: 65536 gray entries, and 131072 pseudo entries whose upper half holds
    // the hint colour.
    static thread_local std::vector<uint32_t> grayInfo(65536), pseudoInfo(2 * 65536);
    static thread_local std::vector<uint16_t> cHintOf(65536);
    std::vector<uint32_t> &info = pseudo ? pseudoInfo : grayInfo;
    if (pseudo) {
        // The colour of every (marker gray m, signal c), rebuilt only when the palette changes.
        static thread_local Palette builtFor;
        static thread_local bool built = false;
        // The palette is compared bytewise with the one last built on this thread, so the
        // 65536-entry colour table is rebuilt only when it changes.
        if (!built || std::memcmp(&builtFor, &pal, sizeof(Palette)) != 0) {
            buildPseudoOverlayTable(pal, info.data());
            builtFor = pal;
            built = true;
        }
        // The hint half is refilled on every call because K can change while the palette stays the
        // same.
        std::fill(info.begin() + 65536, info.end(), K);
        const int entries = img.d16 ? 65536 : 256;
        for (int v = 0; v < entries; ++v)
            cHintOf[size_t(v)] = uint16_t(table[v] | (v >= hintFrom ? 0x100u : 0u));
    } else {
        // Per raw value: c, or 0 below the window's low end (the marker shows unchanged there),
        // and the hint mask.
        const int entries = img.d16 ? 65536 : 256;
        for (int v = 0; v < entries; ++v) {
            // Below the window's low end c is 0, so the kernel's m − c leaves the marker unchanged
            // there.
            const uint32_t cShown = v >= st.low ? table[v] : 0u;
            info[size_t(v)] = cShown | (v >= hintFrom ? 0xff00u : 0u);
        }
    }
    // The tables live in this thread's storage; helper threads only read them while splitWork
    // runs.
    const OverlayArgs args{mtable, info.data(), cHintOf.data(), w, h, K, argb, gray};
    if (img.d16)
        pseudo ? overlayDispatch<true>(img.d16, ms, args) : overlayDispatch<false>(img.d16, ms, args);
    else
        pseudo ? overlayDispatch<true>(img.d8, ms, args) : overlayDispatch<false>(img.d8, ms, args);
    return pseudo ? Mode::OverlayPseudo : Mode::OverlayGray;
}

} // namespace

Mode compose(const ImageBuffer &image, const ImageBuffer *marker, const QImage *markerPicture,
             const DisplayState &st, ComposedPicture &out)
{
    // The mode is recorded in out so that fillChemiMarkerParts() can check it afterwards.
    out.mode = composeInto(image, marker, markerPicture, st, out);
    return out.mode;
}

bool fillChemiMarkerParts(const ImageBuffer &image, const ImageBuffer &marker, const DisplayState &st,
                          ComposedPicture &out)
{
    // Works only after a marker-raster overlay at this same image size; anything else returns
    // false and leaves out unchanged.
    if ((out.mode != Mode::OverlayGray && out.mode != Mode::OverlayPseudo) || !holdsRaster(image)
        || !holdsRaster(marker) || !st.grayTable || !st.markerGrayTable || int(image.width) != out.width
        || int(image.height) != out.height)
        return false;
    const int w = out.width, h = out.height;
    const quint64 n = quint64(w) * quint64(h);
    ensureSize(out.invertedChemi, n);
    ensureSize(out.markerGray, n);
    const Samples img = samplesOf(image);
    const MarkerSampler ms(marker, w, h);
    for (int y = 0; y < h; ++y) {
        const quint64 base = quint64(y) * quint64(w);
        for (int x = 0; x < w; ++x) {
            const quint64 i = base + quint64(x);
            // Inverted chemi uses the window table alone, with no palette or hint.
            out.invertedChemi[i] = uint8_t(255 - st.grayTable[img.at(i)]);
            out.markerGray[i] = st.markerGrayTable[ms.at(y, x, i)];
        }
    }
    return true;
}

bool composeColorChannels(ColorChannel channels[3], ComposedPicture &out)
{
    int W = 0, H = 0;
    bool any = false;
    // The canvas takes the largest width and largest height among the channels that have a file.
    for (int c = 0; c < 3; ++c) {
        if (!channels[c].hasFile)
            continue;
        any = true;
        if (channels[c].buffer) {
            W = std::max(W, int(channels[c].buffer->width));
            H = std::max(H, int(channels[c].buffer->height));
        }
    }
    if (!any)
        return false;
    // Each loaded channel gets its own window before its grays are read.
    for (int c = 0; c < 3; ++c)
        if (channels[c].buffer && channels[c].buffer->hasRaster())
            channels[c].buffer->updateGray16Table(channels[c].low, channels[c].high);

    const quint64 n = quint64(W) * quint64(H);
    out.width = W;
    out.height = H;
    ensureSize(out.argb, n);
    // Starts as opaque black, so a channel without a raster contributes 0 to its colour.
    std::fill(out.argb.begin(), out.argb.end(), kOpaque);
    for (int c = 0; c < 3; ++c) {
        ImageBuffer *b = channels[c].buffer;
        if (!b || !b->hasRaster())
            continue;
        const int shift = 16 - 8 * c; // red 16, green 8, blue 0
        const int cw = std::min(int(b->width), W);
        const int ch = std::min(int(b->height), H);
        for (int y = 0; y < ch; ++y) {
            uint32_t *row = out.argb.data() + quint64(y) * W;
            for (int x = 0; x < cw; ++x) {
                uint8_t g = 0;
                // A smaller channel covers only its own top-left area; displayGrayAt() also
                // refuses pixels outside its raster.
                if (b->displayGrayAt(uint32_t(y), uint32_t(x), g))
                    row[x] |= uint32_t(g) << shift;
            }
        }
    }
    return true;
}

void composeAnalysisGray(const ImageBuffer &image, const uint8_t *grayTable, const QImage *markerPicture,
                         bool showMarker, bool showChemi, bool invert, std::vector<uint8_t> &out)
{
    if (!holdsRaster(image) || !grayTable) {
        out.clear();
        return;
    }
    const int w = int(image.width);
    const int h = int(image.height);
    const quint64 n = quint64(w) * quint64(h);
    ensureSize(out, n);
    const Samples img = samplesOf(image);
    // Only a non-null marker picture can be overlaid here; there is no marker-raster case.
    const bool overlay = showMarker && markerPicture && !markerPicture->isNull();
    if (overlay) {
        const QImage scaled = scaledMarkerPicture(*markerPicture, w, h);
        for (int y = 0; y < h; ++y) {
            const uint8_t *prow = scaled.constScanLine(y);
            const quint64 base = quint64(y) * w;
            for (int x = 0; x < w; ++x) {
                const quint64 i = base + quint64(x);
                const int p = prow[x];
                // With chemi shown, the marker is darkened by the windowed signal. invert applies
                // only when there is no overlay.
                out[i] = uint8_t(showChemi ? std::max(p - int(grayTable[img.at(i)]), 0) : p);
            }
        }
        return;
    }
    for (quint64 i = 0; i < n; ++i) {
        const uint8_t c = grayTable[img.at(i)];
        out[i] = invert ? uint8_t(255 - c) : c;
    }
}

} // namespace WzComposer
