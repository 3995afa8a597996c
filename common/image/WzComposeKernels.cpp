/*
 * Writes a run of ARGB words and display grays per pixel from tables that are already prepared.
 * With SSE2, each loop first goes pixel by pixel until argb is 16-byte aligned, because a
 * streaming store needs an aligned address. It then writes four words per store and finishes the
 * remainder in scalar code. Streaming stores are weakly ordered, so finishStores() must run after
 * a thread's last kernel call.
 */
#include "WzComposeKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define WZ_COMPOSE_SSE2 1
#endif

namespace WzComposeKernels {

namespace {

constexpr uint32_t kOpaque = 0xff000000u;

// Example: d = 0x40 gives 0xff404040, an opaque gray with R = G = B = d.
inline uint32_t grayWord(uint32_t d) { return kOpaque | d * 0x010101u; }

inline bool aligned16(const void *p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

// Scalar forms: heads and tails of the vector loops, and the whole run without SSE2.
inline void grayOverlayScalar(const uint16_t *cHint, const uint8_t *m, size_t b, size_t e, uint32_t K, uint8_t *gray,
                              uint32_t *argb)
{
    for (size_t i = b; i < e; ++i) {
        const int c = cHint[i] & 0xff;
        // Subtraction clamped at 0, matching the vector path's _mm_subs_epu8.
        const int d = m[i] > c ? m[i] - c : 0;
        gray[i] = uint8_t(d);
        // In this scalar path any nonzero high byte selects K.
        argb[i] = (cHint[i] >> 8) ? K : grayWord(uint32_t(d));
    }
}

template <typename T>
void mapPlainT(const T *src, size_t n, const uint8_t *lut8, const uint32_t *lut32, uint8_t *gray, uint32_t *argb)
{
    size_t i = 0;
#ifdef WZ_COMPOSE_SSE2
    // Head: scalar until argb + i is aligned. gray needs no alignment because its stores are
    // ordinary ones.
    for (; i < n && !aligned16(argb + i); ++i) {
        gray[i] = lut8[src[i]];
        argb[i] = lut32[src[i]];
    }
    for (; i + 4 <= n; i += 4) {
        // The table lookups stay scalar. Only the four ARGB words are gathered into one register,
        // with v0 in the lowest lane so it lands at argb[i].
        const unsigned v0 = src[i], v1 = src[i + 1], v2 = src[i + 2], v3 = src[i + 3];
        gray[i] = lut8[v0];
        gray[i + 1] = lut8[v1];
        gray[i + 2] = lut8[v2];
        gray[i + 3] = lut8[v3];
        _mm_stream_si128(reinterpret_cast<__m128i *>(argb + i),
                         _mm_set_epi32(int(lut32[v3]), int(lut32[v2]), int(lut32[v1]), int(lut32[v0])));
    }
#endif
    for (; i < n; ++i) {
        gray[i] = lut8[src[i]];
        argb[i] = lut32[src[i]];
    }
}

} // namespace

void mapPlain(const uint16_t *src, size_t n, const uint8_t *lut8, const uint32_t *lut32, uint8_t *gray, uint32_t *argb)
{
    mapPlainT(src, n, lut8, lut32, gray, argb);
}

void mapPlain(const uint8_t *src, size_t n, const uint8_t *lut8, const uint32_t *lut32, uint8_t *gray, uint32_t *argb)
{
    mapPlainT(src, n, lut8, lut32, gray, argb);
}

void grayOverlay(const uint16_t *cHint, const uint8_t *m, size_t n, uint32_t K, uint8_t *gray, uint32_t *argb)
{
    size_t i = 0;
#ifdef WZ_COMPOSE_SSE2
    while (i < n && !aligned16(argb + i))
        ++i;
    // The head pixels passed over by the alignment search are written here in scalar code.
    grayOverlayScalar(cHint, m, 0, i, K, gray, argb);
    const __m128i lowByte = _mm_set1_epi16(0x00ff);
    const __m128i alpha = _mm_set1_epi32(int(kOpaque));
    const __m128i hintColour = _mm_set1_epi32(int(K));
    for (; i + 16 <= n; i += 16) {
        const __m128i ch0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cHint + i));
        const __m128i ch1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cHint + i + 8));
        // Masking to the low byte before the unsigned pack keeps each c exact. The shifted high
        // bytes pack the same way into sixteen hint bytes.
        const __m128i c = _mm_packus_epi16(_mm_and_si128(ch0, lowByte), _mm_and_si128(ch1, lowByte));
        const __m128i hint = _mm_packus_epi16(_mm_srli_epi16(ch0, 8), _mm_srli_epi16(ch1, 8));
        // Sixteen pixels per step: two loads of eight uint16 hints against one load of sixteen
        // marker bytes.
        const __m128i d = _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(m + i)), c);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(gray + i), d);
        // d → 0xff dd dd dd: bytes d,d then d,ff interleaved as words.
        const __m128i dd[2] = {_mm_unpacklo_epi8(d, d), _mm_unpackhi_epi8(d, d)};
        const __m128i hh[2] = {_mm_unpacklo_epi8(hint, hint), _mm_unpackhi_epi8(hint, hint)};
        for (int half = 0; half < 2; ++half) {
            const __m128i lo = _mm_or_si128(_mm_unpacklo_epi16(dd[half], dd[half]), alpha);
            const __m128i hi = _mm_or_si128(_mm_unpackhi_epi16(dd[half], dd[half]), alpha);
            const __m128i hlo = _mm_unpacklo_epi16(hh[half], hh[half]);
            const __m128i hhi = _mm_unpackhi_epi16(hh[half], hh[half]);
            // Bitwise select: where the widened hint is all ones the word becomes K, elsewhere the
            // gray word. This needs each hint byte to be exactly 0 or 0xff, as the header states.
            const __m128i outLo = _mm_or_si128(_mm_and_si128(hlo, hintColour), _mm_andnot_si128(hlo, lo));
            const __m128i outHi = _mm_or_si128(_mm_and_si128(hhi, hintColour), _mm_andnot_si128(hhi, hi));
            _mm_stream_si128(reinterpret_cast<__m128i *>(argb + i + size_t(half) * 8), outLo);
            _mm_stream_si128(reinterpret_cast<__m128i *>(argb + i + size_t(half) * 8 + 4), outHi);
        }
    }
#endif
    // Tail of fewer than 16 pixels, or the whole run when SSE2 is absent.
    grayOverlayScalar(cHint, m, i, n, K, gray, argb);
}

void streamCopy(const uint32_t *words, size_t n, uint32_t *argb)
{
    size_t i = 0;
#ifdef WZ_COMPOSE_SSE2
    for (; i < n && !aligned16(argb + i); ++i)
        argb[i] = words[i];
    // Source loads are unaligned; only the destination must be aligned.
    for (; i + 4 <= n; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i *>(argb + i), _mm_loadu_si128(reinterpret_cast<const __m128i *>(words + i)));
#endif
    for (; i < n; ++i)
        argb[i] = words[i];
}

void finishStores()
{
#ifdef WZ_COMPOSE_SSE2
    // Without SSE2 no streaming store was issued, so there is nothing to order.
    _mm_sfence();
#endif
}

} // namespace WzComposeKernels
