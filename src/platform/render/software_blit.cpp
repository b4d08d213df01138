#include "platform/render/software_blit.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// On x86-64 the loops that blend most pixels also come in AVX2, taken when the CPU has it: the
// same integer arithmetic eight pixels at a time, so the same pixels.
#if defined(__x86_64__) && defined(__GNUC__)
#define ZO_AVX2_BLITS 1
#include <immintrin.h>
#endif

namespace zo {

PixelRect PixelRect::Intersect(const PixelRect& r) const {
    const std::int32_t x0 = std::max(x, r.x), y0 = std::max(y, r.y);
    const std::int32_t x1 = std::min(x + w, r.x + r.w), y1 = std::min(y + h, r.y + r.h);
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

inline std::uint32_t AddPixel(std::uint32_t d, std::uint32_t s) {
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;  // adds nothing
    std::uint32_t r = (s >> 16) & 0xFFu, g = (s >> 8) & 0xFFu, b = s & 0xFFu;
    if (a < 255) {
        r = r * a / 255u;
        g = g * a / 255u;
        b = b * a / 255u;
    }
    r = std::min(255u, r + ((d >> 16) & 0xFFu));
    g = std::min(255u, g + ((d >> 8) & 0xFFu));
    b = std::min(255u, b + (d & 0xFFu));
    return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

inline std::uint32_t BlendPixel(std::uint32_t d, std::uint32_t s) {
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    // Each channel: source times alpha plus target times (255 - alpha), each shifted down by 8
    // bits; the alpha channel takes the source's alpha times 255.
    const std::uint32_t na = 255u - a;
    const std::uint32_t outA = ((a * 255u) >> 8) + (((d >> 24) * na) >> 8);
    const std::uint32_t outR = ((((s >> 16) & 0xFFu) * a) >> 8) + ((((d >> 16) & 0xFFu) * na) >> 8);
    const std::uint32_t outG = ((((s >> 8) & 0xFFu) * a) >> 8) + ((((d >> 8) & 0xFFu) * na) >> 8);
    const std::uint32_t outB = (((s & 0xFFu) * a) >> 8) + (((d & 0xFFu) * na) >> 8);
    return (outA << 24) | (outR << 16) | (outG << 8) | outB;
}

// The texel times the tint (a factor of 255 changes nothing), then its colour times its alpha,
// then added or laid over the target, every step divided by 255: SDL's generic loop.
inline std::uint32_t ModulatedPixel(std::uint32_t d, std::uint32_t s, std::uint32_t modulate, bool additive) {
    const std::uint32_t a = (s >> 24) * (modulate >> 24) / 255u;
    std::uint32_t r = ((s >> 16) & 0xFFu) * ((modulate >> 16) & 0xFFu) / 255u,
                  g = ((s >> 8) & 0xFFu) * ((modulate >> 8) & 0xFFu) / 255u,
                  b = (s & 0xFFu) * (modulate & 0xFFu) / 255u;
    if (a < 255) {
        r = r * a / 255u;
        g = g * a / 255u;
        b = b * a / 255u;
    }
    std::uint32_t dr = (d >> 16) & 0xFFu, dg = (d >> 8) & 0xFFu, db = d & 0xFFu, da = d >> 24;
    if (additive) {
        dr = std::min(255u, r + dr);
        dg = std::min(255u, g + dg);
        db = std::min(255u, b + db);
    } else {
        const std::uint32_t na = 255u - a;
        dr = r + na * dr / 255u;
        dg = g + na * dg / 255u;
        db = b + na * db / 255u;
        da = a + na * da / 255u;
    }
    return (da << 24) | (dr << 16) | (dg << 8) | db;
}

#if defined(__SSE2__)
// Four pixels at once, the same arithmetic: two pixels per register as 16-bit lanes B G R A.
__m128i AlphaLanes(__m128i pixels16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Colour times alpha over 255 (exact for products up to 255 × 255), alpha lanes zero.
__m128i Premultiplied(__m128i s16) {
    const __m128i product = _mm_mullo_epi16(s16, AlphaLanes(s16));
    const __m128i one = _mm_set1_epi16(1);
    const __m128i quotient = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(product, one), _mm_srli_epi16(product, 8)), 8);
    return _mm_and_si128(quotient, _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1));
}

__m128i AddFour(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Premultiplied(_mm_unpacklo_epi8(s, zero)), hi = Premultiplied(_mm_unpackhi_epi8(s, zero));
    return _mm_adds_epu8(d, _mm_packus_epi16(lo, hi));
}

__m128i BlendTwo(__m128i d16, __m128i s16) {
    const __m128i alpha = AlphaLanes(s16);
    const __m128i sourceWeight = _mm_or_si128(alpha, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
    const __m128i targetWeight = _mm_xor_si128(alpha, _mm_set1_epi16(255));
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, sourceWeight), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d16, targetWeight), 8));
}

