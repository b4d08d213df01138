// The sprite file reader: any text is either refused with a message naming the file, or read into
// layers that can be drawn as they are: a filled polygon's triangles cover its outline's area and
// index its own points, every point lies inside the sprite's bounds, and every size is positive.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_quiet.h"
#include "platform/render/sprite_shape.h"

namespace {

using zo::SpriteLayer;
using zo::Vec2;

bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Inside the bounds, give or take the float rounding of the bounds' own sums.
bool Inside(const zo::Rect& b, Vec2 p) {
    const float slack = 1e-5f * (1.0f + std::fabs(b.x) + std::fabs(b.y) + b.width + b.height);
    return p.x >= b.x - slack && p.x <= b.x + b.width + slack && p.y >= b.y - slack && p.y <= b.y + b.height + slack;
}

double Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

void CheckFill(const SpriteLayer& layer) {
    const auto& points = layer.points;
    const auto& triangles = layer.triangles;
    if (triangles.empty() || triangles.size() % 3 != 0) zo::fuzz::Fail("a filled polygon has no whole triangles");
    if (layer.pointColors.size() != points.size()) zo::fuzz::Fail("a filled polygon has not one colour per point");
    double outline = 0.0, covered = 0.0;
    Vec2 lo = points[0], hi = points[0];
    for (std::size_t i = 1; i + 1 < points.size(); ++i) outline += Cross(points[0], points[i], points[i + 1]);
    for (Vec2 p : points) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y)};
    }
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k)
            if (triangles[t + k] < 0 || static_cast<std::size_t>(triangles[t + k]) >= points.size())
                zo::fuzz::Fail("a triangle names a point the polygon does not have");
        covered += std::fabs(Cross(points[triangles[t]], points[triangles[t + 1]], points[triangles[t + 2]]));
    }
    // The triangles tile the outline: their areas add up to its area, give or take the slivers
    // of nearly collinear corners (float corners, double sums).
    const double w = static_cast<double>(hi.x) - lo.x, h = static_cast<double>(hi.y) - lo.y, diagonal2 = w * w + h * h;
    if (std::fabs(covered - std::fabs(outline)) >
        2e-3 * std::fabs(outline) + 2e-6 * static_cast<double>(points.size()) * diagonal2)
        zo::fuzz::Fail("a filled polygon's triangles do not cover its outline");
}

void Check(const zo::SpriteShape& sprite) {
    const zo::Rect b = sprite.Bounds();
    if (sprite.Layers().empty()) zo::fuzz::Fail("a sprite without layers was accepted");
    if (!Finite({b.x, b.y}) || !Finite({b.width, b.height}) || b.width < 0.0f || b.height < 0.0f)
        zo::fuzz::Fail("a sprite's bounds are not a box");
    for (const SpriteLayer& layer : sprite.Layers()) {
        if (!(layer.outlineWidth > 0.0f) || !std::isfinite(layer.outlineWidth))
            zo::fuzz::Fail("a layer has a width that is not > 0");
        switch (layer.kind) {
            case SpriteLayer::Kind::Polygon:
            case SpriteLayer::Kind::Line:
                if (layer.points.size() < (layer.kind == SpriteLayer::Kind::Polygon ? 3u : 2u))
                    zo::fuzz::Fail("a polygon or line has too few points");
                for (Vec2 p : layer.points)
                    if (!Finite(p) || !Inside(b, p)) zo::fuzz::Fail("a point lies outside the sprite's bounds");
                if (layer.kind == SpriteLayer::Kind::Polygon && layer.hasFill) CheckFill(layer);
                if (layer.kind == SpriteLayer::Kind::Polygon && !layer.hasFill && !layer.hasOutline)
                    zo::fuzz::Fail("a polygon with neither fill nor outline was accepted");
                break;
            case SpriteLayer::Kind::Ellipse:
            case SpriteLayer::Kind::Glow:
                if (!(layer.radii.x > 0.0f) || !(layer.radii.y > 0.0f) || !Finite(layer.radii) || !Finite(layer.center))
                    zo::fuzz::Fail("an ellipse or glow has a radius that is not > 0");
                if (!Inside(b, layer.center - layer.radii) || !Inside(b, layer.center + layer.radii))
                    zo::fuzz::Fail("an ellipse or glow reaches outside the sprite's bounds");
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    fuzz::SilenceLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<SpriteShape> sprite = SpriteShape::Parse(text, "fuzz.json", &error);
    if (!sprite) {
        if (!error.starts_with("fuzz.json")) fuzz::Fail("a refused sprite's message does not name the file");
        return 0;
    }
    Check(*sprite);
    return 0;
}
