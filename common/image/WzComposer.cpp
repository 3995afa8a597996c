#include "WzComposer.h"

#include "WzGrayTable.h"

#include <QDebug>

#include <algorithm>
#include <thread>

namespace WzComposer {

namespace {

constexpr uint32_t kOpaque = 0xff000000u;

inline uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) { return kOpaque | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }

const Palette &identityPalette()
{
    static const Palette p;
    return p;
}

template <typename T> void ensureSize(std::vector<T> &v, size_t n)
{
    if (v.size() != n)
        v.assign(n, T());
}

// Raw sample source over a raster of 8 or 16 bits; count is the number of samples it holds.
struct Samples {
    const uint16_t *d16 = nullptr;
    const uint8_t *d8 = nullptr;
    quint64 count = 0;
    inline int at(quint64 i) const { return d16 ? d16[i] : d8[i]; }
};

Samples samplesOf(const ImageBuffer &b)
{
    Samples s;
    if (!b.buffer)
        return s;
    if (b.bitDepth == 16) {
        s.d16 = reinterpret_cast<const uint16_t *>(b.buffer.get());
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
        return sameSize ? samples.at(i) : samples.at(rowStart[size_t(y)] + colMap[size_t(x)]);
    }
};

// Runs f(begin, end) over [0, count) split across the processor's cores for large frames.
// Each part writes only its own range of the output, so the parts need no lock.
template <typename F> void splitWork(quint64 count, F f)
{
    const unsigned cores = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    if (cores == 1 || count < 4096) {
        f(quint64(0), count);
        return;
    }
    std::vector<std::thread> helpers;
    const quint64 part = (count + cores - 1) / cores;
    for (unsigned k = 1; k < cores; ++k) {
        const quint64 b = std::min(count, part * k), e = std::min(count, part * (k + 1));
        if (b < e)
            helpers.emplace_back([=] { f(b, e); });
    }
    f(0, std::min(count, part));
    for (std::thread &t : helpers)
        t.join();
}

template <typename T>
void plainLoop(const T *src, quint64 n, const uint8_t *lut8, const uint32_t *colour, int hintFrom, uint32_t K,
               uint32_t *argb, uint8_t *gray)
{
    splitWork(n, [=](quint64 b, quint64 e) {
    for (quint64 i = b; i < e; ++i) {
        const int v = src[i];
        const uint8_t k = lut8[v];
        gray[i] = k;
        argb[i] = v >= hintFrom ? K : colour[k];
    }
    });
}

// The chemi-over-marker loops, specialised on the sample types and on whether the marker
// has the image's size (the usual case: one index for both rasters).
struct OverlayArgs {
    const uint8_t *table, *mtable;
    const uint32_t *pseudo; // [m * 256 + c] → colour, pseudo-colour mode only
    int w, h, low, E;
    bool hint;
    uint32_t K;
    uint32_t *argb;
    uint8_t *gray, *inv, *mg;
};

template <bool Pseudo, bool SameSize, typename TI, typename TM>
void overlayLoop(const TI *img, const TM *mk, const MarkerSampler &ms, const OverlayArgs &a)
{
    // The hint threshold as "v >= from": strictly greater in the pseudo-colour mode.
    const int hintFrom = !a.hint ? 65536 : Pseudo ? std::max(a.E + 1, 0) : std::max(a.E, 0);
    splitWork(quint64(a.h), [=, &ms, &a](quint64 rowBegin, quint64 rowEnd) {
    for (int y = int(rowBegin); y < int(rowEnd); ++y) {
        const quint64 base = quint64(y) * quint64(a.w);
        const TM *mrow = SameSize ? mk + base : mk + ms.rowStart[size_t(y)];
        for (int x = 0; x < a.w; ++x) {
            const quint64 i = base + quint64(x);
            const int v = img[i];
            const int c = a.table[v];
            const int m = a.mtable[SameSize ? mrow[x] : mrow[ms.colMap[size_t(x)]]];
            uint32_t colour;
            if (Pseudo) {
                colour = a.pseudo[(m << 8) | c];
                a.gray[i] = uint8_t(c);
            } else {
                const int d = std::max(v >= a.low ? m - c : m, 0);
                colour = rgb(uint8_t(d), uint8_t(d), uint8_t(d));
                a.gray[i] = uint8_t(d);
            }
            a.argb[i] = v >= hintFrom ? a.K : colour;
            a.inv[i] = uint8_t(255 - c);
            a.mg[i] = uint8_t(m);
        }
    }
    });
}

template <bool Pseudo, typename TI>
void overlayDispatch(const TI *img, const MarkerSampler &ms, const OverlayArgs &a)
{
    const Samples &mk = ms.samples;
    if (ms.sameSize)
        mk.d16 ? overlayLoop<Pseudo, true>(img, mk.d16, ms, a) : overlayLoop<Pseudo, true>(img, mk.d8, ms, a);
    else
        mk.d16 ? overlayLoop<Pseudo, false>(img, mk.d16, ms, a) : overlayLoop<Pseudo, false>(img, mk.d8, ms, a);
}

// Pseudo-colour over the marker for every (marker gray m, signal c): the signal is the opacity,
// so c = 0 keeps the marker and c = 255 shows palette entry 0 in full.
void buildPseudoOverlayTable(const Palette &pal, std::vector<uint32_t> &lut)
{
    lut.resize(65536);
    for (int c = 0; c < 256; ++c) {
        const int op = c + 1;
        const int k = 255 - c;
        for (int m = 0; m < 256; ++m) {
            const int b0 = m * (256 - op);
            lut[size_t((m << 8) | c)] = rgb(uint8_t((b0 + op * pal.r[k]) >> 8), uint8_t((b0 + op * pal.g[k]) >> 8),
                                            uint8_t((b0 + op * pal.b[k]) >> 8));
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
    QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    if (gray.width() != width || gray.height() != height)
        gray = gray.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return gray;
}

Mode compose(const ImageBuffer &image, const ImageBuffer *marker, const QImage *markerPicture,
             const DisplayState &st, ComposedPicture &out)
{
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
    const uint32_t K = kOpaque | (st.overExposureHintColor & 0x00ffffffu);

    const bool pictureMarker = markerPicture != nullptr && !markerPicture->isNull();
    const bool tiffMarker = !pictureMarker && marker && holdsRaster(*marker) && st.markerGrayTable;
    const bool overlay = st.showMarker && (pictureMarker || tiffMarker);

    out.width = w;
    out.height = h;
    ensureSize(out.argb, n);
    ensureSize(out.displayGray, n);
    uint32_t *argb = out.argb.data();
    uint8_t *gray = out.displayGray.data();

    if (!overlay) {
        // Per pixel: one lookup in the window table (folded with the inversion), one in a
        // 256-entry colour table, one compare for the hint.
        const int entries = img.d16 ? 65536 : 256;
        static thread_local std::vector<uint8_t> lut8;
        lut8.resize(65536);
        uint32_t colour[256];
        for (int k = 0; k < 256; ++k)
            colour[k] = rgb(pal.r[k], pal.g[k], pal.b[k]);
        for (int v = 0; v < entries; ++v)
            lut8[size_t(v)] = st.invert ? uint8_t(255 - table[v]) : table[v];
        const int hintFrom = hint ? std::max(E, 0) : 65536;
        if (img.d16)
            plainLoop(img.d16, n, lut8.data(), colour, hintFrom, K, argb, gray);
        else
            plainLoop(img.d8, n, lut8.data(), colour, hintFrom, K, argb, gray);
        return Mode::Plain;
    }

    if (pictureMarker) {
        const QImage &pic = *markerPicture;
        const bool fits = pic.format() == QImage::Format_Grayscale8 && pic.width() == w && pic.height() == h;
        const QImage scaled = fits ? pic : scaledMarkerPicture(pic, w, h);
        for (int y = 0; y < h; ++y) {
            const uint8_t *prow = scaled.isNull() ? nullptr : scaled.constScanLine(y);
            const quint64 base = quint64(y) * w;
            for (int x = 0; x < w; ++x) {
                const quint64 i = base + quint64(x);
                const int p = prow ? prow[x] : 0;
                if (st.showChemi) {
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

    ensureSize(out.invertedChemi, n);
    ensureSize(out.markerGray, n);
    uint8_t *inv = out.invertedChemi.data();
    uint8_t *mg = out.markerGray.data();
    const bool pseudo = st.isPseudoColor;
    static thread_local std::vector<uint32_t> pseudoLut;
    if (pseudo)
        buildPseudoOverlayTable(pal, pseudoLut);
    const OverlayArgs args{table, mtable, pseudoLut.data(), w, h, st.low, E, hint, K, argb, gray, inv, mg};
    if (img.d16)
        pseudo ? overlayDispatch<true>(img.d16, ms, args) : overlayDispatch<false>(img.d16, ms, args);
    else
        pseudo ? overlayDispatch<true>(img.d8, ms, args) : overlayDispatch<false>(img.d8, ms, args);
    return pseudo ? Mode::OverlayPseudo : Mode::OverlayGray;
}

bool composeColorChannels(ColorChannel channels[3], ComposedPicture &out)
{
    int W = 0, H = 0;
    bool any = false;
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
    for (int c = 0; c < 3; ++c)
        if (channels[c].buffer && channels[c].buffer->hasRaster())
            channels[c].buffer->updateGray16Table(channels[c].low, channels[c].high);

    const quint64 n = quint64(W) * quint64(H);
    out.width = W;
    out.height = H;
    ensureSize(out.argb, n);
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
    const bool overlay = showMarker && markerPicture && !markerPicture->isNull();
    if (overlay) {
        const QImage scaled = scaledMarkerPicture(*markerPicture, w, h);
        for (int y = 0; y < h; ++y) {
            const uint8_t *prow = scaled.constScanLine(y);
            const quint64 base = quint64(y) * w;
            for (int x = 0; x < w; ++x) {
                const quint64 i = base + quint64(x);
                const int p = prow[x];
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