__m128i BlendFour(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i mixed = _mm_packus_epi16(BlendTwo(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero)),
                                           BlendTwo(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero)));
    // Clear texels leave the target, opaque ones replace it.
    const __m128i alpha = _mm_srli_epi32(s, 24);
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero), opaque = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
    const __m128i kept = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, mixed));
    return _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, kept));
}

// x / 255 for x up to 255 * 255, in each 16-bit lane.
__m128i Div255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// ModulatedStretched's arithmetic for two pixels as 16-bit lanes.
__m128i ModulatedTwo(__m128i d16, __m128i s16, __m128i modulate16, bool additive) {
    const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i tinted = Div255(_mm_mullo_epi16(s16, modulate16));
    const __m128i alpha = AlphaLanes(tinted);
    const __m128i colour = _mm_andnot_si128(alphaLane, Div255(_mm_mullo_epi16(tinted, alpha)));
    if (additive) return _mm_min_epi16(_mm_add_epi16(d16, colour), _mm_set1_epi16(255));
    const __m128i kept = Div255(_mm_mullo_epi16(d16, _mm_xor_si128(alpha, _mm_set1_epi16(255))));
    return _mm_add_epi16(_mm_or_si128(colour, _mm_and_si128(alphaLane, tinted)), kept);
}

// ModulatedStretched's arithmetic for four pixels.
__m128i ModulatedFour(__m128i d, __m128i texels, __m128i modulate16, bool additive) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(
        ModulatedTwo(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(texels, zero), modulate16, additive),
        ModulatedTwo(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(texels, zero), modulate16, additive));
}

// The tint as 16-bit lanes, twice.
__m128i ModulateLanes(std::uint32_t modulate) {
    return _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(modulate)), _mm_setzero_si128());
}

// The next four texels of a row sampled by nearest texel from the 16.16 position `posX` on,
// `step` apart; `posX` moves past them.
__m128i NextFourTexels(const std::uint32_t* srcRow, std::uint32_t& posX, std::uint32_t step) {
    const std::uint32_t s0 = srcRow[posX >> 16], s1 = srcRow[(posX + step) >> 16], s2 = srcRow[(posX + 2 * step) >> 16],
                        s3 = srcRow[(posX + 3 * step) >> 16];
    posX += 4 * step;
    return _mm_set_epi32(static_cast<int>(s3), static_cast<int>(s2), static_cast<int>(s1), static_cast<int>(s0));
}

// Whether all four texels are clear (they change nothing, added or blended).
bool AllClear(__m128i texels) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(texels, 24), _mm_setzero_si128())) == 0xFFFF;
}
#endif

}  // namespace

void AddStretched(const PixelTarget& dst, PixelRect to, const std::uint32_t* src, std::int32_t srcPitch,
                  PixelRect from) {
    if (to.w <= 0 || to.h <= 0 || from.w <= 0 || from.h <= 0) return;
    // 16.16 steps through the source, starting half a step in: SDL's nearest sampling.
    const std::int32_t incY = (from.h << 16) / to.h, incX = (from.w << 16) / to.w;
    std::uint32_t posY = static_cast<std::uint32_t>(incY) / 2u;
    const auto stepX = static_cast<std::uint32_t>(incX);
    for (std::int32_t j = 0; j < to.h; ++j, posY += static_cast<std::uint32_t>(incY)) {
        const std::uint32_t* srcRow =
            src + static_cast<std::ptrdiff_t>(from.y + static_cast<std::int32_t>(posY >> 16)) * srcPitch + from.x;
        std::uint32_t* row = dst.pixels + static_cast<std::ptrdiff_t>(to.y + j) * dst.pitch + to.x;
        std::uint32_t posX = stepX / 2u;
        std::int32_t i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= to.w; i += 4) {
            const __m128i s = NextFourTexels(srcRow, posX, stepX);
            if (AllClear(s)) continue;
            auto* at = reinterpret_cast<__m128i*>(row + i);
            _mm_storeu_si128(at, AddFour(_mm_loadu_si128(at), s));
        }
#endif
        for (; i < to.w; ++i, posX += stepX) row[i] = AddPixel(row[i], srcRow[posX >> 16]);
    }
}

