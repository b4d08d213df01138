#include "platform/render/polygon_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zo {
namespace {

float TriangleArea(Vec2 a, Vec2 b, Vec2 c) { return 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)); }

// Triangles must cover exactly the polygon: same total area, none inverted or degenerate, and
// every triangle's centre inside the polygon.
void ExpectExactCover(std::span<const Vec2> polygon, const std::vector<std::int32_t>& indices) {
    ASSERT_EQ(indices.size() % 3, 0u);
    float total = 0.0f;
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        const Vec2 a = polygon[static_cast<std::size_t>(indices[i])],
                   b = polygon[static_cast<std::size_t>(indices[i + 1])],
                   c = polygon[static_cast<std::size_t>(indices[i + 2])];
        const float area = TriangleArea(a, b, c);
        EXPECT_GT(area, 0.0f) << "triangle " << i / 3 << " is inverted or flat";
        total += area;
        // Even-odd test of the centre against the outline.
        const Vec2 m = (a + b + c) / 3.0f;
        bool inside = false;
        for (std::size_t j = 0, k = polygon.size() - 1; j < polygon.size(); k = j++) {
            const Vec2 p = polygon[j], q = polygon[k];
            if ((p.y > m.y) != (q.y > m.y) && m.x < (q.x - p.x) * (m.y - p.y) / (q.y - p.y) + p.x) inside = !inside;
        }
        EXPECT_TRUE(inside) << "triangle " << i / 3 << " lies outside";
    }
    EXPECT_NEAR(total, std::fabs(SignedArea2(polygon)) * 0.5f, 1e-4f);
}

TEST(Triangulator, CoversConcavePolygonsOfEitherWinding) {
    Triangulator t;
    std::vector<std::int32_t> indices;
    // An arrow with a notch, counter-clockwise, then the same points clockwise.
    std::vector<Vec2> arrow = {{0, 2}, {2, 0}, {1, 0}, {1, -2}, {-1, -2}, {-1, 0}, {-2, 0}};
    ASSERT_TRUE(t.Run(arrow, indices));
    EXPECT_EQ(indices.size(), 3u * 5u);
    ExpectExactCover(arrow, indices);
    std::reverse(arrow.begin(), arrow.end());
    ASSERT_TRUE(t.Run(arrow, indices));
    ExpectExactCover(arrow, indices);

    // A comb: deep notches whose corners sit inside candidate ears.
    const std::vector<Vec2> comb = {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1},
                                    {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    ASSERT_TRUE(t.Run(comb, indices));
    ExpectExactCover(comb, indices);
}

TEST(Triangulator, SkipsCollinearAndRepeatedPointsAndRefusesBadOutlines) {
    Triangulator t;
    std::vector<std::int32_t> indices;
    // A square with a midpoint on one edge and a repeated corner: two triangles, no slivers.
    const std::vector<Vec2> square = {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}};
    ASSERT_TRUE(t.Run(square, indices));
    ExpectExactCover(square, indices);
    EXPECT_EQ(indices.size(), 6u);

    const std::vector<Vec2> bowtie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    EXPECT_FALSE(t.Run(bowtie, indices));
    EXPECT_TRUE(indices.empty());
    // A triangle with a spike that runs up its right side and back: no crossing, but no outline.
    const std::vector<Vec2> spike = {{0, 0}, {1, 2}, {2, 0}, {2, 2}, {2, 2}, {2, 0}};
    EXPECT_FALSE(t.Run(spike, indices));
    EXPECT_TRUE(indices.empty());
    const std::vector<Vec2> line = {{0, 0}, {1, 1}, {2, 2}};
    EXPECT_FALSE(t.Run(line, indices));
    EXPECT_FALSE(t.Run(std::vector<Vec2>{{0, 0}, {1, 0}}, indices));
    // A pentagram drawn point to point turns one way but crosses itself.
    std::vector<Vec2> star;
    for (int i = 0; i < 5; ++i) {
        const float a = static_cast<float>(i * 2) * 2.0f * kPi / 5.0f;
        star.push_back({std::cos(a), std::sin(a)});
    }
    EXPECT_FALSE(IsConvex(star));
    EXPECT_FALSE(t.Run(star, indices));
}

float MeshArea(const std::vector<Vec2>& v, const std::vector<std::int32_t>& idx) {
    float total = 0.0f;
    for (std::size_t i = 0; i < idx.size(); i += 3)
        total += std::fabs(TriangleArea(v[static_cast<std::size_t>(idx[i])], v[static_cast<std::size_t>(idx[i + 1])],
                                        v[static_cast<std::size_t>(idx[i + 2])]));
    return total;
}

TEST(StrokeBuilder, OutlinesAreAsWideAsAsked) {
    StrokeBuilder stroke;
    std::vector<Vec2> vertices;
    std::vector<std::int32_t> indices;
    // A closed 10 × 10 square outlined 2 wide, centred on its edges: 12 × 12 minus 8 × 8.
    const std::vector<Vec2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    stroke.Build(square, true, 2.0f, vertices, indices);
    EXPECT_NEAR(MeshArea(vertices, indices), 12.0f * 12.0f - 8.0f * 8.0f, 1e-3f);
    // An open line: a plain 10 × 2 band.
    stroke.Build(std::vector<Vec2>{{0, 0}, {10, 0}}, false, 2.0f, vertices, indices);
    EXPECT_NEAR(MeshArea(vertices, indices), 20.0f, 1e-3f);
    // A needle-sharp corner is bevelled: nothing reaches far past the tip.
    stroke.Build(std::vector<Vec2>{{0, 0}, {10, 0.2f}, {0, 0.4f}}, false, 1.0f, vertices, indices);
    for (Vec2 v : vertices) EXPECT_LT(v.x, 11.0f);
    // Nothing to draw: one point, or no width.
    stroke.Build(std::vector<Vec2>{{1, 1}, {1, 1}}, false, 2.0f, vertices, indices);
    EXPECT_TRUE(indices.empty());
    stroke.Build(square, true, 0.0f, vertices, indices);
    EXPECT_TRUE(indices.empty());
}

}  // namespace
}  // namespace zo
