// The contact world against a brute-force check of every pair, over a changing random scene:
// colliders moving, appearing, disappearing and switching off, layers growing and shrinking so
// that the tree each pair of layers is looked up in changes from step to step.
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "contact_test_world.h"

namespace zo {
namespace {

// A ContactWorld and a list of Model records are driven side by side: every change goes to both,
// and the def in a record is what the expected answer is rebuilt from. BuildWorldShape turns a def
// into a Box2D shape in world space, and BruteForceTouching tests those shapes against each other.
// After each step, the touching pairs minus those of the step before must equal what BeganContacts
// reports, and AreTouching must agree for each pair of live colliders. User values identify
// colliders across steps, so they must stay unique.
struct Model {
    ColliderId id;
    ColliderDef def;
};

// The collider in world coordinates, built independently of the world's own placement code.
struct WorldShape {
    b2CircleShape circle;
    b2PolygonShape polygon;
    bool isCircle = true;
    // Points into this object, so a WorldShape must not move or die while the pointer is in use.
    const b2Shape* Get() const { return isCircle ? static_cast<const b2Shape*>(&circle) : &polygon; }
};

// Scale comes first, along the collider's own axes, then rotation, then position: local (1, 0)
// with scale (2, 1), rotation 180 and position (3, 0) goes to (2, 0), (-2, 0) and finally (1, 0).
Vec2 Place(Vec2 local, const ContactTransform& t) {
    return Rotate({local.x * t.scale.x, local.y * t.scale.y}, t.rotation) + t.position;
}

WorldShape BuildWorldShape(const ColliderDef& def) {
    WorldShape shape;
    const ContactTransform& t = def.transform;
    std::vector<Vec2> local;
    if (const auto* circle = std::get_if<CircleShape>(&def.shape)) {
        const Vec2 c = Place(circle->center, t);
        shape.circle.m_p.Set(c.x, c.y);
        // A circle stays a circle under uneven scale by taking the larger factor, without its sign
        // because mirroring makes a factor negative: radius 0.4 with scale (-1.5, 0.5) becomes
        // 0.6.
        shape.circle.m_radius = circle->radius * std::max(std::abs(t.scale.x), std::abs(t.scale.y));
        return shape;
    }
    if (const auto* box = std::get_if<BoxShape>(&def.shape)) {
        const float hx = box->size.x / 2, hy = box->size.y / 2;
        for (const Vec2 corner : {Vec2{-hx, -hy}, Vec2{hx, -hy}, Vec2{hx, hy}, Vec2{-hx, hy}}) {
            // The box's own angle and centre apply before the collider's transform. Uneven scale
            // can then skew a turned box, which is why four placed corners are used instead of a
            // box with an angle.
            local.push_back(Rotate(corner, box->angle) + box->center);
        }
    } else {
        const auto& polygon = std::get<PolygonShape>(def.shape);
        local.assign(polygon.points.begin(), polygon.points.begin() + polygon.count);
    }
    std::vector<b2Vec2> placed;
    for (const Vec2 p : local) {
        const Vec2 w = Place(p, t);
        placed.emplace_back(w.x, w.y);
    }
    shape.isCircle = false;
    // Set builds the convex hull of the points, so the winding that a mirrored scale reverses does
    // not matter.
    shape.polygon.Set(placed.data(), static_cast<std::int32_t>(placed.size()));
    // Box2D gives polygons a small skin radius by default; zero makes the overlap test use the
    // bare outline.
    shape.polygon.m_radius = 0.0f;
    return shape;
}

ColliderShape RandomShape(std::mt19937& rng) {
    std::uniform_real_distribution<float> size(0.1f, 1.0f), offset(-0.5f, 0.5f), angle(-180.0f, 180.0f);
    switch (rng() % 3) {
        case 0:
            return CircleShape{{offset(rng), offset(rng)}, size(rng) / 2};
        case 1:
            return BoxShape{{offset(rng), offset(rng)}, {size(rng), size(rng)}, angle(rng)};
        default: {
            std::vector<Vec2> points;
            // Gives 3 to 8 points, 8 being Box2D's default limit for a polygon.
            const int n = 3 + static_cast<int>(rng() % 6);
            for (int i = 0; i < n; ++i) {
                // Even spacing with up to 9 degrees of jitter either way. Even with 8 points, 45
                // degrees apart, neighbours stay at least 27 degrees apart and keep their order.
                const float a = static_cast<float>(i) * 360.0f / static_cast<float>(n) + angle(rng) / 20.0f;
                points.push_back(Rotate({size(rng), 0}, a));
            }
            return PolygonShape::Of(points);
        }
    }
}

ContactTransform RandomPlace(std::mt19937& rng) {
    std::uniform_real_distribution<float> pos(-6.0f, 6.0f), angle(-180.0f, 180.0f), scale(0.5f, 1.5f);
    const float sx = scale(rng) * (rng() % 5 == 0 ? -1.0f : 1.0f);
    return {{pos(rng), pos(rng)}, angle(rng), {sx, scale(rng)}};
}

using PairSet = std::set<std::pair<std::uint64_t, std::uint64_t>>;  // user values, lower first

// Repeats the rules that exclude a pair, then tests the shapes. The layer matrix is read from the
// world under test, so this check does not verify the matrix itself.
PairSet BruteForceTouching(const std::vector<Model>& models, const ContactWorld& world) {
    PairSet touching;
    std::vector<WorldShape> shapes;
    for (const Model& m : models) shapes.push_back(BuildWorldShape(m.def));
    b2Transform identity;
    identity.SetIdentity();
    for (std::size_t i = 0; i < models.size(); ++i) {
        for (std::size_t j = i + 1; j < models.size(); ++j) {
            const ColliderDef& a = models[i].def;
            const ColliderDef& b = models[j].def;
            if (!a.enabled || !b.enabled || !world.LayersMeet(a.layer, b.layer)) continue;
            // Owner 0 means no owner, so two unowned colliders can still pair.
            if (a.owner != 0 && a.owner == b.owner) continue;
            // The transforms are identity because the shapes are already in world coordinates.
            if (!b2TestOverlap(shapes[i].Get(), 0, shapes[j].Get(), 0, identity, identity)) continue;
            touching.insert(std::minmax(a.userValue, b.userValue));
        }
    }
    return touching;
}

// Run with the trees only, with the default mix of grids and trees, and with grids wherever allowed.
class BruteForce : public ::testing::TestWithParam<std::int32_t> {};

// The seed is fixed and no random draw depends on the world's answers, so each parameter value
// replays the same scene.
TEST_P(BruteForce, AgreesWithACheckOfEveryPair) {
    std::mt19937 rng(1234);
    ContactWorld world(ContactWorldSettings{GetParam()});
    for (const auto& [a, b] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{2, 2}, std::pair{1, 3}, std::pair{3, 3}}) {
        world.SetLayersMeet(a, b, true);
    }
    std::vector<Model> models;
    std::uint64_t nextUser = 1;
    auto add = [&](std::int32_t layer) {
        Model m;
        m.def.shape = RandomShape(rng);
        m.def.layer = layer;
        m.def.transform = RandomPlace(rng);
        // A few strays far off the field, which must not upset the lookups of the others.
        if (rng() % 40 == 0) m.def.transform.position *= 2000.0f;
        // Values are never reused, so pairs of a removed collider that linger in the previous set
        // cannot match a newer one.
        m.def.userValue = nextUser++;
        // About a quarter of the colliders share five owners, which makes same-owner overlaps
        // likely.
        m.def.owner = rng() % 4 == 0 ? 1 + rng() % 5 : 0;
        m.id = world.AddCollider(m.def);
        ASSERT_FALSE(m.id.IsNull());
        models.push_back(m);
    };
    for (int i = 0; i < 20; ++i) add(0);
    for (int i = 0; i < 120; ++i) add(1);
    for (int i = 0; i < 30; ++i) add(static_cast<std::int32_t>(2 + rng() % 2));

