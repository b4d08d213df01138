/*
 * Turns authored collider shapes into the scaled geometry that placement and the overlap test use.
 * BoxCorners and ConvexHull produce a local hull once per shape, and ScalePolygon or ScaleCircle
 * then applies the object's scale, returning false when the result has no usable area or size. The
 * object's own rotation and position are not applied here. Hulls run counter-clockwise, and both
 * the area test and the outward normals depend on that.
 */
#include "platform/physics/shape_geometry.h"

#include <algorithm>
#include <cmath>

namespace zo::physics_detail {

namespace {
// Twice the signed area of triangle o, a, b: positive when the path turns left, zero when the
// points are collinear. For (0,0), (1,0), (1,1) it gives 1.
float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
}  // namespace

LocalHull ConvexHull(std::span<const Vec2> points) {
    LocalHull hull;
    const std::size_t n = std::min<std::size_t>(points.size(), kMaxPolygonPoints);
    if (n < 3) return hull;
    std::array<b2Vec2, kMaxPolygonPoints> sorted{};
    for (std::size_t i = 0; i < n; ++i) sorted[i] = {points[i].x, points[i].y};
    // By x, then y; an insertion sort suits eight points at most.
    for (std::size_t i = 1; i < n; ++i) {
        const b2Vec2 p = sorted[i];
        std::size_t j = i;
        for (; j > 0 && (p.x < sorted[j - 1].x || (p.x == sorted[j - 1].x && p.y < sorted[j - 1].y)); --j) {
            sorted[j] = sorted[j - 1];
        }
        sorted[j] = p;
    }

    // Andrew's monotone chain; a turn that is not strictly to the left drops the middle point,
    // which removes repeated and collinear points too.
    std::array<b2Vec2, 2 * kMaxPolygonPoints> chain{};
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {  // lower hull
        while (k >= 2 && Cross(chain[k - 2], chain[k - 1], sorted[i]) <= 0.0f) --k;
        chain[k++] = sorted[i];
    }
    // Walks back from the second-last point, as the last already ends the lower hull. The bound k
    // + 1 keeps the pops from eating into that lower hull.
    for (std::size_t i = n - 1, lower = k + 1; i-- > 0;) {  // upper hull
        while (k >= lower && Cross(chain[k - 2], chain[k - 1], sorted[i]) <= 0.0f) --k;
        chain[k++] = sorted[i];
    }
    // Collinear input leaves only there and back: (0,0), (1,1), (2,2) ends with k = 3. A unit
    // square ends with k = 5, hence four corners.
    if (k < 4) return hull;  // the chain ends on its first point again
    hull.count = static_cast<std::int32_t>(k - 1);
    std::copy_n(chain.begin(), k - 1, hull.points.begin());
    return hull;
}

// Corners go counter-clockwise for a positive size. A zero size gives no area, which ScalePolygon
// rejects.
LocalHull BoxCorners(const BoxShape& box) {
    const float hx = 0.5f * box.size.x, hy = 0.5f * box.size.y;
    float s = 0.0f, c = 0.0f;
    DetSinCos(box.angle * kDegToRad, s, c);
    const b2Vec2 local[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    LocalHull hull;
    hull.count = 4;
    for (std::size_t i = 0; i < 4; ++i) {
        hull.points[i] = {box.center.x + c * local[i].x - s * local[i].y,
                          box.center.y + s * local[i].x + c * local[i].y};
    }
    return hull;
}

bool ScalePolygon(const LocalHull& hull, Vec2 scale, b2PolygonShape& out) {
    const auto n = static_cast<std::size_t>(hull.count);
    // One negative factor mirrors the shape and would reverse its winding, so the points are read
    // backwards. Two negative factors amount to a half turn and keep it.
    const bool mirrored = (scale.x < 0.0f) != (scale.y < 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const b2Vec2 p = hull.points[mirrored ? n - 1 - i : i];
        out.m_vertices[i] = {p.x * scale.x, p.y * scale.y};
    }
    out.m_count = hull.count;
    // ComputeAABB widens the box by this radius, so zero keeps the bounds tight.
    out.m_radius = 0.0f;

    // Area and centroid, taken about the first vertex for precision.
    const b2Vec2 origin = out.m_vertices[0];
    float area2 = 0.0f;
    b2Vec2 weighted{0.0f, 0.0f};
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const b2Vec2 e1 = out.m_vertices[i] - origin, e2 = out.m_vertices[i + 1] - origin;
        const float a = b2Cross(e1, e2);
        area2 += a;
        weighted += (a / 3.0f) * (e1 + e2);
    }
    // Written as a negation so that NaN fails too. It also guards the division below.
    if (!(area2 > 0.0f) || !std::isfinite(area2)) return false;
    out.m_centroid = origin + (1.0f / area2) * weighted;
    for (std::size_t i = 0; i < n; ++i) {
        const b2Vec2 edge = out.m_vertices[(i + 1) % n] - out.m_vertices[i];
        const float length = edge.Length();
        // The edge turned clockwise points outwards: edge (2,0) gives (0,-1).
        out.m_normals[i] = length > 0.0f ? b2Vec2(edge.y / length, -edge.x / length) : b2Vec2(0.0f, 0.0f);
    }
    return true;
}

// A circle stays a circle under uneven scale by taking the larger factor: radius 2 at scale (3,
// -0.5) becomes 6. The centre keeps the signs, so it mirrors.
bool ScaleCircle(const CircleShape& circle, Vec2 scale, b2CircleShape& out) {
    out.m_p = {circle.center.x * scale.x, circle.center.y * scale.y};
    out.m_radius = circle.radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    return out.m_radius > 0.0f && std::isfinite(out.m_radius) && std::isfinite(out.m_p.x) && std::isfinite(out.m_p.y);
}

}  // namespace zo::physics_detail