void ModulatedStretched(const PixelTarget& dst, PixelRect to, const std::uint32_t* src, std::int32_t srcPitch,
                        PixelRect from, std::uint32_t modulate, bool additive) {
    if (to.w <= 0 || to.h <= 0 || from.w <= 0 || from.h <= 0) return;
#if defined(__SSE2__)
    const std::uint32_t modA = modulate >> 24;
    const __m128i modulate16 = ModulateLanes(modulate);
#endif
    const std::int32_t incY = (from.h << 16) / to.h, incX = (from.w << 16) / to.w;
    const auto stepX = static_cast<std::uint32_t>(incX);
    std::uint32_t posY = static_cast<std::uint32_t>(incY) / 2u;
    for (std::int32_t j = 0; j < to.h; ++j, posY += static_cast<std::uint32_t>(incY)) {
        const std::uint32_t* srcRow =
            src + static_cast<std::ptrdiff_t>(from.y + static_cast<std::int32_t>(posY >> 16)) * srcPitch + from.x;
        std::uint32_t* row = dst.pixels + static_cast<std::ptrdiff_t>(to.y + j) * dst.pitch + to.x;
        std::uint32_t posX = stepX / 2u;
        std::int32_t i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= to.w; i += 4) {
            const __m128i texels = NextFourTexels(srcRow, posX, stepX);
            if (modA == 0 || AllClear(texels)) continue;  // clear texels change nothing
            auto* at = reinterpret_cast<__m128i*>(row + i);
            _mm_storeu_si128(at, ModulatedFour(_mm_loadu_si128(at), texels, modulate16, additive));
        }
#endif
        for (; i < to.w; ++i, posX += stepX) row[i] = ModulatedPixel(row[i], srcRow[posX >> 16], modulate, additive);
    }
}

void StretchedPart(const PixelTarget& dst, std::int32_t x, std::int32_t y, const std::uint32_t* src,
                   std::int32_t srcPitch, PixelRect from, std::int32_t width, std::int32_t height, PixelRect part,
                   std::uint32_t modulate, bool additive) {
    if (width <= 0 || height <= 0 || from.w <= 0 || from.h <= 0) return;
    const auto incY = static_cast<std::uint32_t>((from.h << 16) / height);
    const auto incX = static_cast<std::uint32_t>((from.w << 16) / width);
    const bool plain = modulate == 0xFFFFFFFFu;
#if defined(__SSE2__)
    const __m128i modulate16 = ModulateLanes(modulate);
#endif
    for (std::int32_t j = 0; j < part.h; ++j) {
        const std::uint32_t posY = incY / 2u + static_cast<std::uint32_t>(part.y + j) * incY;
        const std::uint32_t* srcRow =
            src + static_cast<std::ptrdiff_t>(from.y + static_cast<std::int32_t>(posY >> 16)) * srcPitch + from.x;
        std::uint32_t* row = dst.pixels + static_cast<std::ptrdiff_t>(y + j) * dst.pitch + x;
        std::uint32_t posX = incX / 2u + static_cast<std::uint32_t>(part.x) * incX;
        std::int32_t i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= part.w; i += 4) {
            const __m128i texels = NextFourTexels(srcRow, posX, incX);
            if (AllClear(texels)) continue;  // clear texels change nothing
            auto* at = reinterpret_cast<__m128i*>(row + i);
            const __m128i d = _mm_loadu_si128(at);
            _mm_storeu_si128(at, plain ? (additive ? AddFour(d, texels) : BlendFour(d, texels))
                                       : ModulatedFour(d, texels, modulate16, additive));
        }
#endif
        for (; i < part.w; ++i, posX += incX) {
            const std::uint32_t s = srcRow[posX >> 16];
            if (!plain)
                row[i] = ModulatedPixel(row[i], s, modulate, additive);
            else
                row[i] = additive ? AddPixel(row[i], s) : BlendPixel(row[i], s);
        }
    }
}

void PlainCopy(const PixelTarget& dst, std::int32_t x, std::int32_t y, const std::uint32_t* src, std::int32_t srcPitch,
               PixelRect from) {
    // Plain stores: the picture is drawn over next, so it is best left in the cache.
    for (std::int32_t j = 0; j < from.h; ++j)
        std::memcpy(dst.pixels + static_cast<std::ptrdiff_t>(y + j) * dst.pitch + x,
                    src + static_cast<std::ptrdiff_t>(from.y + j) * srcPitch + from.x,
                    static_cast<std::size_t>(from.w) * 4u);
}

void BlendCopy(const PixelTarget& dst, std::int32_t x, std::int32_t y, const std::uint32_t* src, std::int32_t srcPitch,
               PixelRect from) {
    for (std::int32_t j = 0; j < from.h; ++j) {
        const std::uint32_t* srcRow = src + static_cast<std::ptrdiff_t>(from.y + j) * srcPitch + from.x;
        std::uint32_t* row = dst.pixels + static_cast<std::ptrdiff_t>(y + j) * dst.pitch + x;
        std::int32_t i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= from.w; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcRow + i));
            const __m128i alpha = _mm_srli_epi32(s, 24);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF) continue;  // all clear
            auto* at = reinterpret_cast<__m128i*>(row + i);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xFFFF)
                _mm_storeu_si128(at, s);  // all opaque: they replace the target
            else
                _mm_storeu_si128(at, BlendFour(_mm_loadu_si128(at), s));
        }
#endif
        for (; i < from.w; ++i) row[i] = BlendPixel(row[i], srcRow[i]);
    }
}

