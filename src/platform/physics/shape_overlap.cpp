/*
 * Answers whether two placed shapes overlap, trying a cheap distance check before Box2D's general
 * test. Pairs with at least one circle are settled by distance unless they lie within a narrow
 * band around touching. That band, and every pair of polygons, goes to b2TestOverlap, which
 * therefore has the last word on close cases.
 */
#include "platform/physics/shape_overlap.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zo::physics_detail {

namespace {

// TooClose means undecided, not overlapping.
enum class Verdict { Apart, Touching, TooClose };

/// Decides from the distance between the shapes, leaving a band of `slack` about touching to
/// the general test, so that rounding never makes the two disagree.
Verdict FromDistance(float distance, float radius, float slack) {
    // With radius 1 and slack 0.0002, a distance of 0.9 touches, 1.1 is apart and 1.0001 is left
    // open. A NaN distance fails both comparisons and is left open as well.
    if (distance < radius - slack) return Verdict::Touching;
    if (distance > radius + slack) return Verdict::Apart;
    return Verdict::TooClose;
}

/// A band wide against rounding at the scale of the coordinates involved.
float SlackAt(b2Vec2 point, float radius) { return 1e-4f * (1.0f + radius + std::fabs(point.x) + std::fabs(point.y)); }

Verdict CircleCircle(const PlacedShape& a, const PlacedShape& b) {
    const b2Vec2 ca = b2Mul(a.xf, a.center), cb = b2Mul(b.xf, b.center);
    const float reach = a.radius + b.radius;
    return FromDistance(b2Distance(ca, cb), reach, SlackAt(ca, reach));
}

/// Distance from a point to a convex polygon, both in the polygon's frame (0 inside).
float DistanceToPolygon(const b2PolygonShape& polygon, b2Vec2 p) {
    // The largest signed distance to an edge line tells inside from outside, but falls short of
    // the true distance near a corner. For a box with corners at ±1 and p = (2, 3) it is 2, while
    // corner (1, 1) is about 2.24 away; hence the second loop over edge segments.
    float separation = -INFINITY;
    for (std::int32_t i = 0; i < polygon.m_count; ++i) {
        separation = std::max(separation, b2Dot(polygon.m_normals[i], p - polygon.m_vertices[i]));
    }
    if (separation <= 0.0f) return 0.0f;
    float nearest2 = INFINITY;
    for (std::int32_t i = 0; i < polygon.m_count; ++i) {
        const b2Vec2 v1 = polygon.m_vertices[i];
        const b2Vec2 edge = polygon.m_vertices[(i + 1) % polygon.m_count] - v1;
        const float length2 = b2Dot(edge, edge);
        // Clamping keeps the nearest point on the edge itself; a zero-length edge counts as its
        // first vertex.
        const float t = length2 > 0.0f ? std::clamp(b2Dot(p - v1, edge) / length2, 0.0f, 1.0f) : 0.0f;
        nearest2 = std::min(nearest2, b2DistanceSquared(p, v1 + t * edge));
    }
    return std::sqrt(nearest2);
}

Verdict CirclePolygon(const PlacedShape& circle, const PlacedShape& polygon) {
    // The transforms only rotate and shift, so distances measured in the polygon's frame equal
    // those in the world.
    const b2Vec2 p = b2MulT(polygon.xf, b2Mul(circle.xf, circle.center));
    return FromDistance(DistanceToPolygon(*polygon.polygon, p), circle.radius, SlackAt(p, circle.radius));
}

}  // namespace

bool ShapesOverlap(const PlacedShape& a, const PlacedShape& b) {
    Verdict verdict = Verdict::TooClose;
    if (a.polygon == nullptr && b.polygon == nullptr) {
        verdict = CircleCircle(a, b);
    } else if (a.polygon == nullptr) {
        verdict = CirclePolygon(a, b);
    } else if (b.polygon == nullptr) {
        verdict = CirclePolygon(b, a);
    }
    if (verdict != Verdict::TooClose) return verdict == Verdict::Touching;

    b2CircleShape circleA, circleB;
    circleA.m_p = a.center;
    circleA.m_radius = a.radius;
    circleB.m_p = b.center;
    circleB.m_radius = b.radius;
    // The circles are locals and must live until the test returns. Child index 0 is right for both
    // kinds, as each has a single child.
    const b2Shape* shapeA = a.polygon != nullptr ? static_cast<const b2Shape*>(a.polygon) : &circleA;
    const b2Shape* shapeB = b.polygon != nullptr ? static_cast<const b2Shape*>(b.polygon) : &circleB;
    return b2TestOverlap(shapeA, 0, shapeB, 0, a.xf, b.xf);
}

}  // namespace zo::physics_detail
