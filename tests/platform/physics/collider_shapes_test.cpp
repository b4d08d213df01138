// Exact shape tests of each kind of pair, with offsets, rotations and scales of the object.
#include <gtest/gtest.h>

#include <string>

#include "contact_test_world.h"

namespace zo {
namespace {

using testing_physics::ContactTestWorld;
using testing_physics::kBullets;
using testing_physics::kShips;

struct ShapeCase {
    std::string name;
    ColliderShape a;
    ContactTransform placeA;
    ColliderShape b;
    ContactTransform placeB;
    bool touching;
};

class ShapePairs : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapePairs, TouchExactlyWhereTheShapesMeet) {
    const ShapeCase& c = GetParam();
    for (const bool swapped : {false, true}) {  // the result must not depend on which side is which
        ContactTestWorld t;
        const ColliderId a = t.Add(swapped ? kBullets : kShips, c.a, c.placeA);
        const ColliderId b = t.Add(swapped ? kShips : kBullets, c.b, c.placeB);
        ASSERT_FALSE(a.IsNull());
        ASSERT_FALSE(b.IsNull());
        t.world.Step();
        EXPECT_EQ(t.world.AreTouching(a, b), c.touching) << (swapped ? "swapped" : "");
        EXPECT_EQ(t.world.BeganContacts().size(), c.touching ? 1u : 0u);
    }
}

const CircleShape kUnitCircle{{}, 0.5f};
const CircleShape kDot{{}, 0.05f};
const BoxShape kUnitBox{{}, {1, 1}};
const PolygonShape kTriangle = PolygonShape::Of({{0, 0}, {1, 0}, {0, 1}});

INSTANTIATE_TEST_SUITE_P(
    ContactWorld, ShapePairs,
    ::testing::Values(
        ShapeCase{"circles_overlapping", kUnitCircle, {{0, 0}}, kUnitCircle, {{0.9f, 0}}, true},
        ShapeCase{"circles_apart", kUnitCircle, {{0, 0}}, kUnitCircle, {{1.1f, 0}}, false},
        // The centre offset turns with the object: (1, 0) rotated by 90 degrees is (0, 1).
        ShapeCase{
            "circle_offset_rotated_near", CircleShape{{1, 0}, 0.5f}, {{0, 0}, 90}, kUnitCircle, {{0, 1.9f}}, true},
        ShapeCase{
            "circle_offset_rotated_far", CircleShape{{1, 0}, 0.5f}, {{0, 0}, 90}, kUnitCircle, {{1.0f, 0}}, false},
        // A circle scaled (1, 3) takes the larger axis: radius 1.5.
        ShapeCase{"circle_scaled_by_larger_axis", kUnitCircle, {{0, 0}, 0, {1, 3}}, kUnitCircle, {{1.9f, 0}}, true},
        ShapeCase{"circle_unscaled", kUnitCircle, {{0, 0}}, kUnitCircle, {{1.9f, 0}}, false},
        // Inside the triangle's bounds but beyond its slanted edge, then across it.
        ShapeCase{"circle_polygon_beyond_edge", kTriangle, {{0, 0}}, kDot, {{0.6f, 0.6f}}, false},
        ShapeCase{"circle_polygon_across_edge", kTriangle, {{0, 0}}, kDot, {{0.53f, 0.53f}}, true},
        ShapeCase{"circle_polygon_mirrored", kTriangle, {{0, 0}, 0, {-1, 1}}, kDot, {{-0.3f, 0.3f}}, true},
        ShapeCase{"circle_polygon_mirrored_away", kTriangle, {{0, 0}, 0, {-1, 1}}, kDot, {{0.3f, 0.3f}}, false},
        // A box turned 45 degrees is a diamond reaching 0.707 along the axes.
        ShapeCase{"box_rotated_corner_gap", BoxShape{{}, {1, 1}, 45}, {{0, 0}}, kDot, {{0.5f, 0.5f}}, false},
        ShapeCase{"box_rotated_by_object", kUnitBox, {{0, 0}, 45}, kDot, {{0.5f, 0.5f}}, false},
        ShapeCase{"box_rotated_tip", kUnitBox, {{0, 0}, 45}, kDot, {{0.74f, 0}}, true},
        ShapeCase{"box_rotated_box_apart", kUnitBox, {{0, 0}, 45}, kUnitBox, {{1.25f, 0}}, false},
        ShapeCase{"box_rotated_box_overlap", kUnitBox, {{0, 0}, 45}, kUnitBox, {{1.15f, 0}}, true},
        ShapeCase{"box_offset_in_object", BoxShape{{2, 0}, {1, 1}}, {{0, 0}, 180}, kDot, {{-2.4f, 0}}, true},
        // Non-uniform scale stretches the box to 3 x 1.
        ShapeCase{"box_scaled", kUnitBox, {{0, 0}, 0, {3, 1}}, kDot, {{1.5f, 0}}, true},
        ShapeCase{"box_scaled_then_rotated", kUnitBox, {{0, 0}, 90, {3, 1}}, kDot, {{0, 1.5f}}, true},
        ShapeCase{"box_scaled_then_rotated_side", kUnitBox, {{0, 0}, 90, {3, 1}}, kDot, {{1.5f, 0}}, false},
        // Polygons have no skin: a gap of 0.01 is a gap.
        ShapeCase{"polygons_small_gap", kTriangle, {{0, 0}}, kUnitBox, {{0.5f, 1.51f}}, false},
        ShapeCase{"polygons_overlap", kTriangle, {{0, 0}}, kUnitBox, {{0.5f, 1.4f}}, true}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST(ColliderShapes, ShapeErrorNamesWhatIsWrong) {
    struct Case {
        ColliderShape shape;
        bool valid;
    };
    const Vec2 nine[9] = {{0, 0}, {1, 0}, {2, 1}, {2, 2}, {1, 3}, {0, 3}, {-1, 2}, {-1, 1}, {-0.5f, 0.2f}};
    const Case cases[] = {
        {CircleShape{}, true},
        {CircleShape{{}, 0.0f}, false},
        {CircleShape{{}, -1.0f}, false},
        {CircleShape{{NAN, 0}, 1.0f}, false},
        {BoxShape{}, true},
        {BoxShape{{}, {0, 1}}, false},
        {BoxShape{{}, {1, INFINITY}}, false},
        {PolygonShape::Of({{0, 0}, {1, 0}, {0, 1}}), true},
        {PolygonShape::Of({{0, 0}, {1, 1}, {1, 0}, {0, 1}}), true},  // any order: the hull is used
        {PolygonShape::Of({{0, 0}, {1, 0}}), false},
        {PolygonShape::Of({{0, 0}, {1, 1}, {2, 2}}), false},  // on one line
        {PolygonShape::Of({{0, 0}, {0, 0}, {0, 0}, {1, 0}}), false},
        {PolygonShape::Of(nine), false},
        {PolygonShape::Of({{0, 0}, {1, 0}, {0, NAN}}), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ShapeError(cases[i].shape).empty(), cases[i].valid) << "case " << i;
    }
}

TEST(ColliderShapes, PolygonPointsInsideTheHullAreDropped) {
    // A square given with an inside point and a point on an edge behaves as the square.
    ContactTestWorld t;
    const ColliderId square =
        t.Add(kShips, PolygonShape::Of({{-1, -1}, {0.2f, 0.1f}, {1, -1}, {1, 0}, {1, 1}, {-1, 1}}), {{0, 0}});
    const ColliderId inCorner = t.Circle(kBullets, {0.95f, 0.95f}, 0.01f);
    const ColliderId outside = t.Circle(kBullets, {1.05f, 0.5f}, 0.01f);
    t.world.Step();
    EXPECT_TRUE(t.world.AreTouching(square, inCorner));
    EXPECT_FALSE(t.world.AreTouching(square, outside));
}

}  // namespace
}  // namespace zo