void PrepareBlend(PreparedBlend& out, const std::uint32_t* src, std::int32_t srcPitch, std::int32_t width,
                  std::int32_t height, std::uint32_t modulate, bool generic) {
    out.width = width;
    out.height = height;
    out.modulate = modulate;
    out.generic = generic;
    const auto texels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Room to the next power of two, so that the memory of one goes to the next of another size.
    if (out.share.capacity() < texels) {
        out.share.reserve(std::bit_ceil(texels));
        out.keep.reserve(std::bit_ceil(texels));
    }
    if (out.rowRuns.capacity() < static_cast<std::size_t>(height) + 1u)
        out.rowRuns.reserve(std::bit_ceil(static_cast<std::size_t>(height) + 1u));
    if (out.runs.capacity() < 4u * static_cast<std::size_t>(height))
        out.runs.reserve(std::bit_ceil(4u * static_cast<std::size_t>(height)));
    out.share.resize(texels);
    out.keep.resize(texels);
    out.runs.clear();
    out.rowRuns.resize(static_cast<std::size_t>(height) + 1u);
    const std::uint32_t ma = modulate >> 24, mr = (modulate >> 16) & 0xFFu, mg = (modulate >> 8) & 0xFFu,
                        mb = modulate & 0xFFu;
    for (std::int32_t y = 0; y < height; ++y) {
        out.rowRuns[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(out.runs.size() / 2u);
        const std::uint32_t* row = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        std::int32_t runStart = -1;
        for (std::int32_t x = 0; x <= width; ++x) {
            std::uint32_t a = 0, share = 0, keep = 0;
            if (x < width) {
                const std::uint32_t s = row[x];
                std::uint32_t r = (s >> 16) & 0xFFu, g = (s >> 8) & 0xFFu, b = s & 0xFFu;
                a = s >> 24;
                if (generic) {
                    // The texel tinted, its colour times its alpha: what ModulatedPixel adds to the
                    // target's share, which is the target times (255 - alpha) / 255.
                    a = a * ma / 255u;
                    r = r * mr / 255u;
                    g = g * mg / 255u;
                    b = b * mb / 255u;
                    if (a < 255) {
                        r = r * a / 255u;
                        g = g * a / 255u;
                        b = b * a / 255u;
                    }
                    share = (a << 24) | (r << 16) | (g << 8) | b;
                    // floor(t * (255 - a) / 255) as t * keep >> 16, exact for every t up to 255.
                    keep = ((255u - a) * 65536u + 254u) / 255u;
                } else if (a == 255) {
                    share = s;  // an opaque texel replaces the target
                } else {
                    // BlendPixel: the texel times alpha and the target times (255 - alpha), each
                    // shifted down by 8 bits; alpha's own share is alpha times 255.
                    share = (((a * 255u) >> 8) << 24) | (((r * a) >> 8) << 16) | (((g * a) >> 8) << 8) | ((b * a) >> 8);
                    keep = (255u - a) << 8;
                }
                if (a == 255) keep = 0;
                out.share[at + static_cast<std::size_t>(x)] = share;
                out.keep[at + static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(keep);
            }
            // Clear texels leave the target as it is: they end a run.
            if (a != 0 && runStart < 0) runStart = x;
            if (a == 0 && runStart >= 0) {
                out.runs.push_back(static_cast<std::uint16_t>(runStart));
                out.runs.push_back(static_cast<std::uint16_t>(x));
                runStart = -1;
            }
        }
    }
    out.rowRuns[static_cast<std::size_t>(height)] = static_cast<std::uint32_t>(out.runs.size() / 2u);
}

namespace {

inline std::uint32_t PreparedPixel(std::uint32_t d, std::uint32_t share, std::uint32_t keep) {
    // Each channel: the texel's share plus the target's channel times keep over 65536 (the sum
    // stays within a byte).
    const std::uint32_t a = ((d >> 24) * keep) >> 16, r = (((d >> 16) & 0xFFu) * keep) >> 16,
                        g = (((d >> 8) & 0xFFu) * keep) >> 16, b = ((d & 0xFFu) * keep) >> 16;
    return share + ((a << 24) | (r << 16) | (g << 8) | b);
}

#if defined(__SSE2__)
inline __m128i PreparedFour(__m128i d, const std::uint32_t* share, const std::uint16_t* keep) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(keep));
    const __m128i pairs = _mm_unpacklo_epi16(k, k);  // k0 k0 k1 k1 k2 k2 k3 k3
    const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(pairs, pairs));
    const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(pairs, pairs));
    return _mm_add_epi8(_mm_packus_epi16(lo, hi), _mm_loadu_si128(reinterpret_cast<const __m128i*>(share)));
}
#endif