    PairSet before;
    std::size_t beganTotal = 0, touchingTotal = 0;
    for (int step = 0; step < 60; ++step) {
        // Layer 1 shrinks below layer 0 and grows back, so their pair changes trees.
        const bool shrinking = step >= 20 && step < 40;
        for (Model& m : models) {
            if (rng() % 2 == 0) {
                std::uniform_real_distribution<float> nudge(-0.3f, 0.3f);
                m.def.transform.position += Vec2{nudge(rng), nudge(rng)};
                if (rng() % 4 == 0) m.def.transform.rotation += nudge(rng) * 100.0f;
                // Ranges from 0.5 to 1.4 and leaves x alone, so a mirrored collider stays
                // mirrored.
                if (rng() % 10 == 0) m.def.transform.scale.y = 0.5f + static_cast<float>(rng() % 10) / 10.0f;
                world.SetTransform(m.id, m.def.transform);
            }
            if (rng() % 25 == 0) {
                m.def.enabled = !m.def.enabled;
                world.SetEnabled(m.id, m.def.enabled);
            }
        }
        for (int k = 0; k < 8; ++k) {
            const std::size_t victim = rng() % models.size();
            // While shrinking, only layer 1 loses colliders; otherwise only the other layers do. A
            // victim from a spared layer is skipped, so fewer than eight may go.
            if ((models[victim].def.layer == 1) == shrinking) {
                ASSERT_TRUE(world.RemoveCollider(models[victim].id));
                models.erase(models.begin() + static_cast<std::ptrdiff_t>(victim));
            }
        }
        // While shrinking, all five go to layer 0. Otherwise k = 0 and 3 go there and the other
        // three land in layers 1 to 3.
        for (int k = 0; k < 5; ++k) add(shrinking || k % 3 == 0 ? 0 : static_cast<std::int32_t>(1 + rng() % 3));
        // Switched off and on again between two steps: forgets its pairs all the same.
        Model& flicker = models[rng() % models.size()];
        if (flicker.def.enabled) {
            world.SetEnabled(flicker.id, false);
            world.SetEnabled(flicker.id, true);
            // Dropping its pairs from the previous set makes those that still touch count as
            // beginning again.
            for (auto it = before.begin(); it != before.end();) {
                it = (it->first == flicker.def.userValue || it->second == flicker.def.userValue) ? before.erase(it)
                                                                                                 : std::next(it);
            }
        }

        world.Step();
        const PairSet now = BruteForceTouching(models, world);
        PairSet expectedBegan;
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                            std::inserter(expectedBegan, expectedBegan.end()));
        PairSet reported;
        for (const ContactBegin& c : world.BeganContacts()) {
            EXPECT_TRUE(reported.insert(std::minmax(c.userA, c.userB)).second) << "reported twice, step " << step;
            EXPECT_EQ(world.UserValue(c.a), c.userA);
            EXPECT_EQ(world.UserValue(c.b), c.userB);
            EXPECT_TRUE(world.AreTouching(c.a, c.b));
        }
        ASSERT_EQ(reported, expectedBegan) << "step " << step;
        std::size_t touchingSeen = 0;
        for (std::size_t i = 0; i < models.size(); ++i) {
            for (std::size_t j = i + 1; j < models.size(); ++j) {
                const bool expected = now.count(std::minmax(models[i].def.userValue, models[j].def.userValue)) > 0;
                touchingSeen += expected ? 1 : 0;
                ASSERT_EQ(world.AreTouching(models[i].id, models[j].id), expected) << "step " << step;
            }
        }
        beganTotal += reported.size();
        touchingTotal += touchingSeen;
        before = now;
    }
    // The scene must actually exercise the code: contacts begin and persist.
    EXPECT_GT(beganTotal, 200u);
    // A contact adds to beganTotal once but to touchingTotal on every step it lasts, so a larger
    // total proves that some persisted.
    EXPECT_GT(touchingTotal, beganTotal);
}

INSTANTIATE_TEST_SUITE_P(ContactWorld, BruteForce, ::testing::Values(0, 50, 1 << 30),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             // Test names must be unique. Any value other than 0 and 50 gets the
                             // last name, so a further value needs a branch of its own.
                             return info.param == 0    ? std::string("TreesOnly")
                                    : info.param == 50 ? std::string("GridsForSmallLayers")
                                                       : std::string("GridsEverywhere");
                         });

}  // namespace
}  // namespace zo
