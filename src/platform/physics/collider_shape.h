#pragma once
/// The shapes a collider can take, authored in the local space of its object.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <variant>

#include "platform/core/math.h"

namespace zo {

/// Most points a polygon collider may have (the collision code's polygon limit).
inline constexpr std::int32_t kMaxPolygonPoints = 8;

/// A circle: centre offset from the object's origin and radius (> 0), in local units.
struct CircleShape {
    Vec2 center;
    float radius = 0.5f;
};

/// A box: centre offset, full width and height (both > 0), and the box's own rotation in degrees
/// (counter-clockwise) within the object's local space.
struct BoxShape {
    Vec2 center;
    Vec2 size{1.0f, 1.0f};
    float angle = 0.0f;
};

/// A convex polygon of 3 to kMaxPolygonPoints points in local units, in any order: the collider
/// is the convex hull of the points, so points inside the hull or on its edges are dropped.
struct PolygonShape {
    std::array<Vec2, kMaxPolygonPoints> points{};
    /// Number of points given; more than kMaxPolygonPoints makes the shape invalid (only the
    /// first kMaxPolygonPoints are kept in `points`).
    std::int32_t count = 0;

    static PolygonShape Of(std::span<const Vec2> points);
    static PolygonShape Of(std::initializer_list<Vec2> points) {
        return Of(std::span<const Vec2>(points.begin(), points.size()));
    }
};

using ColliderShape = std::variant<CircleShape, BoxShape, PolygonShape>;

/// Why `shape` cannot be a collider (non-positive or non-finite sizes, too few or too many
/// points, points that span no area), or an empty text when it can.
std::string_view ShapeError(const ColliderShape& shape);

}  // namespace zo