// One run of `count` texels over `row`.
inline void LayRun(std::uint32_t* row, const std::uint32_t* share, const std::uint16_t* keep, std::int32_t count) {
    std::int32_t i = 0;
#if defined(__SSE2__)
    if (count >= 4) {
        // The last four pixels are worked out from the target as it is now and stored last: where
        // they overlap the groups of four before them, both give the same pixels.
        const bool ragged = count % 4 != 0;
        auto* lastAt = reinterpret_cast<__m128i*>(row + count - 4);
        const __m128i last =
            ragged ? PreparedFour(_mm_loadu_si128(lastAt), share + count - 4, keep + count - 4) : __m128i{};
        for (; i + 4 <= count; i += 4) {
            auto* at = reinterpret_cast<__m128i*>(row + i);
            _mm_storeu_si128(at, PreparedFour(_mm_loadu_si128(at), share + i, keep + i));
        }
        if (ragged) _mm_storeu_si128(lastAt, last);
        return;
    }
#endif
    for (; i < count; ++i) row[i] = PreparedPixel(row[i], share[i], keep[i]);
}

#if defined(ZO_AVX2_BLITS)
[[gnu::target("avx2")]] inline __m256i PreparedEight(__m256i d, const std::uint32_t* share, const std::uint16_t* keep) {
    const __m256i zero = _mm256_setzero_si256();
    // Pixels 0-3 in the low half and 4-7 in the high half, each unpacked within its half: the
    // weights likewise.
    const __m256i k =
        _mm256_permute4x64_epi64(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keep))), 0x50);
    const __m256i pairs = _mm256_unpacklo_epi16(k, k);
    const __m256i lo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi32(pairs, pairs));
    const __m256i hi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi32(pairs, pairs));
    return _mm256_add_epi8(_mm256_packus_epi16(lo, hi), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(share)));
}

[[gnu::target("avx2")]] inline void LayRunWide(std::uint32_t* row, const std::uint32_t* share,
                                               const std::uint16_t* keep, std::int32_t count) {
    if (count < 8) {
        LayRun(row, share, keep, count);
        return;
    }
    // As LayRun: the last eight worked out first, stored last (unless they are a group of their own).
    const bool ragged = count % 8 != 0;
    auto* lastAt = reinterpret_cast<__m256i*>(row + count - 8);
    const __m256i last =
        ragged ? PreparedEight(_mm256_loadu_si256(lastAt), share + count - 8, keep + count - 8) : __m256i{};
    for (std::int32_t i = 0; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(row + i);
        _mm256_storeu_si256(at, PreparedEight(_mm256_loadu_si256(at), share + i, keep + i));
    }
    if (ragged) _mm256_storeu_si256(lastAt, last);
}

[[gnu::target("avx2")]] void LayPreparedWide(const PixelTarget& dst, std::int32_t x, std::int32_t y,
                                             const PreparedBlend& prepared, PixelRect from) {
    const std::int32_t left = from.x, right = from.x + from.w;
    for (std::int32_t j = 0; j < from.h; ++j) {
        const auto sy = static_cast<std::size_t>(from.y + j);
        std::uint32_t* row = dst.pixels + static_cast<std::ptrdiff_t>(y + j) * dst.pitch + (x - left);
        const std::size_t at = sy * static_cast<std::size_t>(prepared.width);
        for (std::uint32_t r = prepared.rowRuns[sy]; r < prepared.rowRuns[sy + 1]; ++r) {
            const std::int32_t x0 = std::max<std::int32_t>(left, prepared.runs[2 * r]),
                               x1 = std::min<std::int32_t>(right, prepared.runs[2 * r + 1]);
            if (x0 >= x1) continue;
            LayRunWide(row + x0, prepared.share.data() + at + static_cast<std::size_t>(x0),
                       prepared.keep.data() + at + static_cast<std::size_t>(x0), x1 - x0);
        }
    }
}

bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

bool g_wideBlits = true;
#endif

}  // namespace

void UseWideBlits([[maybe_unused]] bool use) {
#if defined(ZO_AVX2_BLITS)
    g_wideBlits = use;
#endif
}

void LayPrepared(const PixelTarget& dst, std::int32_t x, std::int32_t y, const PreparedBlend& prepared,
                 PixelRect from) {
#if defined(ZO_AVX2_BLITS)
    if (g_wideBlits && HasAvx2()) {
        LayPreparedWide(dst, x, y, prepared, from);
        return;
    }
#endif
    const std::int32_t left = from.x, right = from.x + from.w;
    for (std::int32_t j = 0; j < from.h; ++j) {
        const auto sy = static_cast<std::size_t>(from.y + j);
        std::uint32_t* row = dst.pixels + static_cast<std::ptrdiff_t>(y + j) * dst.pitch + (x - left);
        const std::size_t at = sy * static_cast<std::size_t>(prepared.width);
        for (std::uint32_t r = prepared.rowRuns[sy]; r < prepared.rowRuns[sy + 1]; ++r) {
            const std::int32_t x0 = std::max<std::int32_t>(left, prepared.runs[2 * r]),
                               x1 = std::min<std::int32_t>(right, prepared.runs[2 * r + 1]);
            if (x0 >= x1) continue;
            LayRun(row + x0, prepared.share.data() + at + static_cast<std::size_t>(x0),
                   prepared.keep.data() + at + static_cast<std::size_t>(x0), x1 - x0);
        }
    }
}

