#include "platform/widgets/shape_rows.h"

#include <algorithm>
#include <cmath>

#include "platform/render/draw2d.h"

namespace zo {

namespace {

// Joins consecutive rows (two points each, left then right) into quads of two triangles.
void JoinRows(ShapeScratch& s) {
    s.indices.clear();
    const auto rows = static_cast<std::int32_t>(s.points.size() / 2);
    // Each neighbouring pair of rows gives six indices: for k = 1, a is 2 and the triangles are 2,
    // 3, 5 and 2, 5, 4.
    for (std::int32_t k = 0; k + 1 < rows; ++k) {
        const std::int32_t a = 2 * k;
        s.indices.insert(s.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
}

// Rows sit on whole pixels: where two rows of triangles meet between pixel centres, SDL's
// software renderer may leave that pixel row to neither, a seam across the shape.
void AddRow(ShapeScratch& s, float left, float right, float y) {
    const float row = std::round(y);
    s.points.push_back({left, row});
    s.points.push_back({right, row});
}

}  // namespace

void FillRoundedRectRows(Draw2D& draw, Rect r, float radius, Rgba8 color, ShapeScratch& s) {
    // The negated comparisons also reject a NaN width or height, which `<= 0.0f` would let
    // through.
    if (color.a == 0 || !(r.width > 0.0f) || !(r.height > 0.0f)) return;
    const float rad = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    if (rad < 0.5f) {
        draw.FillRect(r, color);
        return;
    }
    const std::int32_t steps = std::max(2, Draw2D::CircleSegments(rad) / 4);
    s.points.clear();
    // Down the top corners' arcs, then (after the straight middle) down the bottom ones.
    for (std::int32_t k = 0; k <= steps; ++k) {
        const float a = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(steps);
        const float inset = rad - rad * std::sin(a);
        AddRow(s, r.x + inset, r.x + r.width - inset, r.y + rad - rad * std::cos(a));
    }
    // Counting back from `steps` keeps the rows going downwards: the inset grows from 0 to `rad`
    // as y reaches the bottom edge.
    for (std::int32_t k = steps; k >= 0; --k) {
        const float a = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(steps);
        const float inset = rad - rad * std::sin(a);
        AddRow(s, r.x + inset, r.x + r.width - inset, r.y + r.height - rad + rad * std::cos(a));
    }
    JoinRows(s);
    draw.FillTriangles(s.points, s.indices, color);
}

void FillEllipseRows(Draw2D& draw, Rect r, Rgba8 color, ShapeScratch& s) {
    if (color.a == 0 || !(r.width > 0.0f) || !(r.height > 0.0f)) return;
    const Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    const Vec2 radii{r.width * 0.5f, r.height * 0.5f};
    const std::int32_t rows = std::max(4, Draw2D::CircleSegments(std::max(radii.x, radii.y)) / 2);
    s.points.clear();
    for (std::int32_t k = 0; k <= rows; ++k) {
        // The angle runs from -90 to 90 degrees, so the rows crowd together near the top and
        // bottom, where the width changes fastest.
        const float a = kPi * (static_cast<float>(k) / static_cast<float>(rows) - 0.5f);
        const float half = radii.x * std::cos(a);
        AddRow(s, c.x - half, c.x + half, c.y + radii.y * std::sin(a));
    }
    JoinRows(s);
    draw.FillTriangles(s.points, s.indices, color);
}

}  // namespace zo
