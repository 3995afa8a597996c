#include "WzComposer.h"

#include "WzGrayTable.h"

#include <QDebug>

#include <algorithm>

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
        // One table lookup per pixel: the raw value maps straight to colour and gray.
        const int entries = img.d16 ? 65536 : 256;
        static thread_local std::vector<uint32_t> lut32;
        static thread_local std::vector<uint8_t> lut8;
        lut32.resize(65536);
        lut8.resize(65536);
        for (int v = 0; v < entries; ++v) {
            const uint8_t c = table[v];
            const uint8_t k = st.invert ? uint8_t(255 - c) : c;
            lut8[size_t(v)] = k;
            lut32[size_t(v)] = (hint && v >= E) ? K : rgb(pal.r[k], pal.g[k], pal.b[k]);
        }
        const uint32_t *l32 = lut32.data();
        const uint8_t *l8 = lut8.data();
        if (img.d16) {
            const uint16_t *src = img.d16;
            for (quint64 i = 0; i < n; ++i) {
                const uint16_t v = src[i];
                argb[i] = l32[v];
                gray[i] = l8[v];
            }
        } else {
            const uint8_t *src = img.d8;
            for (quint64 i = 0; i < n; ++i) {
                const uint8_t v = src[i];
                argb[i] = l32[v];
                gray[i] = l8[v];
            }
        }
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
    if (st.isPseudoColor) {
        for (int y = 0; y < h; ++y) {
            const quint64 base = quint64(y) * w;
            for (int x = 0; x < w; ++x) {
                const quint64 i = base + quint64(x);
                const int v = img.at(i);
                const int c = table[v];
                const int m = mtable[ms.at(y, x, i)];
                // The signal is the opacity: c = 0 keeps the marker, c = 255 shows palette entry 0.
                const int a = c + 1;
                const int b0 = m * (256 - a);
                const int k = 255 - c;
                argb[i] = (hint && v > E) ? K
                                          : rgb(uint8_t((b0 + a * pal.r[k]) >> 8), uint8_t((b0 + a * pal.g[k]) >> 8),
                                                uint8_t((b0 + a * pal.b[k]) >> 8));
                gray[i] = uint8_t(c);
                inv[i] = uint8_t(255 - c);
                mg[i] = uint8_t(m);
            }
        }
        return Mode::OverlayPseudo;
    }
    for (int y = 0; y < h; ++y) {
        const quint64 base = quint64(y) * w;
        for (int x = 0; x < w; ++x) {
            const quint64 i = base + quint64(x);
            const int v = img.at(i);
            const int c = table[v];
            const int m = mtable[ms.at(y, x, i)];
            const int d = std::max(v >= st.low ? m - c : m, 0);
            argb[i] = (hint && v >= E) ? K : rgb(uint8_t(d), uint8_t(d), uint8_t(d));
            gray[i] = uint8_t(d);
            inv[i] = uint8_t(255 - c);
            mg[i] = uint8_t(m);
        }
    }
    return Mode::OverlayGray;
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