namespace {

// SDL's test of which side of an edge counts as inside (the top-left rule).
bool IsTopLeft(const FixedPoint& a, const FixedPoint& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// In 64 bits: a triangle reaching far outside the picture has edge products past 32 bits.
std::int64_t Cross(const FixedPoint& a, const FixedPoint& b, std::int64_t cx, std::int64_t cy) {
    return (std::int64_t{b.x} - a.x) * (cy - a.y) - (std::int64_t{b.y} - a.y) * (cx - a.x);
}

// Rounded-down and rounded-up quotients for a positive divisor.
template <class Int>
Int FloorDiv(Int a, Int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
template <class Int>
Int CeilDiv(Int a, Int b) {
    return -FloorDiv(-a, b);
}

// `count` pixels met by one colour.
void FillSpan(std::uint32_t* row, std::int32_t count, std::uint32_t argb, PixelOp op) {
    if (op == PixelOp::Replace || (op == PixelOp::Blend && argb >> 24 == 255)) {
        std::fill(row, row + count, argb);
        return;
    }
    if (argb >> 24 == 0) return;
    const bool additive = op == PixelOp::Add;
    std::int32_t i = 0;
#if defined(__SSE2__)
    // One colour: its part of the sum is worked out once (the same arithmetic as Add/BlendFour).
    const __m128i zero = _mm_setzero_si128();
    const __m128i color16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(argb)), zero);
    if (additive) {
        const __m128i premultiplied = Premultiplied(color16);
        const __m128i added = _mm_packus_epi16(premultiplied, premultiplied);
        for (; i + 4 <= count; i += 4) {
            auto* at = reinterpret_cast<__m128i*>(row + i);
            _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), added));
        }
    } else {
        const __m128i alpha = AlphaLanes(color16);
        const __m128i sourceWeight = _mm_or_si128(alpha, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
        const __m128i source = _mm_srli_epi16(_mm_mullo_epi16(color16, sourceWeight), 8);
        const __m128i targetWeight = _mm_xor_si128(alpha, _mm_set1_epi16(255));
        for (; i + 4 <= count; i += 4) {
            auto* at = reinterpret_cast<__m128i*>(row + i);
            const __m128i d = _mm_loadu_si128(at);
            const __m128i lo =
                _mm_add_epi16(source, _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), targetWeight), 8));
            const __m128i hi =
                _mm_add_epi16(source, _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), targetWeight), 8));
            _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
        }
    }
#endif
    for (; i < count; ++i) row[i] = additive ? AddPixel(row[i], argb) : BlendPixel(row[i], argb);
}

// SDL_IntersectRect: an empty input or no overlap gives an empty rectangle.
PixelRect SdlIntersect(const PixelRect& a, const PixelRect& b) {
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return {a.x, a.y, 0, 0};
    return a.Intersect(b);
}

}  // namespace

