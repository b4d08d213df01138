#pragma once
/// Internal to the contact module: the exact overlap test of two placed shapes.
#include <box2d/b2_math.h>
#include <box2d/b2_polygon_shape.h>

namespace zo::physics_detail {

/// A collider's shape placed in the world: a polygon in the frame `xf`, or (polygon null) a
/// circle of `radius` about `center`, a point of that frame.
struct PlacedShape {
    const b2PolygonShape* polygon = nullptr;
    b2Transform xf;
    b2Vec2 center{0.0f, 0.0f};
    float radius = 0.0f;
};

/// Whether the two shapes overlap (touching counts), as the collision code's b2TestOverlap
/// decides. A circle plainly inside or plainly clear of the other shape is decided in closed
/// form first; only pairs within a hair of touching go to the general test. A bullet spends
/// several steps inside a ship, and the general test costs many times the closed form.
bool ShapesOverlap(const PlacedShape& a, const PlacedShape& b);

}  // namespace zo::physics_detail
