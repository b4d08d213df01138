#pragma once
/// Drawing written straight into the pixels of a picture that SDL's software renderer draws on,
/// for what a frame is made of: additive dots stretched by nearest texel (particles, stars),
/// same-size copies with per-pixel alpha (baked sprites), and translucent or additive triangles
/// and rectangles (the interface). SDL's software renderer does each of them as a queued command
/// with generic per-pixel loops, a translucent triangle through a temporary surface of its whole
/// bounding box; these loops keep the arithmetic of its x86-64 build bit for bit, so a picture is
/// the same drawn either way, only cheaper, and the same on every CPU (the loops use only integers;
/// the SSE2 ones give what the plain ones give).
///
/// All pixels are ARGB8888 with straight alpha; pitches are in pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zo {

/// Integer pixel rectangle.
struct PixelRect {
    std::int32_t x = 0, y = 0, w = 0, h = 0;

    bool Contains(const PixelRect& r) const { return r.x >= x && r.y >= y && r.x + r.w <= x + w && r.y + r.h <= y + h; }
    /// The overlap (empty: width or height 0).
    PixelRect Intersect(const PixelRect& r) const;
};

/// A picture to draw on.
struct PixelTarget {
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    std::int32_t width = 0, height = 0;
};

/// Adds the part `from` of `src` stretched over `to`, sampling the nearest texel: each colour
/// times the texel's alpha, clamped at 255; the target's alpha is kept. `to` must lie inside the
/// target and `from` inside the source.
void AddStretched(const PixelTarget& dst, PixelRect to, const std::uint32_t* src, std::int32_t srcPitch,
                  PixelRect from);

/// Copies the part `from` of `src` stretched over `to` (nearest texel; `to` inside the target)
/// as SDL's generic loop does: each texel times the tint `modulate` (ARGB; 255 leaves a channel
/// as it is), its colour times its alpha, then added or blended over the target, every step
/// divided by 255. SDL takes this loop for tinted copies and for every copy of a texture it has
/// ever stretched.
void ModulatedStretched(const PixelTarget& dst, PixelRect to, const std::uint32_t* src, std::int32_t srcPitch,
                        PixelRect from, std::uint32_t modulate, bool additive);

/// A stretched copy that reaches outside the target, as SDL's software renderer draws it: `from`
/// stretched to `width` × `height` (nearest texel) into a temporary picture whose part `part`
/// lands at (x, y) (the part must lie inside the target), then added or blended by alpha with
/// the plain loops, or with the generic one when tinted (`modulate` not white).
void StretchedPart(const PixelTarget& dst, std::int32_t x, std::int32_t y, const std::uint32_t* src,
                   std::int32_t srcPitch, PixelRect from, std::int32_t width, std::int32_t height, PixelRect part,
                   std::uint32_t modulate, bool additive);

/// Copies `from` of `src` to the target with its top-left corner at (x, y), alpha and all. The
/// copy must lie inside the target.
void PlainCopy(const PixelTarget& dst, std::int32_t x, std::int32_t y, const std::uint32_t* src, std::int32_t srcPitch,
               PixelRect from);

/// Lays `from` of `src` over the target with its top-left corner at (x, y), blended by each
/// texel's alpha. The copy must lie inside the target (see ClipPlainCopy).
void BlendCopy(const PixelTarget& dst, std::int32_t x, std::int32_t y, const std::uint32_t* src, std::int32_t srcPitch,
               PixelRect from);

/// A picture prepared to be laid over targets unscaled many times with one tint: every texel's
/// own share of the result and the weight of the target's pixel under it are worked out once,
/// and each row keeps its runs of texels that change anything, so that a copy visits only those
/// and blends each channel with one multiply and one add. The pixels are BlendCopy's (plain) or
/// ModulatedStretched's blended ones (generic, any tint), bit for bit.
struct PreparedBlend {
    std::int32_t width = 0, height = 0;
    std::uint32_t modulate = 0xFFFFFFFFu;  ///< the tint it was prepared with (ARGB)
    bool generic = false;                  ///< ModulatedStretched's arithmetic rather than BlendCopy's
    std::vector<std::uint32_t> share;      ///< per texel, ARGB: its own part of each channel
    std::vector<std::uint16_t> keep;       ///< per texel: the target's channel times this, over 65536
    std::vector<std::uint16_t> runs;       ///< [x0, x1) pairs, row after row
    std::vector<std::uint32_t> rowRuns;    ///< row y's pairs are runs[2 * rowRuns[y] ..  2 * rowRuns[y + 1])

    std::size_t Bytes() const {
        return share.capacity() * 4u + keep.capacity() * 2u + runs.capacity() * 2u + rowRuns.capacity() * 4u;
    }
};

/// Prepares `width` × `height` texels of `src` (rows `srcPitch` pixels apart) tinted `modulate`,
/// for BlendCopy's arithmetic (`generic` false; the tint must then be white) or the generic loop's.
/// Reuses `out`'s memory.
void PrepareBlend(PreparedBlend& out, const std::uint32_t* src, std::int32_t srcPitch, std::int32_t width,
                  std::int32_t height, std::uint32_t modulate, bool generic);

/// Lays the part `from` of a prepared picture over the target with its top-left corner at
/// (x, y), as BlendCopy or ModulatedStretched (unscaled, blended) would with the picture's tint.
/// The copy must lie inside the target and `from` inside the picture.
void LayPrepared(const PixelTarget& dst, std::int32_t x, std::int32_t y, const PreparedBlend& prepared, PixelRect from);

/// Whether the loops may use wider vectors than SSE2 where the CPU has them (the default): the
/// same pixels either way; tests turn it off to check the narrower loops too.
void UseWideBlits(bool use);

/// How a filled pixel meets the one there: replaced, blended by alpha, or added.
enum class PixelOp : std::uint8_t { Replace, Blend, Add };

/// A corner of a triangle as SDL's rasteriser holds it: whole pixels times two.
struct FixedPoint {
    std::int32_t x = 0, y = 0;
};

/// Fills the triangle `p` (colours `argb` at its corners, shaded across it when they differ) as
/// SDL's software renderer rasterises it, clipped to `clip` and the target: each pixel whose
/// centre is inside (top-left rule) met by `op`.
void FillTriangle(const PixelTarget& dst, PixelRect clip, const FixedPoint (&p)[3], const std::uint32_t (&argb)[3],
                  PixelOp op);

/// Blends `rect` (clipped to `clip`) with one colour as SDL's software renderer fills a
/// rectangle: the colour premultiplied, the target scaled by 255 - alpha over 255.
void BlendFillRect(const PixelTarget& dst, PixelRect clip, PixelRect rect, std::uint32_t argb);

/// Clips an unscaled copy of `from` (a part of a source `srcWidth` × `srcHeight`) placed at
/// (x, y) to the source and to `clip`, as SDL clips a plain blit; false when nothing is left.
bool ClipPlainCopy(PixelRect clip, std::int32_t srcWidth, std::int32_t srcHeight, PixelRect& from, std::int32_t& x,
                   std::int32_t& y);

}  // namespace zo
