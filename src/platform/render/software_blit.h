#pragma once
/// Copies written straight into the pixels of a picture that SDL's software renderer draws on,
/// for the two copies a frame is made of: additive dots stretched by nearest texel (particles,
/// stars) and same-size copies with per-pixel alpha (baked sprites). SDL's software renderer does
/// each of them as one queued command with its generic per-pixel loops; these loops keep its
/// arithmetic bit for bit, so a picture is the same drawn either way, only cheaper.
///
/// All pixels are ARGB8888 with straight alpha; pitches are in pixels.
#include <cstdint>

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

/// Lays `from` of `src` over the target with its top-left corner at (x, y), blended by each
/// texel's alpha. The copy must lie inside the target (see ClipPlainCopy).
void BlendCopy(const PixelTarget& dst, std::int32_t x, std::int32_t y, const std::uint32_t* src, std::int32_t srcPitch,
               PixelRect from);

/// Clips an unscaled copy of `from` (a part of a source `srcWidth` × `srcHeight`) placed at
/// (x, y) to the source and to `clip`, as SDL clips a plain blit; false when nothing is left.
bool ClipPlainCopy(PixelRect clip, std::int32_t srcWidth, std::int32_t srcHeight, PixelRect& from, std::int32_t& x,
                   std::int32_t& y);

}  // namespace zo
