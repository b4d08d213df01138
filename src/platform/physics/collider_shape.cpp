/*
 * Builds polygon shapes from point lists of varying length and checks shapes for usable values.
 * ShapeError picks the Check overload for the type the variant holds and returns an empty view
 * when no problem is found, otherwise a message.
 */
#include "platform/physics/collider_shape.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/shape_geometry.h"

namespace zo {

PolygonShape PolygonShape::Of(std::span<const Vec2> points) {
    PolygonShape shape;
    // One past the limit is enough to mark an oversized list as invalid.
    const std::size_t kept = std::min<std::size_t>(points.size(), kMaxPolygonPoints);
    // With a limit of 8, a list of 20 points stores the first 8 but a count of 9, which Check
    // rejects instead of accepting a truncated outline.
    shape.count = static_cast<std::int32_t>(std::min<std::size_t>(points.size(), kMaxPolygonPoints + 1));
    std::copy_n(points.begin(), kept, shape.points.begin());
    return shape;
}

namespace {
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

std::string_view Check(const CircleShape& circle) {
    if (!Finite(circle.center)) return "circle centre must be finite";
    // Negating the comparison makes NaN fail as well.
    if (!(circle.radius > 0.0f) || !std::isfinite(circle.radius)) return "circle radius must be positive and finite";
    return {};
}

std::string_view Check(const BoxShape& box) {
    if (!Finite(box.center) || !std::isfinite(box.angle)) return "box centre and angle must be finite";
    if (!(box.size.x > 0.0f) || !(box.size.y > 0.0f) || !Finite(box.size)) {
        return "box size must be positive and finite";
    }
    return {};
}

std::string_view Check(const PolygonShape& polygon) {
    // The count must be tested before the span is made, since an oversized count exceeds the
    // stored points.
    if (polygon.count < 3 || polygon.count > kMaxPolygonPoints) return "polygon needs 3 to 8 points";
    const auto points = std::span<const Vec2>(polygon.points.data(), static_cast<std::size_t>(polygon.count));
    if (!std::all_of(points.begin(), points.end(), Finite)) return "polygon points must be finite";
    if (physics_detail::ConvexHull(points).count < 3) return "polygon points must span an area";
    return {};
}
}  // namespace

std::string_view ShapeError(const ColliderShape& shape) {
    return std::visit([](const auto& s) { return Check(s); }, shape);
}

}  // namespace zo
