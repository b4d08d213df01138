#pragma once
// A small contact world for the tests: ships meet bullets, pickups meet nothing.
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/physics/contact_world.h"

namespace zo {
inline void PrintTo(const ColliderId& id, std::ostream* os) { *os << "#" << id.index << "/" << id.generation; }
}  // namespace zo

namespace zo::testing_physics {

inline constexpr std::int32_t kShips = 0;
inline constexpr std::int32_t kBullets = 1;
inline constexpr std::int32_t kPickups = 2;

struct ContactTestWorld {
    ContactWorld world;

    ContactTestWorld() { world.SetLayersMeet(kShips, kBullets, true); }

    ColliderId Add(std::int32_t layer, ColliderShape shape, ContactTransform at, std::uint64_t user = 0,
                   std::uint64_t owner = 0) {
        ColliderDef def;
        def.shape = shape;
        def.layer = layer;
        def.transform = at;
        def.userValue = user;
        def.owner = owner;
        return world.AddCollider(def);
    }
    ColliderId Circle(std::int32_t layer, Vec2 at, float radius = 0.5f, std::uint64_t user = 0,
                      std::uint64_t owner = 0) {
        return Add(layer, CircleShape{{}, radius}, {at}, user, owner);
    }
    void MoveTo(ColliderId id, Vec2 at) { world.SetTransform(id, {at}); }

    /// Steps and returns the pairs that began to touch, as reported.
    std::vector<std::pair<ColliderId, ColliderId>> Step() {
        world.Step();
        std::vector<std::pair<ColliderId, ColliderId>> began;
        for (const ContactBegin& c : world.BeganContacts()) began.emplace_back(c.a, c.b);
        return began;
    }
};

/// The pair as the world reports it for colliders enabled in the order of their slots (as added
/// to a fresh world): the lower index first.
inline std::pair<ColliderId, ColliderId> Pair(ColliderId a, ColliderId b) {
    return a.index < b.index ? std::pair{a, b} : std::pair{b, a};
}

}  // namespace zo::testing_physics
