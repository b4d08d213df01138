#pragma once
// The bullets-and-ships scene that the contact benchmarks share: still ships (axis-aligned boxes,
// at most 64) and bullets (circles of one radius) flying straight across a field, bouncing off
// its edges. Every implementation starts from the same ContactScene, tests the positions it has,
// then moves each bullet by velocity * dt and bounces it, so the hit counts can be compared.
// MakeContactScene builds the standard one; a game benchmark fills a ContactScene from its own
// bullets and ships (their bounding boxes) to run the baselines over the same situation.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/math.h"

namespace zo::bench {

/// The playing field in world units; bullets that leave it turn back in.
struct ContactField {
    float minX = -5.0f, maxX = 5.0f;
    float minY = -9.0f, maxY = 9.0f;
};

/// A ship's collider: an axis-aligned box.
struct ShipBox {
    Vec2 center;
    Vec2 halfSize;
};

/// Bullets as plain arrays: position and velocity (units per second).
struct BulletArrays {
    std::vector<float> x, y, vx, vy;
    std::size_t Size() const { return x.size(); }
};

struct ContactScene {
    ContactField field;
    std::vector<ShipBox> ships;
    BulletArrays bullets;
    float bulletRadius = 0.06f;
    float dt = 1.0f / 60.0f;
};

/// Turns a bullet that has left the field back towards it (once per edge crossed).
inline void BounceOffField(const ContactField& f, float x, float y, float& vx, float& vy) {
    if ((x < f.minX && vx < 0.0f) || (x > f.maxX && vx > 0.0f)) vx = -vx;
    if ((y < f.minY && vy < 0.0f) || (y > f.maxY && vy > 0.0f)) vy = -vy;
}

/// 30 ships on a jittered 5 x 6 grid (never overlapping) and `bullets` bullets spread over the
/// field at 3 to 9 units a second (0.05 to 0.15 units a step: well under a ship's size).
inline ContactScene MakeContactScene(std::int32_t bullets, std::uint32_t seed = 7) {
    std::mt19937 rng(seed);
    // Our own float conversion: the standard distributions differ between libraries.
    auto uniform = [&rng](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() >> 8) * (1.0f / 16777216.0f);
    };
    ContactScene scene;
    const ContactField& f = scene.field;
    for (std::int32_t row = 0; row < 6; ++row) {
        for (std::int32_t column = 0; column < 5; ++column) {
            const Vec2 cell{-4.0f + 2.0f * static_cast<float>(column), -5.0f + 2.0f * static_cast<float>(row)};
            scene.ships.push_back(
                {cell + Vec2{uniform(-0.3f, 0.3f), uniform(-0.3f, 0.3f)}, {uniform(0.3f, 0.5f), uniform(0.25f, 0.4f)}});
        }
    }
    BulletArrays& b = scene.bullets;
    for (std::int32_t i = 0; i < bullets; ++i) {
        const float speed = uniform(3.0f, 9.0f), heading = uniform(0.0f, 2.0f * kPi);
        b.x.push_back(uniform(f.minX, f.maxX));
        b.y.push_back(uniform(f.minY, f.maxY));
        b.vx.push_back(speed * std::cos(heading));
        b.vy.push_back(speed * std::sin(heading));
    }
    return scene;
}

}  // namespace zo::bench