void FillTriangle(const PixelTarget& dst, PixelRect clip, const FixedPoint (&p)[3], const std::uint32_t (&argb)[3],
                  PixelOp op) {
    const FixedPoint &d0 = p[0], &d1 = p[1], &d2 = p[2];
    std::int64_t area = Cross(d0, d1, d2.x, d2.y);
    if (area == 0) return;
    // The bounding box of the whole-pixel corners, cut to the picture and the clip rectangle.
    const std::int64_t minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
    const std::int64_t minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
    PixelRect box{static_cast<std::int32_t>(minX >> 1), static_cast<std::int32_t>(minY >> 1),
                  static_cast<std::int32_t>((maxX - minX) >> 1), static_cast<std::int32_t>((maxY - minY) >> 1)};
    box = SdlIntersect(SdlIntersect(box, {0, 0, dst.width, dst.height}), clip);
    if (box.w <= 0 || box.h <= 0) return;

    // Edge functions at the first pixel's centre and their steps, as SDL's rasteriser has them.
    const auto wide = [](std::int32_t v) { return std::int64_t{v}; };
    std::int64_t d2d1y = (wide(d1.y) - d2.y) * 2, d0d2y = (wide(d2.y) - d0.y) * 2, d1d0y = (wide(d0.y) - d1.y) * 2;
    std::int64_t d1d2x = (wide(d2.x) - d1.x) * 2, d2d0x = (wide(d0.x) - d2.x) * 2, d0d1x = (wide(d1.x) - d0.x) * 2;
    const std::int64_t px = wide(box.x) * 2 + 1, py = wide(box.y) * 2 + 1;
    std::int64_t w0Row = Cross(d1, d2, px, py), w1Row = Cross(d2, d0, px, py), w2Row = Cross(d0, d1, px, py);
    const bool clockwise = area > 0;
    if (!clockwise) {
        d2d1y = -d2d1y;
        d0d2y = -d0d2y;
        d1d0y = -d1d0y;
        d1d2x = -d1d2x;
        d2d0x = -d2d0x;
        d0d1x = -d0d1x;
        w0Row = -w0Row;
        w1Row = -w1Row;
        w2Row = -w2Row;
    }
    area = std::abs(area);
    const std::int64_t bias0 = IsTopLeft(d1, d2, clockwise) ? 0 : -1;
    const std::int64_t bias1 = IsTopLeft(d2, d0, clockwise) ? 0 : -1;
    const std::int64_t bias2 = IsTopLeft(d0, d1, clockwise) ? 0 : -1;
    const bool uniform = argb[0] == argb[1] && argb[1] == argb[2];
    auto channel = [](std::uint32_t c, std::int64_t shift) { return static_cast<std::int64_t>((c >> shift) & 0xFFu); };

    // Each row's run of inside pixels, solved from the three edge functions (the same integers
    // the per-pixel test would see), so only the covered pixels are visited. Each edge bounds the
    // run from one side; the bound is kept as a quotient and remainder and stepped from row to
    // row without dividing.
    struct EdgeBound {
        std::int64_t step = 0;      // the edge function's change per pixel to the right
        std::int64_t need = 0;      // step * x >= need inside (used when step == 0)
        std::int64_t inc = 0;       // how much `need` falls per row
        std::int64_t q = 0, t = 0;  // the bound and its remainder
        std::int64_t a = 0, b = 0;  // the row's change of the bound: inc = a * |step| + b
    };
    EdgeBound edges[3];
    const std::int64_t steps[3] = {d2d1y, d0d2y, d1d0y}, thresholds[3] = {-bias0, -bias1, -bias2};
    const std::int64_t rows[3] = {w0Row, w1Row, w2Row}, rowIncs[3] = {d1d2x, d2d0x, d0d1x};
    for (std::size_t e = 0; e < 3; ++e) {
        EdgeBound& g = edges[e];
        g.step = steps[e];
        g.need = thresholds[e] - rows[e];
        g.inc = rowIncs[e];
        if (g.step > 0) {  // x >= ceil(need / step)
            g.q = CeilDiv(g.need, g.step);
            g.t = g.q * g.step - g.need;
            g.a = FloorDiv(g.inc, g.step);
            g.b = g.inc - g.a * g.step;
        } else if (g.step < 0) {  // x <= floor(-need / -step)
            const std::int64_t size = -g.step;
            g.q = FloorDiv(-g.need, size);
            g.t = -g.need - g.q * size;
            g.a = FloorDiv(g.inc, size);
            g.b = g.inc - g.a * size;
        }
    }
    for (std::int64_t y = 0; y < box.h; ++y, w0Row += d1d2x, w1Row += d2d0x, w2Row += d0d1x) {
        std::int64_t first = 0, last = box.w - 1;
        for (EdgeBound& g : edges) {
            if (g.step > 0) {
                first = std::max(first, g.q);
                g.t += g.b;
                g.q -= g.a;
                if (g.t >= g.step) {
                    g.t -= g.step;
                    --g.q;
                }
            } else if (g.step < 0) {
                last = std::min(last, g.q);
                g.t += g.b;
                g.q += g.a;
                if (g.t >= -g.step) {
                    g.t += g.step;
                    ++g.q;
                }
            } else {
                if (g.need > 0) last = -1;
                g.need -= g.inc;
            }
        }
        if (first > last) continue;
        std::uint32_t* row = dst.pixels + static_cast<std::ptrdiff_t>(box.y + y) * dst.pitch + box.x;
        const std::int64_t x0 = first, x1 = last + 1;
        if (uniform) {
            FillSpan(row + x0, x1 - x0, argb[0], op);
            continue;
        }
        // Each channel is (w0 c0 + w1 c1 + w2 c2) / area, rounded down (the weights are not negative
        // inside): kept as quotient and remainder and stepped along the row without dividing.
        const std::int64_t w0 = w0Row + std::int64_t{x0} * d2d1y, w1 = w1Row + std::int64_t{x0} * d0d2y,
                           w2 = w2Row + std::int64_t{x0} * d1d0y;
        std::int64_t quotient[4], remainder[4], stepQuotient[4], stepRemainder[4];
        for (std::int64_t c = 0; c < 4; ++c) {
            const std::int64_t shift = 8 * c;
            const std::int64_t c0 = channel(argb[0], shift), c1 = channel(argb[1], shift), c2 = channel(argb[2], shift);
            const std::int64_t value = w0 * c0 + w1 * c1 + w2 * c2, step = d2d1y * c0 + d0d2y * c1 + d1d0y * c2;
            quotient[c] = value / area;
            remainder[c] = value - quotient[c] * area;
            stepQuotient[c] = FloorDiv<std::int64_t>(step, area);
            stepRemainder[c] = step - stepQuotient[c] * area;
        }
        if ((stepQuotient[0] | stepQuotient[1] | stepQuotient[2] | stepQuotient[3] | stepRemainder[0] |
             stepRemainder[1] | stepRemainder[2] | stepRemainder[3]) == 0) {
            // Shaded across the rows only (a vertical gradient): one colour along this row.
            std::uint32_t color = 0;
            for (std::int64_t c = 0; c < 4; ++c) color |= static_cast<std::uint32_t>(quotient[c] & 0xFF) << (8 * c);
            FillSpan(row + x0, x1 - x0, color, op);
            continue;
        }
        for (std::int64_t x = x0; x < x1; ++x) {
            std::uint32_t color = 0;
            for (std::int64_t c = 0; c < 4; ++c) {
                color |= static_cast<std::uint32_t>(quotient[c] & 0xFF) << (8 * c);
                quotient[c] += stepQuotient[c];
                remainder[c] += stepRemainder[c];
                if (remainder[c] >= area) {
                    remainder[c] -= area;
                    ++quotient[c];
                }
            }
            row[x] = op == PixelOp::Add     ? AddPixel(row[x], color)
                     : op == PixelOp::Blend ? BlendPixel(row[x], color)
                                            : color;
        }
    }
}

