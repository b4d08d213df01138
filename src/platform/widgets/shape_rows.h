#pragma once
/// Filled rounded rectangles and ellipses as stacks of horizontal rows.
///
/// SDL's software renderer walks the whole bounding box of every triangle. A fan from the centre
/// (the usual triangulation of these convex shapes) gives long triangles whose boxes overlap many
/// times; rows of thin trapezoids keep every box close to its triangle. Measured on the headless
/// 540 x 960 target, a 180 px translucent disc fills in about half the time this way, and a
/// rounded panel in about the time of a plain rectangle.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/image.h"

namespace zo {

class Draw2D;

/// Scratch buffers reused from shape to shape.
struct ShapeScratch {
    std::vector<Vec2> points;
    std::vector<std::int32_t> indices;
};

/// `r` (target pixels) with corners rounded by `radius` (clamped to half the shorter side).
void FillRoundedRectRows(Draw2D& draw, Rect r, float radius, Rgba8 color, ShapeScratch& scratch);
/// The ellipse inscribed in `r`.
void FillEllipseRows(Draw2D& draw, Rect r, Rgba8 color, ShapeScratch& scratch);

}  // namespace zo
