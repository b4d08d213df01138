#pragma once
/// Pure geometry for vector drawing: polygon triangulation (ear clipping) and thick outlines.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"

namespace zo {

/// Twice the signed area: positive for counter-clockwise points in a y-up frame.
float SignedArea2(std::span<const Vec2> polygon);

/// Whether the polygon is convex (collinear runs allowed), in either winding.
bool IsConvex(std::span<const Vec2> polygon);

/// Splits simple polygons (convex or concave, either winding, no holes) into triangles.
/// Keeps its working buffers between calls, so triangulating at run time does not allocate once
/// warmed up.
class Triangulator {
public:
    /// Writes index triples into `indices` (cleared first), referring to positions in `polygon`.
    /// Collinear and repeated points are allowed and produce no slivers. Returns false, with
    /// `indices` empty, when the polygon has fewer than three corners, no area, or crosses itself.
    bool Run(std::span<const Vec2> polygon, std::vector<std::int32_t>& indices);

private:
    std::vector<std::int32_t> _ring;
};

/// The triangles of a thick line through `points`: vertices in `vertices`, index triples in
/// `indices` (both cleared first). The line is centred on the path and `width` wide; corners are
/// mitred, and corners sharper than `miterLimit` (miter length over half the width) are bevelled.
/// Open paths end flat at their end points. Repeated points are skipped.
class StrokeBuilder {
public:
    void Build(std::span<const Vec2> points, bool closed, float width, std::vector<Vec2>& vertices,
               std::vector<std::int32_t>& indices, float miterLimit = 3.0f);

private:
    std::vector<Vec2> _path;
};

}  // namespace zo
