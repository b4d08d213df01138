#pragma once
/// Internal to the contact module: turning authored shapes into the collision code's shapes.
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <array>
#include <cstdint>
#include <span>

#include "platform/physics/collider_shape.h"

namespace zo::physics_detail {

static_assert(kMaxPolygonPoints == b2_maxPolygonVertices);

/// A convex polygon in local units: counter-clockwise, no repeated or collinear points.
struct LocalHull {
    std::array<b2Vec2, kMaxPolygonPoints> points{};
    std::int32_t count = 0;
};

/// Convex hull of `points`; fewer than 3 points when they span no area.
LocalHull ConvexHull(std::span<const Vec2> points);

/// Corners of `box`, counter-clockwise.
LocalHull BoxCorners(const BoxShape& box);

/// Sets `out` to `hull` with every point scaled per axis by `scale`, kept counter-clockwise when
/// the scale mirrors. Polygons get no skin (radius 0): they touch exactly where they meet.
/// Returns false when the scaled polygon has no area (a zero or non-finite scale).
bool ScalePolygon(const LocalHull& hull, Vec2 scale, b2PolygonShape& out);

/// Sets `out` to `circle` scaled by `scale`: the centre per axis, the radius by the larger axis.
/// Returns false when the scaled radius is not positive and finite.
bool ScaleCircle(const CircleShape& circle, Vec2 scale, b2CircleShape& out);

}  // namespace zo::physics_detail
