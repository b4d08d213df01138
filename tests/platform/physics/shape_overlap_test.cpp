// The closed-form shortcuts of the overlap test must never disagree with the collision code's
// general test: sweep circles across polygons and circles, near the origin and far from it.
#include "platform/physics/shape_overlap.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <gtest/gtest.h>

namespace zo::physics_detail {
namespace {

// GeneralTest gives the reference answer by handing both placed shapes to b2TestOverlap, treating
// a shape without a polygon as a circle. The test below moves circles of three sizes over a grid
// around a box, a triangle and another circle, and requires ShapesOverlap to give that same answer
// with the arguments in either order.
bool GeneralTest(const PlacedShape& a, const PlacedShape& b) {
    b2CircleShape circleA, circleB;
    circleA.m_p = a.center;
    circleA.m_radius = a.radius;
    circleB.m_p = b.center;
    circleB.m_radius = b.radius;
    const b2Shape* shapeA = a.polygon != nullptr ? static_cast<const b2Shape*>(a.polygon) : &circleA;
    const b2Shape* shapeB = b.polygon != nullptr ? static_cast<const b2Shape*>(b.polygon) : &circleB;
    return b2TestOverlap(shapeA, 0, shapeB, 0, a.xf, b.xf);
}

TEST(ShapeOverlap, AgreesWithTheGeneralTestEverywhere) {
    b2PolygonShape box, triangle;
    box.SetAsBox(0.5f, 0.3f);
    const b2Vec2 corners[3] = {{-0.4f, -0.3f}, {0.6f, -0.2f}, {0.0f, 0.7f}};
    triangle.Set(corners, 3);
    // Removes Box2D's default skin, so touching is decided by the bare outlines.
    box.m_radius = triangle.m_radius = 0.0f;

    std::int32_t touching = 0, compared = 0;
    // Near 1000 neighbouring floats are about 0.00006 apart, so the second origin exposes formulas
    // that lose precision far out.
    for (const b2Vec2 origin : {b2Vec2(0.0f, 0.0f), b2Vec2(1000.0f, -1000.0f)}) {
        PlacedShape targets[3];
        targets[0].polygon = &box;
        targets[1].polygon = &triangle;
        targets[2].radius = 0.45f;  // a circle with an offset centre
        targets[2].center.Set(0.1f, -0.2f);
        // The targets are turned by 0.5 radians, so their edges do not line up with the grid.
        for (PlacedShape& target : targets) target.xf.Set(origin, 0.5f);

        for (const float radius : {0.01f, 0.2f, 1.0f}) {
            // Covers 81 by 81 positions, 0.05 apart, from -2 to 2 around the origin on both axes.
            for (std::int32_t i = -40; i <= 40; ++i) {
                for (std::int32_t j = -40; j <= 40; ++j) {
                    PlacedShape circle;
                    circle.radius = radius;
                    circle.xf.Set(origin + b2Vec2(0.05f * static_cast<float>(i), 0.05f * static_cast<float>(j)), 0.0f);
                    for (const PlacedShape& target : targets) {
                        const bool expected = GeneralTest(circle, target);
                        ASSERT_EQ(ShapesOverlap(circle, target), expected) << radius << " at " << i << "," << j;
                        ASSERT_EQ(ShapesOverlap(target, circle), expected) << radius << " at " << i << "," << j;
                        touching += expected ? 1 : 0;
                        ++compared;
                    }
                }
            }
        }
    }
    // Of 118098 comparisons, more than a tenth but fewer than half must touch; otherwise a
    // constant answer could nearly pass.
    EXPECT_GT(touching, compared / 10);  // both answers well represented
    EXPECT_LT(touching, compared / 2);
}

}  // namespace
}  // namespace zo::physics_detail