void BlendFillRect(const PixelTarget& dst, PixelRect clip, PixelRect rect, std::uint32_t argb) {
    const PixelRect r = SdlIntersect(rect, clip);
    if (r.w <= 0 || r.h <= 0) return;
    const std::uint32_t a = argb >> 24, inverse = 255u - a;
    // The colour premultiplied by its alpha, then each pixel: target times (255 - alpha) / 255
    // plus the colour; alpha likewise.
    const std::uint32_t cr = ((argb >> 16) & 0xFFu) * a / 255u, cg = ((argb >> 8) & 0xFFu) * a / 255u,
                        cb = (argb & 0xFFu) * a / 255u;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep16 = _mm_set1_epi16(static_cast<std::int16_t>(inverse));
    const __m128i colour16 =
        _mm_set_epi16(static_cast<std::int16_t>(a), static_cast<std::int16_t>(cr), static_cast<std::int16_t>(cg),
                      static_cast<std::int16_t>(cb), static_cast<std::int16_t>(a), static_cast<std::int16_t>(cr),
                      static_cast<std::int16_t>(cg), static_cast<std::int16_t>(cb));
#endif
    for (std::int32_t y = 0; y < r.h; ++y) {
        std::uint32_t* row = dst.pixels + static_cast<std::ptrdiff_t>(r.y + y) * dst.pitch + r.x;
        std::int32_t x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= r.w; x += 4) {
            auto* at = reinterpret_cast<__m128i*>(row + x);
            const __m128i d = _mm_loadu_si128(at);
            const __m128i lo = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep16)), colour16);
            const __m128i hi = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep16)), colour16);
            _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < r.w; ++x) {
            const std::uint32_t d = row[x];
            const std::uint32_t outA = inverse * (d >> 24) / 255u + a;
            const std::uint32_t outR = inverse * ((d >> 16) & 0xFFu) / 255u + cr;
            const std::uint32_t outG = inverse * ((d >> 8) & 0xFFu) / 255u + cg;
            const std::uint32_t outB = inverse * (d & 0xFFu) / 255u + cb;
            row[x] = (outA << 24) | (outR << 16) | (outG << 8) | outB;
        }
    }
}

bool ClipPlainCopy(PixelRect clip, std::int32_t srcWidth, std::int32_t srcHeight, PixelRect& from, std::int32_t& x,
                   std::int32_t& y) {
    // To the source first, then to the clip rectangle, moving the placement with the cut.
    std::int32_t sx = from.x, sy = from.y, w = from.w, h = from.h;
    if (sx < 0) {
        w += sx;
        x -= sx;
        sx = 0;
    }
    w = std::min(w, srcWidth - sx);
    if (sy < 0) {
        h += sy;
        y -= sy;
        sy = 0;
    }
    h = std::min(h, srcHeight - sy);
    if (const std::int32_t dx = clip.x - x; dx > 0) {
        w -= dx;
        x += dx;
        sx += dx;
    }
    if (const std::int32_t dx = x + w - clip.x - clip.w; dx > 0) w -= dx;
    if (const std::int32_t dy = clip.y - y; dy > 0) {
        h -= dy;
        y += dy;
        sy += dy;
    }
    if (const std::int32_t dy = y + h - clip.y - clip.h; dy > 0) h -= dy;
    from = {sx, sy, w, h};
    return w > 0 && h > 0;
}

}  // namespace zo
